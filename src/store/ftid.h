// An FtId that more than one block on this board holds. The master never gives one FtId twice, but a standby
// may still keep something stale when the master's FtId for a new block comes, and an FtId that another
// board gave may be taken already. The pool lends an FtId once: the block that took it owns it, and when
// the owner goes, another holder takes it over, so that it goes back to the pool with the last of them.
#pragma once

#include "tnq/context.h"

// For a block that owned the FtId and has left its trees.
void TNQ_ReturnFtId(uint32_t ftId, TNQ_LOCAL_S& ctx);
