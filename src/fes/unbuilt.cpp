// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "fes/feature_download.h"
#include "fes/feature_encode.h"

// feature_download.h: the stages, each of which hands over to the next
void TNQ_PackProcFesiSmoothMsgRingInfo(FesiPass& pass, TlvWriter&, TNQ_LOCAL_S&) { pass.stage = FESI_STAGE_ILM; }

// feature_download.h: the packers
#define NO_PACKER(name, Entry) \
    Result name(const TNQ_FESI_PACK_INFO_S&, const Entry&, TlvWriter&, TNQ_LOCAL_S&) { return TNQ_ERR_CANNOT_PACK; }
NO_PACKER(TNQ_PackFesiMsgRing, FesiRingEntry)
NO_PACKER(TNQ_PackFesiTlvRing, FesiRingEntry)
NO_PACKER(TNQ_PackFesiMsgRingLSP, FesiRingLspEntry)
NO_PACKER(TNQ_PackFesiTlvRingLSP, FesiRingLspEntry)
NO_PACKER(TNQ_PackFesiMsgRingVirtualNode, FesiRingVirtualNodeEntry)
NO_PACKER(TNQ_PackFesiTlvRingVirtualNode, FesiRingVirtualNodeEntry)
NO_PACKER(TNQ_PackFesiMsgRingNextNode, FesiRingNextNodeEntry)
NO_PACKER(TNQ_PackFesiTlvRingNextNode, FesiRingNextNodeEntry)

// feature_download.h
void TNQ_SendFesIlmMsgForBackupLabel(uint32_t, uint32_t, uint32_t, TNQ_LOCAL_S&) {}

void TNQ_DownloadToAllFesForRing(TNQ_SLSPM_RING_ENTRY_S&, uint32_t, TNQ_LOCAL_S&) {}
