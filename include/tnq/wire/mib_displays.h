// The rows of the MPLS-LSR MIB's cross-connect, in-segment and out-segment tables and of the MPLS FTN MIB's
// table, as a management agent reads them. Indexes are decimal text; the rest is big-endian.
#pragma once

#include "zok/bytes.h"

namespace mibd {

inline constexpr size_t kIndexText = 12;
inline constexpr size_t kPointerText = 56;

// The field ids of the conditions.
inline constexpr uint8_t kXcIndexField = 1;
inline constexpr uint8_t kInSegmentField = 2;
inline constexpr uint8_t kOutSegmentField = 3;
inline constexpr uint8_t kSegmentIndexField = 1;
inline constexpr uint8_t kFtnIndexField = 1;

// Values of the MIB's enumerations that the rows hold.
inline constexpr uint32_t kOwnerRsvpTe = 6;
inline constexpr uint32_t kTrue = 1;
inline constexpr uint32_t kIpv4 = 1;
inline constexpr uint32_t kStatusUp = 1;
inline constexpr uint32_t kStatusDown = 2;
inline constexpr uint32_t kRedirectLsp = 2;
inline constexpr uint32_t kStorageVolatile = 3;

struct XcRecord {
    char xcIndex[kIndexText];
    char inSegmentIndex[kIndexText];
    be32 outSegmentIndexLength;
    char outSegmentIndex[kIndexText];
    be16 lspId;
    char labelStackIndex[4];
    be32 owner;
    be32 rowStatus;
    be32 adminStatus;
    be32 operStatus;
};
static_assert(sizeof(XcRecord) == 62);

struct InSegmentRecord {
    char index[kIndexText];
    be32 ifIndex;
    be32 label;
    char labelPointer[kPointerText];
    be32 popCount;
    be32 addressFamily;
    char xcIndex[kIndexText];
    be32 owner;
    char trafficParameters[kPointerText];
};
static_assert(sizeof(InSegmentRecord) == 156);

struct OutSegmentRecord {
    char index[kIndexText];
    be32 ifIndex;
    be32 pushTopLabel;
    be32 topLabel;
    char topLabelPointer[kPointerText];
    be32 nextHopAddressType;
    be32 nextHop;
    char xcIndex[kIndexText];
    be32 owner;
    char trafficParameters[kPointerText];
};
static_assert(sizeof(OutSegmentRecord) == 160);

struct FtnRecord {
    be32 index;
    be32 rowStatus;
    char description[56];
    uint8_t mask;
    uint8_t reserved[3];
    be32 addressType;
    uint8_t sourceAddresses[8];
    be32 destinationMin;
    be32 destinationMax;
    uint8_t ports[24];
    be32 actionType;
    char actionPointer[kPointerText];
    be32 storageType;
};
static_assert(sizeof(FtnRecord) == 176);

// The OID of a cross-connect row, which an FTN row's action points at, up to its XC index.
inline constexpr char kXcRowOid[] = "1.3.6.1.2.1.10.166.2.1.10.1.1.";

}  // namespace mibd
