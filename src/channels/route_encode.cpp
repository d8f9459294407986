// Writes the messages that TNQ sends to the route managers. Every one is the header, the extended head
// and one TLV of its own, so its size is known before the first byte is written; a message that does not
// fit is not begun. The route TLV always asks for a host route, whatever mask the request holds.
#include "channels/route_codec.h"
#include "tnq/log.h"

namespace {

constexpr uint8_t kIpv4MaskLength = 32;
constexpr uint8_t kIpv6MaskLength = 128;

// Both message kinds and the TLV pairs written without a message header begin with one extended
// head TLV, so each size below builds on this one, with the TLV's own header counted in.
constexpr size_t kExtHeadSize = sizeof(TlvHeader) + sizeof(RMI_INSTANCE_EXT_HEAD_S);
constexpr size_t kApplyServiceSize =
    sizeof(RMI_MSG_HEADER_S) + kExtHeadSize + sizeof(TlvHeader) + sizeof(RMI_APPLY_SERVICE_S);
// The TLVs alone, without the message header. Rm4Route and kRm6RouteSize add the header, while the
// functions that write bare TLVs check against these sizes as they stand.
constexpr size_t kRm4TlvsSize = kExtHeadSize + sizeof(TlvHeader) + sizeof(RMI_SUBSCRIBE_ROUTE_S);
constexpr size_t kRm6TlvsSize = kExtHeadSize + sizeof(TlvHeader) + sizeof(RMI_SUBSCRIBE_ROUTE6_S);
// These sizes feed both the room check and usMsgLen, so a struct that gains a field or padding
// stops the build here instead of changing the messages unnoticed. The RM6 pair is 12 bytes longer
// than the RM4 pair, 60 against 48, as a 16-byte address takes the place of a 4-byte one.
static_assert(kApplyServiceSize == 56 && kRm4TlvsSize == 48 && kRm6TlvsSize == 60);

// Has to be asked before the first write, since the functions that add the parts do not check for
// room themselves. An exact fit passes: 56 bytes of room take an apply message of 56. With too
// little room it logs both figures and leaves the writer untouched, so the caller returns
// TNQ_ERR_NO_ROOM with nothing half written.
bool Fits(size_t wanted, const TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() >= wanted) return true;
    TNQ_ERROR(ctx, "Buffer length not enough(Wanted:%d, but got:%d)", static_cast<int>(wanted),
              static_cast<int>(out.Room()));
    return false;
}

struct Head {
    RMI_MSG_TYPE_E type;
    uint32_t number;
    bool isAnswer;
};

// Runs before the TLVs, as the header leads the message, and needs the full size in advance,
// because nothing goes back to patch usMsgLen afterwards. The size counts the header itself; at
// these small fixed sizes the cast to 16 bits loses nothing.
void AddHeader(const Head& head, size_t size, TlvWriter& out) {
    auto& header = out.Add<RMI_MSG_HEADER_S>();
    header.usMsgLen = static_cast<uint16_t>(size);
    header.ucFlags = head.isAnswer ? TNQ_MSG_FLAG_ANSWER : 0;
    header.ucMsgType = head.type;
    header.uiMsgSn = head.number;
    header.usVersion = head.type == MSG_RMI_APPLY_SERVICE ? 0 : RMI_VERSION;
    header.uiInstance = RMI_ONE_INSTANCE;
}

// The empty braces give the fields that are not set here, such as TopoID, VPID and VrfIndex, a
// defined value, so no stack contents reach the wire. The address family is the one thing that
// separates an RM4 head from an RM6 head.
RMI_INSTANCE_EXT_HEAD_S ExtHead(RMI_ADDR_FAMILY_E family) {
    RMI_INSTANCE_EXT_HEAD_S head{};
    head.AddrFamily = family;
    head.TableID = RMI_UNICAST_TABLE;
    return head;
}

RMI_APPLY_SERVICE_S ApplyService() {
    RMI_APPLY_SERVICE_S service{};
    service.ConsumerFlags = RMI_CONSUMER;
    service.ReceiveQueueID = RMI_RECEIVE_QUEUE;
    return service;
}

RMI_SUBSCRIBE_ROUTE_S RouteOf(const TNQ_RM4_ROUTE_REQ_S& request) {
    RMI_SUBSCRIBE_ROUTE_S route{};
    // Just the value 1 limits the request to direct routes; with any other the protocol stays 0.
    // Next hops of static LSPs are asked for with 1, as their out-interface is taken from direct
    // routes alone.
    route.ProtocolID = request.directOnly == 1 ? RMI_PROTOCOL_DIRECT : 0;
    route.SubscribeMode = RMI_SUBSCRIBE_MODE_IPV4;
    route.ucMaskLen = kIpv4MaskLength;
    route.DestAddr = request.destination;
    return route;
}

RMI_SUBSCRIBE_ROUTE6_S RouteOf(const TNQ_RM6_ROUTE_REQ_S& request) {
    RMI_SUBSCRIBE_ROUTE6_S route{};
    route.SubscribeMode = RMI_SUBSCRIBE_MODE_IPV6;
    route.ucMaskLen = kIpv6MaskLength;
    route.DestAddr = request.destination;
    return route;
}

// The unnamed context keeps the parameters the same as those of the RM6 twin, which logs what it
// wrote.
void TNQ_EncRM4InstanceExtHeadTlv(TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv(TLV_RMI_INSTANCE_EXT_HEAD, ExtHead(RMI_AF_IPV4));
}

void TNQ_EncRM6InstanceExtHeadTlv(TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const RMI_INSTANCE_EXT_HEAD_S head = ExtHead(RMI_AF_IPV6);
    out.AddTlv(TLV_RMI_INSTANCE_EXT_HEAD, head);
    TNQ_INFO(ctx,
             "Encode rm6 instance ext head tlv, TlvType = %u, TlvLen = %u, AddrFamily = %u, TableID = %u, TopoID = %u, "
             "VPID = %u, VrfIndex = %u.",
             Raw(TLV_RMI_INSTANCE_EXT_HEAD), static_cast<unsigned>(sizeof(head)), Raw(head.AddrFamily),
             Raw(head.TableID), Raw(head.TopoID), Raw(head.VPID), Raw(head.VrfIndex));
}

void TNQ_EncRM4SubscribeRouteTlv(const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv(TLV_RMI_SUBSCRIBE_ROUTE, RouteOf(request));
}

void TNQ_EncRM6SubscribeRouteTlv(const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Built once and kept, so that the log below shows the very values that went into the buffer.
    const RMI_SUBSCRIBE_ROUTE6_S route = RouteOf(request);
    out.AddTlv(TLV_RMI_SUBSCRIBE_ROUTE, route);
    // A view into the local route; offsets 0, 4, 8 and 12 cut the 16-byte SID into the four words
    // of the log line.
    const Bytes sid = route.DestAddr;
    TNQ_INFO(ctx,
             "Encode rm6 subscribe route tlv, TlvType = %u, TlvLen = %u, DestAddr = 0x%08x %08x %08x %08x, "
             "SubscribeMode = 0x%x, ucMaskLen = %u, ProtocolID = %u, SubProtocolID = %u, ProcessID = %u.",
             Raw(TLV_RMI_SUBSCRIBE_ROUTE), static_cast<unsigned>(sizeof(route)), Raw(Load<be32>(sid, 0)),
             Raw(Load<be32>(sid, 4)), Raw(Load<be32>(sid, 8)), Raw(Load<be32>(sid, 12)), Raw(route.SubscribeMode),
             route.ucMaskLen, route.ProtocolID, route.SubProtocolID, Raw(route.ProcessID));
}

void TNQ_EncRM4ApplyServTlv(TlvWriter& out, TNQ_LOCAL_S&) { out.AddTlv(TLV_RMI_APPLY_SERVICE, ApplyService()); }

void TNQ_EncRM6ApplyServTlv(TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const RMI_APPLY_SERVICE_S service = ApplyService();
    out.AddTlv(TLV_RMI_APPLY_SERVICE, service);
    TNQ_INFO(ctx, "Encode rm6 apply service tlv, TlvType = %u, TlvLen = %u, ConsumerFlags = 0x%x, ReceiveQueueID = %u.",
             Raw(TLV_RMI_APPLY_SERVICE), static_cast<unsigned>(sizeof(service)), Raw(service.ConsumerFlags),
             Raw(service.ReceiveQueueID));
}

// Shared by subscribe, unsubscribe and the answer to an update, which differ in nothing but the
// Head they pass in.
Result Rm4Route(const Head& head, const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const size_t size = sizeof(RMI_MSG_HEADER_S) + kRm4TlvsSize;
    if (!Fits(size, out, ctx)) return TNQ_ERR_NO_ROOM;
    AddHeader(head, size, out);
    TNQ_EncRM4InstanceExtHeadTlv(out, ctx);
    TNQ_EncRM4SubscribeRouteTlv(request, out, ctx);
    return TNQ_OK;
}

// Stands outside Rm6Route because the public RM6 functions log the size before they call it.
constexpr size_t kRm6RouteSize = sizeof(RMI_MSG_HEADER_S) + kRm6TlvsSize;

Result Rm6Route(const Head& head, const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const size_t size = kRm6RouteSize;
    if (!Fits(size, out, ctx)) return TNQ_ERR_NO_ROOM;
    AddHeader(head, size, out);
    TNQ_EncRM6InstanceExtHeadTlv(out, ctx);
    TNQ_EncRM6SubscribeRouteTlv(request, out, ctx);
    return TNQ_OK;
}

}  // namespace

// The service TLV and the size are the same for both managers; what marks this message as RM4's is
// the IPv4 family in its extended head.
Result TNQ_EncRM4ApplyServMsg(uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!Fits(kApplyServiceSize, out, ctx)) return TNQ_ERR_NO_ROOM;
    AddHeader({MSG_RMI_APPLY_SERVICE, transNum, false}, kApplyServiceSize, out);
    TNQ_EncRM4InstanceExtHeadTlv(out, ctx);
    TNQ_EncRM4ApplyServTlv(out, ctx);
    return TNQ_OK;
}

Result TNQ_EncRM6ApplyServMsg(uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Logged ahead of the room check, so that the attempt and its number are on record even when
    // the message is then not begun.
    TNQ_INFO(ctx, "Start encoding rm6 apply service msg, BufferLen = %u, MsgLen = %u, MsgSn = %u.",
             static_cast<unsigned>(out.Room()), static_cast<unsigned>(kApplyServiceSize), transNum);
    if (!Fits(kApplyServiceSize, out, ctx)) return TNQ_ERR_NO_ROOM;
    AddHeader({MSG_RMI_APPLY_SERVICE, transNum, false}, kApplyServiceSize, out);
    TNQ_EncRM6InstanceExtHeadTlv(out, ctx);
    TNQ_EncRM6ApplyServTlv(out, ctx);
    return TNQ_OK;
}

Result TNQ_EncRM4SubscribeMsg(uint32_t transNum, const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return Rm4Route({MSG_RMI_SUBSCRIBE, transNum, false}, request, out, ctx);
}

Result TNQ_EncRM6SubscribeMsg(uint32_t transNum, const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start encoding rm6 subscribe msg, BufferLen = %u, MsgLen = %u, MsgSn = %u.",
             static_cast<unsigned>(out.Room()), static_cast<unsigned>(kRm6RouteSize), transNum);
    return Rm6Route({MSG_RMI_SUBSCRIBE, transNum, false}, request, out, ctx);
}

// Carries the same route TLV as the subscribe, full mask included, so the route let go is the one
// that was asked for; the message type alone tells the two apart.
Result TNQ_EncRM4UnsubscribeMsg(uint32_t transNum, const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    return Rm4Route({MSG_RMI_UNSUBSCRIBE, transNum, false}, request, out, ctx);
}

Result TNQ_EncRM6UnsubscribeMsg(uint32_t transNum, const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start encoding rm6 unsubscribe msg, BufferLen = %u, MsgLen = %u, MsgSn = %u.",
             static_cast<unsigned>(out.Room()), static_cast<unsigned>(kRm6RouteSize), transNum);
    return Rm6Route({MSG_RMI_UNSUBSCRIBE, transNum, false}, request, out, ctx);
}

// The number passed in is ignored. An answer has to carry the number of the update it answers,
// which the receiving side stored in request.transNum from the update's uiMsgSn; a fresh number
// would not tell the manager which update is meant.
Result TNQ_EncRM4UpdateRspMsg(uint32_t, const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return Rm4Route({MSG_RMI_UPDATE, request.transNum, true}, request, out, ctx);
}

Result TNQ_EncRM6UpdateRspMsg(uint32_t, const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start encoding rm6 update rsp msg, BufferLen = %u, MsgLen = %u, MsgSn = %u.",
             static_cast<unsigned>(out.Room()), static_cast<unsigned>(kRm6RouteSize), request.transNum);
    return Rm6Route({MSG_RMI_UPDATE, request.transNum, true}, request, out, ctx);
}

// Writes the two TLVs with no message header, so 48 bytes of room are enough here, where Rm4Route
// needs the header's size on top.
Result TNQ_EncRM4SubscribeTlv(const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!Fits(kRm4TlvsSize, out, ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncRM4InstanceExtHeadTlv(out, ctx);
    TNQ_EncRM4SubscribeRouteTlv(request, out, ctx);
    return TNQ_OK;
}

Result TNQ_EncRM6SubscribeTlv(const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start encoding rm6 subscribe tlv, BufferLen = %u, MsgLen = %u.", static_cast<unsigned>(out.Room()),
             static_cast<unsigned>(kRm6TlvsSize));
    if (!Fits(kRm6TlvsSize, out, ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncRM6InstanceExtHeadTlv(out, ctx);
    TNQ_EncRM6SubscribeRouteTlv(request, out, ctx);
    return TNQ_OK;
}
