// The key image of the TE LSP displays.
#include "display/lsp_cursor.h"

// Packs an LSP key into the displays' fixed image and rebuilds a key from it. The type picks the
// layout in both directions, so each branch that writes words must be matched by the one that
// reads them. The type goes into the IPv4 part even for an IPv6 key, since decoding looks only
// there to choose.
LspKeyImage TNQ_LspKeyImageOf(const TNQ_LSP_KEY_S& key) {
    LspKeyImage cursor{};
    cursor.ipv4.type = Raw(key.type);
    if (key.IsIpv6()) {
        cursor.ipv6Type = Raw(key.type);
        cursor.ipv6TunnelId = key.tunnelId;
        cursor.ipv6LspId = key.lspId;
        cursor.ipv6Ingress = key.ipv6.ingress;
        cursor.ipv6Egress = key.ipv6.egress;
        return cursor;
    }
    switch (key.type) {
        case LspKeyType::BiStatic:
        case LspKeyType::StaticCr:
            cursor.ipv4.word4 = key.slsp.LspNameId;
            cursor.ipv4.word8 = Raw(key.slsp.direction);
            break;
        case LspKeyType::Ring:
            cursor.ipv4.word4 = key.ring.RingId;
            cursor.ipv4.word8 = key.ring.SinkNodeId;
            cursor.ipv4.word20 = Raw(key.ring.lspType);
            break;
        default:
            cursor.ipv4.word4 = key.ipv4.egress;
            // Both ids share one word, LSP id on top: LSP 2 of tunnel 5 gives 0x00020005.
            cursor.ipv4.word8 = TNQ_LspAndTunnelWord(key.lspId, key.tunnelId);
            cursor.ipv4.extTunnelId = key.ipv4.extTunnelId;
            cursor.ipv4.sender = key.ipv4.sender;
            cursor.ipv4.word20 = key.ipv4.rsvpXcIndex;
            break;
    }
    return cursor;
}

TNQ_LSP_KEY_S TNQ_LspKeyOfImage(const LspKeyImage& cursor) {
    const auto type = static_cast<LspKeyType>(cursor.ipv4.type.value());
    if (IsIpv6(type)) {
        return MakeIpv6LspKey(type, cursor.ipv6TunnelId, cursor.ipv6LspId, {cursor.ipv6Ingress, cursor.ipv6Egress});
    }
    switch (type) {
        case LspKeyType::BiStatic:
        case LspKeyType::StaticCr: {
            TNQ_LSP_KEY_S key =
                MakeBiStaticLspKey(cursor.ipv4.word4, static_cast<SlspDirection>(cursor.ipv4.word8.value()));
            // The maker is not told which of the two types it builds for, so the image's type is
            // set afterwards.
            key.type = type;
            return key;
        }
        case LspKeyType::Ring:
            // Only the low byte of the word becomes the node id: 0x105 would give 5.
            return MakeRingLspKey(cursor.ipv4.word4, static_cast<uint8_t>(cursor.ipv4.word8.value()),
                                  static_cast<RingLspType>(cursor.ipv4.word20.value()));
        default:
            // Undoes the packing: 0x00020005 gives 5 from the low half, then 2 from the high half.
            return MakeLspKey(type, static_cast<uint16_t>(cursor.ipv4.word8.value()),
                              static_cast<uint16_t>(cursor.ipv4.word8.value() >> 16),
                              {cursor.ipv4.word4, cursor.ipv4.extTunnelId, cursor.ipv4.sender, cursor.ipv4.word20});
    }
}
