// The parts of the client interface that serve single features.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

// Which side of a static LSP a report to its manager is about.
enum class SlspResource : uint32_t { None = 0, InSegment = 1, OutSegment = 2 };

Result TNQ_RspSlspmLspMsgWithLspCb(const TNQ_LSP_CB_S& lsp, AnswerCode code, SlspResource resource, TNQ_LOCAL_S& ctx);

// Makes `lspKey` that of the direction's working LSP. For any other direction it must name a ring LSP type already.
Result TNQ_RING_DecSubsKeyToRingLspKey(const TNQ_SUBS_RING_KEY_S& key, TNQ_LSP_KEY_S& lspKey);
