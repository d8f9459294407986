// The key and value buffers in which a writer encodes one record, at its table's maxima and zeroed.
#pragma once

#include "kot/database.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/tlv.h"

// Order of use: construct, check Allocated(), encode through Key() and Value(), check Fits(), then
// Write() or Delete(). The constructor reads ctx.kot, which must not be null.
class RecordBuffers {
public:
    RecordBuffers(KotTable type, bool withValue, TNQ_LOCAL_S& ctx)
        : type_(type),
          ctx_(ctx),
          key_(TNQ_NewArray<uint8_t>(ctx.kot->Table(type).keyMaxLength, MemClass::BackupDb, ctx)),
          value_(withValue && !key_.empty()
                     ? TNQ_NewArray<uint8_t>(ctx.kot->Table(type).valueMaxLength, MemClass::BackupDb, ctx)
                     : std::span<uint8_t>{}) {
        // Both buffers or neither: a missing value frees the key too, so Allocated() need test
        // only the key. The writers keep the spans they were built with, so nothing may be encoded
        // after a failure.
        if (key_.empty() || (withValue && value_.empty())) {
            TNQ_ERROR(ctx, "alloc kot key and value memory failed.");
            Free();
        }
    }
    // A copy would free the same buffers a second time.
    RecordBuffers(const RecordBuffers&) = delete;
    ~RecordBuffers() { Free(); }

    bool Allocated() const { return !key_.empty(); }
    TlvWriter& Key() { return keyWriter_; }
    TlvWriter& Value() { return valueWriter_; }
    bool Fits() const { return !keyWriter_.Overflowed() && !valueWriter_.Overflowed(); }

    // Needs an object built with a value, because both update calls refuse a null value pointer. A
    // rewrite bypasses the backup-record list.
    Result Write(bool rewrite) {
        const auto keyLength = static_cast<uint16_t>(keyWriter_.Length());
        const auto valueLength = static_cast<uint16_t>(valueWriter_.Length());
        return rewrite ? TNQ_BAS_KOT_ReUpdateRec(type_, keyLength, valueLength, key_.data(), value_.data(), ctx_)
                       : TNQ_BAS_KOT_UpdateRec(type_, keyLength, valueLength, key_.data(), value_.data(), ctx_);
    }
    Result Delete() {
        return TNQ_BAS_KOT_DeleteRec(type_, static_cast<uint16_t>(keyWriter_.Length()), key_.data(), ctx_);
    }

private:
    void Free() {
        TNQ_Delete(key_.data());
        TNQ_Delete(value_.data());
        key_ = value_ = {};
    }

    KotTable type_;
    TNQ_LOCAL_S& ctx_;
    std::span<uint8_t> key_;
    std::span<uint8_t> value_;
    // Declared after the spans, since members are initialised in declaration order.
    TlvWriter keyWriter_{key_};
    TlvWriter valueWriter_{value_};
};

// Set at initialisation: the writers then store no object of an IPv6 or SRH key.
inline bool TNQ_COR_KOT_SkipsIpv6Obj(const TNQ_LOCAL_S& ctx) { return ctx.kot && ctx.kot->bKotSkipIpv6Obj != 0; }
