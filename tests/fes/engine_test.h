// The fixture of the downloads' and the resynchronisation's tests: a store that the test fills by hand, and one
// simulated engine that is in step with it.
#pragma once

#include "fes/channel.h"
#include "fes/download.h"
#include "frame/peers.h"
#include "store/reverse_association.h"
#include "tests/store/lsp_store_test.h"

class EngineTest : public LspStoreTest {
protected:
    EngineTest() {
        fes.partnerState = HA_PARTNER_STATE_AVAILABLE;
        TNQ_CreateFesiMmgrInst(fes, ctx);
        engine.Start();
        Settle();
    }

    TNQ_IN_SEGMENT_CB_S& AddReadyInSeg(TNQ_LSP_CB_S& lsp, uint32_t label) {
        auto& inSeg = AddInSeg(lsp, label, 0x0A000001, label);
        inSeg.LabelState = TNQ_INSEG_STATUS_READY;
        return inSeg;
    }

    TNQ_OUT_SEGMENT_CB_S& AddUpOutSeg(TNQ_LSP_CB_S& lsp, uint32_t ifIndex = 8) {
        auto& outSeg = AddOutSeg(lsp, ifIndex);
        outSeg.SegmentState = TNQ_OUT_SEG_STATUS_UP;
        outSeg.BwState = TNQ_OUT_BW_STATUS_RESERVED;
        return outSeg;
    }

    // An LSP that ends here and is the reverse LSP of a new tunnel.
    TNQ_LSP_CB_S& AddReverseLsp(uint16_t id) {
        auto& lsp = AddLsp(P2pKeyOf(id), NodeRole::Egress);
        lsp.LspState = TNQ_LSP_UP;
        TNQ_AddReverseAssociationNode(lsp.key, AddTunnel(id), ctx);
        return lsp;
    }

    TNQ_FES_INFO_S& fes = *TNQ_CreateFesInfo(engine.id, ctx);
    sim::ForwardingTables& tables = engine.tables;
};
