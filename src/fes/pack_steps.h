// The steps that the FESI packers have in common.
#pragma once

#include "fes/pack.h"

// Whether a message, or joined TLVs, of that size fit. A shortage is kept as a last error of the packer that asks,
// whose `format` takes the size and the room.
#define TNQ_FESI_FITS(pack, size, format, ctx) \
    ((pack).usBufLen >= (size) ||              \
     (TNQ_FESI_ERROR(ctx, ErrorType::Encode, format, static_cast<unsigned>(size), (pack).usBufLen), false))

constexpr bool TNQ_FesiIsUpdate(uint16_t operation) {
    return operation == FESI_OPER_UPDATE || operation == FESI_OPER_SMOOTH;
}

// Runs an object's update or delete packer. Any other operation joins no message, and cannot begin one.
template <auto Update, auto Delete, class Entry>
Result TNQ_PackFesiObjectMsg(const TNQ_FESI_PACK_INFO_S& pack, const Entry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_FesiIsUpdate(pack.usOper)) return Update(pack, entry, out, ctx);
    return pack.usOper == FESI_OPER_DELETE ? Delete(pack, entry, out, ctx) : TNQ_ERR_CANNOT_PACK;
}

template <auto Update, auto Delete, class Entry>
Result TNQ_PackFesiObjectTlv(const TNQ_FESI_PACK_INFO_S& pack, const Entry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_FesiIsUpdate(pack.usOper)) return Update(pack, entry, out, ctx);
    return pack.usOper == FESI_OPER_DELETE ? Delete(pack, entry, out, ctx) : TNQ_OK;
}

// The same for the packers that only log a shortage.
#define TNQ_FESI_FITS_LOGGED(pack, size, format, ctx) \
    ((pack).usBufLen >= (size) || (TNQ_INFO(ctx, format, static_cast<unsigned>(size), (pack).usBufLen), false))

// A message packer takes a create for an update.
inline TNQ_FESI_PACK_INFO_S TNQ_FesiCreateAsUpdate(const TNQ_FESI_PACK_INFO_S& pack) {
    TNQ_FESI_PACK_INFO_S rewritten = pack;
    if (rewritten.usOper == FESI_OPER_CREATE) rewritten.usOper = FESI_OPER_UPDATE;
    return rewritten;
}
