// The fixture of the backup's own tests: a store, and a channel to a partner that only listens.
#pragma once

#include "ha/backup_channel.h"
#include "ha/backup_send.h"
#include "sim/peers/peer.h"
#include "tests/store/lsp_store_test.h"

// The TLV with which `bytes` begin.
inline Tlv TlvAt(Bytes bytes, size_t offset = 0) { return TlvReader(bytes, offset).Next().value(); }

// A decoded LSP that frees what the decoder attached to it, such as segments, leaves and lists,
// including after a failed decode. It must not be copied, since both copies would free the same
// memory.
struct DecodedLsp : TNQ_COMMON_LSP_MSG_S {
    DecodedLsp(const Tlv& tlv, TNQ_LOCAL_S& ctx) : TNQ_COMMON_LSP_MSG_S{} {
        result = TNQ_SlaveDecTlvBackupUpdLsp(tlv, *this, sessionFtId, ctx);
    }
    ~DecodedLsp() { TNQ_FreeCommonLspMsg(*this); }

    uint32_t sessionFtId = 0;
    Result result;
};

class BackupTest : public LspStoreTest {
protected:
    BackupTest() {
        // Sends to the partner reach `listener`. Members are built before this body runs, so the
        // listener already has its id.
        partner.cid = listener.id;
        partner.type = CompType::BackupTnq;
    }

    TNQ_IN_SEGMENT_CB_S& AddReadyInSeg(TNQ_LSP_CB_S& lsp, uint32_t label) {
        auto& inSeg = AddInSeg(lsp, 7, 0x0A000001, label);
        // The state is set by hand, with no signalling.
        inSeg.LabelState = TNQ_INSEG_STATUS_READY;
        return inSeg;
    }

    TNQ_OUT_SEGMENT_CB_S& AddUpOutSeg(TNQ_LSP_CB_S& lsp, uint32_t label = 100) {
        auto& outSeg = AddOutSeg(lsp, 8, label);
        outSeg.SegmentState = TNQ_OUT_SEG_STATUS_UP;
        return outSeg;
    }

    // The messages since this was last asked.
    std::vector<sim::Payload> Sent() {
        // Messages still under way must arrive before the list is taken; the exchange then empties
        // it, so the next call starts afresh.
        bus.Settle();
        std::vector<sim::Payload> messages;
        for (auto& envelope : std::exchange(listener.received, {})) messages.push_back(std::move(envelope.data));
        return messages;
    }

    std::vector<std::string> SentAsHex() {
        std::vector<std::string> texts;
        for (const auto& message : Sent()) texts.push_back(HexText(message));
        return texts;
    }

    // Each as its type and those of its TLVs: "1: 2 6".
    std::vector<std::string> SentInOutline() {
        std::vector<std::string> outlines;
        for (const auto& message : Sent()) outlines.push_back(Outline(message));
        return outlines;
    }

    // Checks the framing as well: the header's length must equal the message's, and the TLVs must
    // end exactly where it does. A malformed TLV stops the loop early, which the last check
    // reports.
    static std::string Outline(Bytes message) {
        const auto header = Load<TNQHAI_MSG_HEADER_S>(message);
        EXPECT_EQ(header.usMsgLen, message.size());
        std::string text = std::to_string(header.ucMsgType) + ":";
        TlvReader tlvs(message, sizeof(header));
        while (auto tlv = tlvs.Next()) text += " " + std::to_string(tlv->type);
        EXPECT_TRUE(tlvs.AtEnd());
        return text;
    }

    sim::Probe listener{bus, 0x8999, "partner", Interface::Tnqhai};
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
};
