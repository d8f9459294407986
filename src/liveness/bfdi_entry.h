// The send entries of the channel to the BFD agent, and the matching of its answers with them.
#pragma once

#include "tnq/channel.h"
#include "tnq/wire/bfdi.h"

namespace bfdi {

enum class EntryKind : uint32_t { Header = 1, P2mpTe = 7 };

inline constexpr uint32_t kOperBatchEnd = MakeOper(9);

}  // namespace bfdi

// How every kind begins.
struct BfdiEntry {
    bfdi::EntryKind uiKind;
};

struct TNQ_BFD_SESSION_ENTRY_S : BfdiEntry {
    uint32_t uiFtId;
};

// Completes the request that the answer belongs to and gives TNQ_OK, or gives TNQ_ERR.
Result TNQ_VerifyBfdiP2mpTeSessionMsg(const bfdi::P2mpTeSessionKey& answer, uint32_t oper, TNQ_LOCAL_S& ctx);
