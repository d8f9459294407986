// The label and SID stacks in backups: a fixed part that gives the count, then one sub-TLV for each entry.
// The readers of an SR-TE LSP's stack, a stick label and an SRv6 LSP's stack share how such a TLV is walked.
#pragma once

#include "ha/backup_tlvs.h"

// Why a stack was refused. Each reader words it in its own texts.
enum class StackFault : uint8_t { None, BadLength, BadCount, BadSubTlv };

// Hands each sub-TLV of `entryType` to `store` with its position, and the type of any other to `unknown`;
// either takes a place in the stack. The count and the lengths must agree exactly.
template <class Store, class Unknown>
StackFault TNQ_WalkStackTlv(const Tlv& tlv, size_t fixedSize, size_t count, uint16_t entryType, Store store,
                            Unknown unknown) {
    const size_t length = tlv.value.size();
    if (length < fixedSize) return StackFault::BadLength;
    if (length == fixedSize) return count == 0 ? StackFault::None : StackFault::BadCount;
    if (count == 0) return StackFault::BadLength;
    TlvReader subTlvs = tlv.SubTlvs(fixedSize);
    for (size_t index = 0; index < count; ++index) {
        const std::optional<Tlv> sub = subTlvs.Next();
        if (!sub) {
            // A header of type 0 is bytes that nobody wrote, whatever length it claims.
            const bool unwritten = Holds<TlvHeader>(subTlvs.Rest()) && Load<TlvHeader>(subTlvs.Rest()).usTlvType == 0;
            return unwritten ? StackFault::BadSubTlv : StackFault::BadLength;
        }
        if (sub->type == 0 || sub->value.empty()) return StackFault::BadSubTlv;
        if (sub->type == entryType) {
            store(*sub, index);
        } else {
            unknown(sub->type);
        }
        if (subTlvs.AtEnd()) return index + 1 == count ? StackFault::None : StackFault::BadCount;
    }
    return StackFault::BadLength;
}

// A SID as four words, as the logs show it.
struct SidWords {
    explicit SidWords(const Ipv6Addr& sid) {
        for (size_t i = 0; i < words.size(); ++i) words[i] = Load<be32>(sid, 4 * i);
    }
    std::array<uint32_t, 4> words;
};
