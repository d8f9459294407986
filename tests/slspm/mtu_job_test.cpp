// The job that a change of the MTU-independent setting starts, and the dump of the manager's trees.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "frame/debug.h"
#include "frame/jobs.h"
#include "slspm/lspci.h"
#include "slspm/static_lsp.h"
#include "slspm/tree_dump.h"
#include "store/interface.h"
#include "tests/support/component_test.h"

namespace {

using testing::HasSubstr;

// Checks what a flip of the MTU-independence flag does to static LSPs that are already installed,
// and what the tree dump writes to the log. The fixture's two interfaces have a link MTU of 1500
// and an MPLS MTU of 9000, so the MTU read back from an LSP shows which rule was applied to it. A
// test adds transit LSPs, flips the flag, which starts a job if there are LSPs to walk, and calls
// Settle to let the work finish before it reads results. State seen between Flip and Settle is
// that of a change still pending.
constexpr uint32_t kGroup = 3;
constexpr uint32_t kLink = 12;
constexpr uint32_t kOtherLink = 13;
constexpr uint32_t kUnset = TNQ_SLSP_UNSET;
constexpr Ipv4Addr kNextHop = 0x0A000C02;

class MtuIndependence : public MasterComponentTest {
protected:
    // Both interfaces get the same MTUs, so the outgoing interface makes no difference to the
    // result: with the flag at 0 the smaller value, 1500, applies, and with the flag at 1 the MPLS
    // value, 9000.
    MtuIndependence() {
        for (uint32_t ifIndex : {kLink, kOtherLink}) {
            TNQ_IF_CB_S* ifCb = TNQ_CreateIfCb(ifIndex, ctx);
            ifCb->IfGroupId = kGroup;
            ifCb->IfState = 1;
            ifCb->Mtu = 1500;
            ifCb->MplsMtu = 9000;
        }
        JoinArpAgent(arpAgent, kGroup);
    }

    static cfgi::UniSlspRecord Direction(uint32_t name, SlspDirection direction, uint32_t outIfIndex) {
        // Labels differ by LSP and by direction: LSP 5 gets in-labels 1010 forward and 1011
        // backward, LSP 6 gets 1012 and 1013, and the out-labels lie 100 higher.
        const uint32_t label = 1000 + 2 * name + (direction == SlspDirection::Backward ? 1 : 0);
        return {.lspNameIndex = name,
                .direction = Raw(direction),
                .outIfIndex = outIfIndex,
                .nextHop = kNextHop,
                .inLabel = label,
                .outLabel = label + 100,
                .tnlIfIndex = kUnset};
    }

    // Transit, and so complete without a binding of TEM's.
    void AddTransit(uint32_t name) {
        config.ChangeBiSlsp({.lspNameIndex = name, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit)});
        // The two directions leave by different interfaces, so each interface carries one
        // direction per LSP; the entry count in the dump test depends on this.
        config.ChangeUniSlsp(Direction(name, SlspDirection::Forward, kLink));
        config.ChangeUniSlsp(Direction(name, SlspDirection::Backward, kOtherLink));
        Settle();
    }

    // The LSP must have been added before, since the result of the lookup is dereferenced at once.
    uint32_t ForwardMtu(uint32_t name) { return TNQ_SLSPM_GetBiSlspCb(name, ctx)->forward.Mtu; }

    // The setting as the MPLS site configuration changes it.
    void Flip() {
        // The flag is toggled, not set, so a second flip restores the old rule. It changes before
        // the job is created.
        ctx.config.ucMtuIndependentFlag ^= 1;
        TNQ_SLSPM_CreateMtuIndepdentChgJob(ctx);
    }

    bool MtuJobRuns() {
        return TNQ_FindJobCb({TNQ_JOB_TYPE_SLSPM_MTU_INDEPENDENT_CHANGE, 0, ctx.self.TnqCid}, ctx) != nullptr;
    }
};

TEST_F(MtuIndependence, InDirectModeEveryInstalledDirectionTakesTheMtuThatTheSettingGives) {
    ctx.config.uiDownloadXcType = TNQ_DOWNLOAD_XC_DIRECT;
    AddTransit(5);
    AddTransit(6);
    ASSERT_EQ(ForwardMtu(5), 1500u);

    Flip();
    // Read before Settle, while the job has yet to walk the directions; the flag becomes Applied
    // only once that work is done.
    EXPECT_EQ(ctx.config.ucMtuIndependentChgFlag, MtuFlagChange::Pending);
    Settle();
    EXPECT_EQ(ForwardMtu(5), 9000u);
    EXPECT_EQ(ForwardMtu(6), 9000u);
    EXPECT_EQ(ctx.config.ucMtuIndependentChgFlag, MtuFlagChange::Applied);
    EXPECT_FALSE(MtuJobRuns());
}

TEST_F(MtuIndependence, OutsideDirectModeNothingChangesButTheChangeIsStillApplied) {
    ctx.config.uiDownloadXcType = 0;
    AddTransit(5);
    const uint32_t before = ForwardMtu(5);
    Flip();
    Settle();
    EXPECT_EQ(ForwardMtu(5), before) << "left to the walk";
    EXPECT_EQ(ctx.config.ucMtuIndependentChgFlag, MtuFlagChange::Applied);
}

TEST_F(MtuIndependence, ANewChangeStartsTheWalkAgainAndWithoutLspsNoJobRuns) {
    // With no LSP there is nothing to walk, yet the flag itself has already gone from 0 to 1.
    Flip();
    EXPECT_FALSE(MtuJobRuns());
    EXPECT_EQ(ctx.config.ucMtuIndependentChgFlag, MtuFlagChange::Pending) << "for the next change or promotion";

    ctx.config.uiDownloadXcType = TNQ_DOWNLOAD_XC_DIRECT;
    AddTransit(5);
    AddTransit(6);
    Flip();
    ASSERT_TRUE(MtuJobRuns());
    TNQ_JOB_CB_S* job = TNQ_FindJobCb({TNQ_JOB_TYPE_SLSPM_MTU_INDEPENDENT_CHANGE, 0, ctx.self.TnqCid}, ctx);
    // Moves the walk to LSP 6, as if LSP 5 were already done. If the next flip left the cursor
    // here, LSP 5 would miss the new setting.
    job->cursor.uniSlsp = {6, SlspDirection::Forward};
    Flip();
    // The job is looked up again because the flip may have replaced it, and the earlier pointer
    // must not be relied on.
    job = TNQ_FindJobCb({TNQ_JOB_TYPE_SLSPM_MTU_INDEPENDENT_CHANGE, 0, ctx.self.TnqCid}, ctx);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->cursor.uniSlsp.LspNameId, 5u) << "from the first uni node";
    Settle();
    // Three flips take the flag from 0 to 1, to 0 and to 1 again, so the independent value of 9000
    // applies in the end.
    EXPECT_EQ(ForwardMtu(5), 9000u);
}

TEST_F(MtuIndependence, TheDumpWritesALineForEachEntryOfTheTreeAsked) {
    ctx.config.uiDownloadXcType = 0;
    AddTransit(5);
    // mkdtemp writes the generated name over the six X characters, so the pattern has to be a
    // writable string.
    std::string pattern = testing::TempDir() + "tnq-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern.data());
    std::filesystem::create_directories(root / "var/log");
    firstBoard.Platform().rootPath = root;
    // This name is global and outlives the test, so it is emptied here and again at the end; a log
    // name from one root should not carry over to another.
    g_acTnqCurrentFileName[0] = '\0';

    TNQ_LogEnable();
    TNQ_SLSPM_DisplayTreeData(SlspTreeKind::Interfaces, ctx);
    TNQ_SLSPM_DisplayTreeData(SlspTreeKind{2}, ctx);
    std::stringstream log;
    log << std::ifstream(root / "var/log/TNQ_LOGOUT.log").rdbuf();
    TNQ_LogDisable();
    g_acTnqCurrentFileName[0] = '\0';
    std::filesystem::remove_all(root);
    const std::string text = log.str();
    // Interface indexes appear in hexadecimal here, so kLink, 12, is written as c.
    EXPECT_THAT(text, HasSubstr("TNQ SLSPM SLSPIFCB TREE INFO(SLSPM IF CB:uiIfIndex = c)"));
    EXPECT_THAT(text,
                HasSubstr("TNQ SLSPM UniSlspNode IF TREE INFO(SLSPM UNISLSP NODE:uiLspNameId = 5, enDirect = 1)"));
    EXPECT_THAT(text,
                HasSubstr("TNQ SLSPM UniSlspNode IF TREE INFO(SLSPM UNISLSP NODE:uiLspNameId = 5, enDirect = 2)"));
    size_t openings = 0;
    // Stepping one character past each match keeps find from returning the same one for ever.
    for (size_t at = 0; (at = text.find("-TNQ_SLSPM_DisplayTreeData-", at)) != std::string::npos; ++at) ++openings;
    EXPECT_EQ(openings, 2u) << "a kind of no tree writes its opening line alone";
    size_t entries = 0;
    for (size_t at = 0; (at = text.find("TREE INFO(", at)) != std::string::npos; ++at) ++entries;
    EXPECT_EQ(entries, 4u) << "two interfaces, each with the direction that leaves by it";
}

}  // namespace
