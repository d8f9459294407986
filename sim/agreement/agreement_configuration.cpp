// What the component's log says of the operator's configuration.
//
// The component answers an update before it applies it: the answer says only that each atom was understood. What
// applying it gave is its message entry's result, which the entry also logs at the error level as a message that it
// failed to process. An operator reads such a line as a change that did not take, so a change that took must give
// none. The soak's operator asks for nothing that must fail, but for the few operations that a view's handler takes
// no part in and refuses by rule, changing nothing; those are listed below.
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/config_atoms.h"
#include "tnq/wire/config.h"
#include "zok/qob_wire.h"

namespace sim {

uint8_t ConfigMessageTypeOf(Bytes message) { return Load<qob::Header>(message).msgType; }

std::vector<ConfigAtomHead> ConfigAtomsOf(Bytes message) {
    const auto header = Load<qob::Header>(message);
    std::vector<ConfigAtomHead> atoms;
    TlvReader tlvs(message, sizeof(header) + header.optionSize);
    while (auto tlv = tlvs.Next()) {
        if (tlv->type != qob::kAtom || !tlv->Holds<qob::AtomHead>()) continue;
        const auto head = tlv->As<qob::AtomHead>();
        atoms.push_back({head.classId, head.opCode});
    }
    return atoms;
}

namespace {

// Operations that a view's handler refuses with a failure and without a change.
struct Refusal {
    uint32_t classId;
    QOB_OP_E opCode;
    const char* reason;
};
constexpr Refusal kRefusedByRule[] = {
    {cfgi::SysVerifyRecord::kClassId, QOB_OP_DELETE, "a system verification state is only added or set"},
};

bool IsRefusedByRule(const ConfigAtomHead& atom) {
    return std::ranges::any_of(kRefusedByRule, [&](const Refusal& refusal) {
        return refusal.classId == atom.classId && Raw(refusal.opCode) == atom.opCode;
    });
}

}  // namespace

void ExamineConfigurationResults(Router& router, std::vector<std::string>& findings) {
    for (ControlBoard* board : {&router.firstBoard, &router.secondBoard}) {
        for (const ControlBoard::FailedConfiguration& failed : std::exchange(board->failedConfigurations, {})) {
            if (ConfigMessageTypeOf(failed.message) != ENUM_MSG_APPCFGI_CFG_UPDATE_REQ) continue;
            const std::vector<ConfigAtomHead> atoms = ConfigAtomsOf(failed.message);
            if (!atoms.empty() && std::ranges::all_of(atoms, IsRefusedByRule)) continue;
            std::ostringstream line;
            line << board->name << " logs as failed at " << failed.atMs << " ms, [uiRet = 0x" << std::hex
                 << failed.result << "], the operator's update of";
            for (const ConfigAtomHead& atom : atoms)
                line << " class 0x" << atom.classId << " operation " << atom.opCode;
            findings.push_back(line.str());
        }
    }
}

}  // namespace sim
