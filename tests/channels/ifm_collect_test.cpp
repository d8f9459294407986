// The answers to the interface manager's collect requests: one message at a time over the GMPLS tunnels
// by bind interface, a new message wherever the physical type of the bind interface changes.
#include "channels/ifm_codec.h"
#include "tests/store/tunnel_fixture.h"

namespace {

constexpr uint8_t kUni = TNQ_IFM_PHY_TYPE_UNI;
constexpr uint8_t kOther = 5;

class IfmCollect : public TunnelFixture {
protected:
    // A GMPLS tunnel bound to the interface 2000 + id, of the physical type given.
    void Bind(uint16_t id, uint8_t phyType) {
        auto request = Request(id, TunnelKeyType::Gmpls);
        request.ucGmplsBindIfPhyType = phyType;
        ASSERT_NE(Create(request), nullptr);
    }

    static TNQ_IFM_USER_DATA_S Entry(uint32_t oper) {
        return {.uiOper = oper, .uiMsgSn = 0x77, .uiNextIfIndex = 0, .uiMsgCount = 1, .ucProgress = IFM_PROGRESS_FIRST};
    }

    struct Message {
        Result result;
        uint8_t progress;   // as written into the message
        uint32_t transNum;  // the manager's number, which the answer carries
        std::vector<uint8_t> bytes;
    };

    Message Encode(IfmEncoder& encoder, TNQ_IFM_USER_DATA_S& entry) {
        std::vector<uint8_t> buffer(1024);
        uint16_t length = 0;
        const Result result = encoder(1, Buffer(buffer), length, entry, ctx);
        buffer.resize(result == TNQ_OK ? length : 0);
        if (buffer.size() < IFM_HEAD_LENGTH) return {result, 0, 0, buffer};
        return {result, buffer[IFM_PROGRESS_OFFSET], Load<be32>(Bytes(buffer), IFM_TRANS_NUM_OFFSET), buffer};
    }
};

// Two tunnels on UNI interfaces and one on another type: the third opens a message of its own, which
// is the last of the answer.
TEST_F(IfmCollect, AChangeOfPhysicalTypeOpensTheNextMessage) {
    Bind(1, kUni);
    Bind(2, kUni);
    Bind(3, kOther);
    auto entry = Entry(TNQ_IFM_OPER_ADD_SERVICE);

    const Message first = Encode(TNQ_IfmEncAddServiceMsg, entry);
    ASSERT_EQ(first.result, TNQ_OK);
    EXPECT_EQ(first.progress, IFM_PROGRESS_FIRST);
    EXPECT_EQ(first.transNum, 0x77U);
    EXPECT_EQ(entry.ucProgress, IFM_PROGRESS_MORE);
    EXPECT_EQ(entry.uiNextIfIndex, 2003U);
    EXPECT_EQ(entry.uiMsgCount, 2U);

    const Message second = Encode(TNQ_IfmEncAddServiceMsg, entry);
    ASSERT_EQ(second.result, TNQ_OK);
    EXPECT_EQ(second.progress, IFM_PROGRESS_LAST);
    EXPECT_EQ(entry.ucProgress, IFM_PROGRESS_LAST);
    // The UNI message names four services and holds two keys; the other names two and holds one.
    constexpr size_t kKeyLength = 8;
    EXPECT_EQ(first.bytes.size() - second.bytes.size(), (4 - 2) * sizeof(IFM_TLV_HEAD_S) + (2 - 1) * kKeyLength);
}

// The data of the first tunnel cannot be had, and the next is of another type: the message is sent
// without a body and the answer goes on with the next, rather than being given up.
TEST_F(IfmCollect, ATunnelWhoseDataFailsIsPassedOverAndTheAnswerGoesOn) {
    Bind(1, kUni);
    Bind(2, kOther);
    auto entry = Entry(TNQ_IFM_OPER_ADD_DATA);

    FailNext(MemClass::Gmpls);
    const Message first = Encode(TNQ_IfmEncAddDataMsg, entry);
    ASSERT_EQ(first.result, TNQ_OK);
    EXPECT_EQ(first.progress, IFM_PROGRESS_FIRST);
    EXPECT_EQ(entry.ucProgress, IFM_PROGRESS_MORE);
    EXPECT_EQ(entry.uiNextIfIndex, 2002U);

    const Message second = Encode(TNQ_IfmEncAddDataMsg, entry);
    ASSERT_EQ(second.result, TNQ_OK);
    EXPECT_EQ(second.progress, IFM_PROGRESS_LAST);
    EXPECT_GT(second.bytes.size(), first.bytes.size()) << "the second tunnel's data";
}

// Without a bound tunnel the answer is one message with no body.
TEST_F(IfmCollect, NoBoundTunnelGivesOneEmptyMessage) {
    for (uint32_t oper : {TNQ_IFM_OPER_ADD_SERVICE, TNQ_IFM_OPER_ADD_DATA}) {
        auto entry = Entry(oper);
        const Message only =
            Encode(oper == TNQ_IFM_OPER_ADD_SERVICE ? TNQ_IfmEncAddServiceMsg : TNQ_IfmEncAddDataMsg, entry);
        ASSERT_EQ(only.result, TNQ_OK) << oper;
        EXPECT_EQ(only.progress, IFM_PROGRESS_ONLY) << oper;
        EXPECT_EQ(entry.ucProgress, IFM_PROGRESS_ONLY) << oper;
    }
}

}  // namespace
