// The CRC rates that TEM heard of the egress LSPs, as the soak judges them: TEM subscribes again, and what the
// component tells it then must be what it had heard. Altered behind the component's back, and over a switchover.
#include "sim/agreement/agreement.h"
#include "store/lsp.h"
#include "tests/support/component_test.h"
#include "tests/support/crc_link.h"

using namespace sim;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

class CrcHeard : public WorkingRouterTest {
protected:
    CrcHeard() {
        StartCrcChecking(*this, 5, 8);
        StartStandby();
        tem.SubscribeCrc();
        Settle();
        egress = rsvp.Connect(OnCrcLink(Egress(2)));
    }

    void ReportErrors(uint8_t flag) {
        Ifm::Port port = ifm.At(kCrcLink);
        port.crc[0] = flag;
        ifm.Change(kCrcLink, port);
        Settle();
    }

    TNQ_CRC_RATE_RECORD_S& RatesOnMaster() {
        TNQ_LSP_CB_S* lsp = ContextOf(Master()).lsps.byKey.Find(egress.key);
        EXPECT_TRUE(lsp && lsp->CrcRateRecord);
        return *lsp->CrcRateRecord;
    }

    Lsp egress;
};

// The interface manager's errors give the egress LSP the link's threshold as its path rate, which TEM hears. A rate
// that the component holds and never told, or that TEM never heard, is found.
TEST_F(CrcHeard, TemHearsThePathRateAndTheJudgeFindsWhatItWasNotTold) {
    EXPECT_EQ(tem.crcAnswers, 1u);
    ReportErrors(1);
    ASSERT_TRUE(tem.CrcHeard().contains(egress.key));
    const TemClient::CrcRates heard = tem.CrcHeard().at(egress.key);
    EXPECT_EQ((std::pair<int, int>(heard.pathCoefficient, heard.pathPower)), (std::pair<int, int>(5, 8)));
    EXPECT_EQ(heard.inLabel, rsvp.Current(egress).inLabel);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_EQ(tem.crcAnswers, 2u) << "the judge subscribed once more";

    {
        const zok::Board::Scope scope{Master().Platform()};
        RatesOnMaster().PathReportCrcRateCoe = 3;
    }
    EXPECT_THAT(Disagreements(*this), Contains(HasSubstr("heard the CRC rates of the LSP")));
    EXPECT_THAT(Disagreements(*this), IsEmpty()) << "told now";

    tem.ForgetCrcHeard();
    EXPECT_THAT(Disagreements(*this), Contains(HasSubstr("never heard the CRC rates of the LSP")));
}

// A new master knows no CRC subscribers: TEM subscribes again when the master has it register, and hears the rates
// that the new master changes.
TEST_F(CrcHeard, TemSubscribesAgainWithANewMasterAndHearsItsChanges) {
    ReportErrors(1);
    Switchover();
    Advance(30s);
    EXPECT_EQ(tem.crcAnswers, 2u);
    ReportErrors(0);
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 2, 6);
    ReportErrors(1);
    const TemClient::CrcRates heard = tem.CrcHeard().at(egress.key);
    EXPECT_EQ((std::pair<int, int>(heard.pathCoefficient, heard.pathPower)), (std::pair<int, int>(2, 6)));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace
