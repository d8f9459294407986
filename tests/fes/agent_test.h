// The fixture of the FESI channel's and receivers' tests: a master with one available agent, which the test plays.
#pragma once

#include "fes/channel.h"
#include "fes/send_entry.h"
#include "frame/peers.h"
#include "tests/support/component_test.h"

class AgentTest : public ComponentTest {
protected:
    AgentTest() {
        ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
        fes.partnerState = HA_PARTNER_STATE_AVAILABLE;
        fes.ucServiceState = FesServiceState::Available;
        TNQ_CreateFesiMmgrInst(fes, ctx);
    }

    int32_t Deliver(Bytes message) {
        return firstBoard.Deliver({agent.id, sim::kTnqPid, Interface::Fesi, {message.begin(), message.end()}});
    }
    int32_t Deliver(std::string_view hex) { return Deliver(Hex(hex)); }

    QWIXT_INSTANCE_INFO_S ChannelInfo() const { return QWIXT_GetInstanceInfo(fes.channel); }

    // Queues an entry, which stays unpacked until the router runs.
    template <class Entry>
    Result Queue(uint32_t oper, const Entry& content) {
        Entry* entry = TNQ_AllocSendEntry<Entry>(fes.channel, ctx);
        *entry = content;
        return QWIXT_Send(fes.channel, oper, entry, QWIXT_NORMAL);
    }

    sim::Probe agent{bus, sim::kEnginePid + 9, "agent", Interface::Fesi};
    TNQ_FES_INFO_S& fes = *TNQ_CreateFesInfo(agent.id, ctx);
};
