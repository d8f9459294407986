// The LSP slots of a tunnel, as the tunnel manager's updates fill them.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

// Where a tunnel keeps what it knows about one slot.
struct SlotFields {
    uint32_t TnnlEntry::*xcIndex;
    uint8_t TnnlEntry::*bfdMode;
    uint8_t FrrInUseFlags::*frrInUse;
    SlotRole side;  // a make-before-break slot is on the side of the slot that it is to replace
};

// By SlotIndex.
inline constexpr std::array<SlotFields, TNQ_SLOT_COUNT> kSlotFields = {{
    {&TnnlEntry::PriLspXcIndex, &TnnlEntry::PriLspBfdMode, &FrrInUseFlags::pri, IF_TNQI_LSP_ROLE_PRIMARY},
    {&TnnlEntry::SecLspXcIndex, &TnnlEntry::SecLspBfdMode, &FrrInUseFlags::sec, IF_TNQI_LSP_ROLE_SECONDARY},
    {&TnnlEntry::PriMbbLspXcIndex, &TnnlEntry::PriMbbLspBfdMode, &FrrInUseFlags::priMbb, IF_TNQI_LSP_ROLE_PRIMARY},
    {&TnnlEntry::SecMbbLspXcIndex, &TnnlEntry::SecMbbLspBfdMode, &FrrInUseFlags::secMbb, IF_TNQI_LSP_ROLE_SECONDARY},
}};

// The one TunnelProtState in which the tunnel carries traffic.
inline constexpr uint8_t TNQ_TUNNEL_PROT_STATE_UP = 1;

// An LSP id that names no LSP empties its slot and is noted in `error`.
// Sends again the stack of each LSP of the tunnel that the engines hold, as a new remote label asks.
void TNQ_DownloadStacksOfTunnelLsps(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_UpdateLspInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_TNL_ERR_INFO_S& error,
                       bool reversePathChanged, TNQ_LOCAL_S& ctx);

// An SR-TE tunnel that goes down with its labels remembers which LSPs it had.
void TNQ_RefreshTunnelInfoWhenLabelDown(TNQ_TUNNEL_CB_S& tunnel, const TnnlEntry& old, TNQ_LOCAL_S& ctx);
