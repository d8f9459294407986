// The stored cross-connects of static LSPs after a soft reset. Recovery keeps each record as a node by LSP
// key. When the table's query ends, the static LSP manager smooths its LSPs with LSP control, and each
// smoothing request first takes its node's stored indexes: the LSP is rebuilt as the standby would build it
// from a backup, under the indexes it had before, and then smoothed as usual. When the manager's smoothing
// ends, the records of the nodes that no request claimed are deleted.
#include "kot/lsp_xc.h"

#include "frame/key_text.h"
#include "ha/backup_codec.h"
#include "ha/standby.h"
#include "kot/core_records.h"
#include "kot/kot.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/requests.h"
#include "tnq/wire/tnqhai.h"
#include "tnq/wire/tnqi.h"

void TNQ_KOT_FillExtendLspInfoAfterDecode(TNQ_KOT_LSPXC_NODE_S& node, const TNQ_COMMON_LSP_MSG_S& decoded) {
    node.BackupLabelLspXcIndex = decoded.BackupLabelLspXcIndex;
    node.AttributeFlag = decoded.uiAttributeFlag;
    node.FinalEntropyLabelCap = decoded.FinalEntropyLabelCap;
    node.bypassFlag = decoded.bypassFlag;
    node.TnlBwCt0 = decoded.TnlBwCt0;
}

Result TNQ_KOT_DecodeTlvLspInfoValue(Bytes value, TNQ_KOT_LSPXC_NODE_S& node, TNQ_LOCAL_S& ctx) {
    TlvReader reader(value);
    while (const std::optional<Tlv> tlv = reader.Next()) {
        Result result = TNQ_OK;
        switch (tlv->type) {
            case TLV_TNQHAI_EXTEND_LSP_INFO: {
                TNQ_COMMON_LSP_MSG_S decoded{};
                TNQ_SlaveTlvDecodeExtendLspInfo(*tlv, decoded, ctx);
                TNQ_KOT_FillExtendLspInfoAfterDecode(node, decoded);
                break;
            }
            case TLV_TNQ_KOT_LSP_INFO: {
                KotXcIndexes indexes{};
                result = TNQ_COR_KOT_DecodeLspInfo(*tlv, indexes);
                node.uiLspXcIndex = indexes.lspXcIndex;
                node.uiRvsLspXcIndex = indexes.rvsLspXcIndex;
                break;
            }
            case TLV_TNQ_KOT_INSEG_INFO: result = TNQ_COR_KOT_DecodeInSegInfo(*tlv, node.uiInSegIndex); break;
            case TLV_TNQ_KOT_OUTSEG_INFO: {
                KotOutSegImage outSeg{};
                result = TNQ_COR_KOT_DecodeOutSegInfo(*tlv, outSeg);
                node.uiOutSegIndex = outSeg.outSegIndex;
                node.ucBwState = outSeg.bwState;
                break;
            }
            // The node has no ring information of its own to decode into: the stored state is kept as it is.
            case TLV_TNQ_KOT_RING_PROTECT_INFO:
                node.ucBkpLabelState = tlv->As<KotRingProtectInfo>().ucBkpLabelState;
                break;
            default: break;
        }
        if (result != TNQ_OK) return result;
    }
    return reader.AtEnd() ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}
