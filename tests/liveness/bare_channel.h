// Only as much of a channel as it takes to have a request outstanding.
#pragma once

#include "tnq/channel.h"

template <class Entry, auto Compare>
inline constexpr ChannelCallbacks<Entry> kBareCallbacks{
    .compare = Compare,
    .packMsg =
        [](Channel, uint32_t, Entry&, uint32_t, TlvWriter& out, TNQ_LOCAL_S&) {
            out.Add<be16>() = sizeof(be16);
            return TNQ_OK;
        },
    .needResend = [](Channel, uint32_t, Entry&, TNQ_LOCAL_S&) { return Resend::UntilAnswered; },
    .seqType = [](uint32_t, const Entry*, TNQ_LOCAL_S&) { return std::optional<uint16_t>(1); },
};

// The request goes out when the router next settles.
template <auto Compare, class Entry>
Channel ChannelAwaiting(Interface interface, uint32_t oper, const Entry& request, TNQ_LOCAL_S& ctx) {
    const Channel channel = TNQ_CreateChannel<kBareCallbacks<Entry, Compare>>(
        {.peerId = 0x900, .interface = interface, .spaces = {{{1, QWIXT_SPACE_NO_KEEPALIVE}}}}, ctx);
    QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE);
    auto* entry = TNQ_AllocSendEntry<Entry>(channel, ctx);
    *entry = request;
    QWIXT_Send(channel, oper, entry, QWIXT_NORMAL);
    return channel;
}
