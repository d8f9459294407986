/*
 * Turns the bytes of one BFDI or GFDI message into text for a trace line. DescribeLiveness picks
 * the header's layout by the message's interface, writes the header's numbers, then walks the TLVs
 * behind it and hands each to that interface's describer. Both describers write one bracketed
 * group per TLV, led by its type number. Everything appends to the same Fields stream, so the text
 * keeps the order of the message, and nothing is kept from one message to the next.
 */
#include "sim/router/liveness_trace.h"

#include <sstream>

#include "tnq/wire/bfdi.h"
#include "tnq/wire/gfdi.h"

namespace sim {
namespace {

using namespace bfdi;
using namespace gfdi;

// Numbers that name objects are written in hex, as the agreement names them; states and codes in decimal.
struct Fields {
    std::ostringstream out;

    // The stream goes back to decimal after the value because std::hex sticks; Dec and the type
    // numbers rely on that. A value of 26 named ftId adds " ftId 1a", without a 0x, and a Dec of
    // 26 after it still reads 26.
    Fields& Hex(const char* name, uint32_t value) {
        out << ' ' << name << ' ' << std::hex << value << std::dec;
        return *this;
    }
    Fields& Dec(const char* name, uint32_t value) {
        out << ' ' << name << ' ' << value;
        return *this;
    }
};

void DescribeBfdiKey(const Tlv& tlv, Fields& fields);

void DescribeTeLspKey(const TeLspSessionKey& key, Fields& fields) {
    // The slot is narrowed to eight bits before it widens again for printing, so it shows as 0 to
    // 255.
    fields.Hex("ftId", key.FTID).Dec("slot", static_cast<uint8_t>(key.PrimaryFlag)).Hex("stId", key.StId);
    fields.Hex("xc", key.SendXCID);
}

void DescribeTunnelKey(const TunnelSessionKey& key, Fields& fields) {
    fields.Hex("ftId", key.FTID).Hex("stId", key.StId);
}

void DescribeP2mpKey(const P2mpTeSessionKey& key, Fields& fields) {
    fields.Hex("ftId", key.FTID).Hex("p2mp", key.P2mpId);
}

void DescribeCrcKey(const CrcSessionKey& key, Fields& fields) {
    fields.Hex("xc", key.SendXCID).Hex("oldXc", key.OldSendXCID).Hex("ftId", key.FTID);
}

void DescribeBfdiKey(const Tlv& tlv, Fields& fields) {
    fields.out << " [" << tlv.type;
    switch (tlv.type) {
        case TLV_BFDI_TYPE_ADD_TE_LSP: DescribeTeLspKey(tlv.As<AddTeLsp>().key, fields); break;
        case TLV_BFDI_TYPE_ADD_TUNNEL: DescribeTunnelKey(tlv.As<AddTunnel>().key, fields); break;
        case TLV_BFDI_TYPE_ADD_P2MP_TE: DescribeP2mpKey(tlv.As<AddP2mpTe>().key, fields); break;
        case TLV_BFDI_TYPE_ADD_CRC: DescribeCrcKey(tlv.As<AddCrc>().key, fields); break;
        // From here on the key is the TLV's whole value and its return code is shown too, while
        // the adds above hold the key as a member and show no code.
        case TLV_BFDI_TYPE_TE_LSP_KEY: {
            const auto key = tlv.As<TeLspSessionKey>();
            DescribeTeLspKey(key, fields);
            fields.Dec("code", key.ReturnCode);
            break;
        }
        case TLV_BFDI_TYPE_TUNNEL_KEY: {
            const auto key = tlv.As<TunnelSessionKey>();
            DescribeTunnelKey(key, fields);
            fields.Dec("code", key.ReturnCode);
            break;
        }
        case TLV_BFDI_TYPE_P2MP_TE_KEY: {
            const auto key = tlv.As<P2mpTeSessionKey>();
            DescribeP2mpKey(key, fields);
            fields.Dec("code", key.ReturnCode);
            break;
        }
        case TLV_BFDI_TYPE_CRC_KEY: {
            const auto key = tlv.As<CrcSessionKey>();
            DescribeCrcKey(key, fields);
            fields.Dec("code", key.ReturnCode);
            break;
        }
        // Containers: a delete holds its key, a failure notice the keys that failed.
        case TLV_BFDI_TYPE_DELETE:
        case TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL: {
            // Each inner key goes through this same function, so its group nests. A delete of one
            // tunnel reads " [D [K ftId 1 stId 2 code 0]]", with the two type numbers in place of
            // D and K.
            TlvReader keys = tlv.SubTlvs();
            while (auto key = keys.Next()) DescribeBfdiKey(*key, fields);
            break;
        }
        case TLV_BFDI_TYPE_NOTIFY_FULL:
        case TLV_BFDI_TYPE_NOTIFY_SEQ:
        case TLV_BFDI_TYPE_NOTIFY_CRC_FULL:
        case TLV_BFDI_TYPE_SMOOTH_CODE: fields.Dec("value", tlv.As<be32>()); break;
        // A type without a case still leaves its number and the size of its value, so no TLV that
        // the reader yields drops out of the trace.
        default: fields.Dec("length", static_cast<uint32_t>(tlv.value.size())); break;
    }
    fields.out << ']';
}

void DescribeGfdiTlv(const Tlv& tlv, Fields& fields) {
    fields.out << " [" << tlv.type;
    switch (tlv.type) {
        case TLV_GFDI_TYPE_TELSP: {
            const auto value = tlv.As<TeLspValue>();
            fields.Hex("ftId", value.FTID).Dec("slot", value.PrimaryFlag).Hex("name", value.TunnelNameIndex);
            fields.Dec("state", value.State).Dec("code", value.RtnCode);
            break;
        }
        case TLV_GFDI_TYPE_TUNNEL: {
            const auto value = tlv.As<TunnelValue>();
            fields.Hex("name", value.TunnelNameIndex).Hex("ftId", value.FTID).Dec("state", value.State);
            fields.Dec("code", value.RtnCode);
            break;
        }
        // Shows the same fields as the case above, so only the type number tells the two kinds of
        // tunnel apart in a trace.
        case TLV_GFDI_TYPE_TUNNEL_IPV6: {
            const auto value = tlv.As<TunnelIpv6Value>();
            fields.Hex("name", value.TunnelNameIndex).Hex("ftId", value.FTID).Dec("state", value.State);
            fields.Dec("code", value.RtnCode);
            break;
        }
        case TLV_GFDI_TYPE_TELSP_EGRESS: {
            const auto value = tlv.As<TeLspEgressValue>();
            fields.Hex("ingress", value.RemoteLsrId).Hex("tunnel", value.RemoteTunnelId).Dec("state", value.State);
            fields.Dec("code", value.RtnCode);
            break;
        }
        // Shows no ingress, unlike the case above: here the tunnel's id alone names the
        // subscription.
        case TLV_GFDI_TYPE_TELSP_EGRESS_IPV6: {
            const auto value = tlv.As<TeLspEgressIpv6Value>();
            fields.Hex("tunnel", value.RemoteTnlId).Dec("state", value.State).Dec("code", value.RtnCode);
            break;
        }
        case TLV_GFDI_TYPE_CRC: {
            const auto value = tlv.As<CrcValue>();
            fields.Hex("if", value.InIfIndex).Hex("label", value.InLabel).Dec("code", value.RtnCode);
            break;
        }
        case TLV_GFDI_TYPE_SLSP: {
            const auto value = tlv.As<SlspValue>();
            fields.Hex("name", value.SLspNameIndex).Dec("state", value.State).Dec("code", value.RtnCode);
            break;
        }
        // A ring shows its state but no code, the reverse of the CRC case.
        case TLV_GFDI_LINKTYPE_RING_S: {
            const auto value = tlv.As<RingValue>();
            fields.Hex("ring", value.RingID).Dec("direction", value.Direction).Dec("state", value.State);
            break;
        }
        default: fields.Dec("length", static_cast<uint32_t>(tlv.value.size())); break;
    }
    fields.out << ']';
}

}  // namespace

std::string DescribeLiveness(const Envelope& message) {
    Fields fields;
    if (message.interface == Interface::Bfdi) {
        const auto header = Load<BFDI_MSG_HEADER_S>(message.data);
        // The space inside the name adds to the one that Hex writes, so two spaces set this text
        // off from what stands before it.
        fields.Hex(" trans", header.uiTransNum).Hex("seq", header.uiSeqNum);
        // The header is no TLV, so the reader has to start right behind it.
        TlvReader tlvs(message.data, sizeof(BFDI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) DescribeBfdiKey(*tlv, fields);
    } else if (message.interface == Interface::Gfdi) {
        const auto header = Load<GFDI_MSG_HEADER_S>(message.data);
        fields.Hex(" trans", header.uiTransNum);
        TlvReader tlvs(message.data, sizeof(GFDI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) DescribeGfdiTlv(*tlv, fields);
    }
    // For any other interface nothing was written to the stream, which is what makes the result
    // empty.
    return fields.out.str();
}

}  // namespace sim
