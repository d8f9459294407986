// The tables of message names. They are written as lists of numbered names and indexed at compile time.
#include "config/msg_names.h"

#include <array>

namespace {

constexpr const char* kNoName = "-";

class NameTable {
public:
    struct Row {
        uint32_t msgType;
        const char* name;
    };

    constexpr NameTable(std::initializer_list<Row> rows) {
        names_.fill(kNoName);
        for (const Row& row : rows) names_[row.msgType] = row.name;
    }

    const char* operator[](uint32_t msgType) const { return msgType < names_.size() ? names_[msgType] : kNoName; }

private:
    static constexpr size_t kHighestType = 44;

    std::array<const char*, kHighestType + 1> names_{};
};

constexpr NameTable kTnqiNames = {
    {1, "MSG_TNQI_HEADER"},
    {2, "MSG_TNQI_REGISTER"},
    {3, "MSG_TNQI_RESERVE_LSP_XC"},
    {4, "MSG_TNQI_CONNECT_LSP_XC"},
    {5, "MSG_TNQI_RELEASE_LSP_XC"},
    {6, "MSG_TNQI_FRR_LSP_XC"},
    {7, "MSG_TNQI_PREEMPT_LSP_XC"},
    {8, "MSG_TNQI_ADD"},
    {9, "MSG_TNQI_UPDATE"},
    {10, "MSG_TNQI_DELETE"},
    {11, "MSG_TNQI_SMOOTH_REQUEST"},
    {12, "MSG_TNQI_VERIFICATION_REQUEST"},
    {13, "MSG_TNQI_BATCH_UPDATE_BEGIN"},
    {14, "MSG_TNQI_BATCH_UPDATE_END"},
    {15, "MSG_TNQI_BATCH_UPDATE"},
    {16, "MSG_TNQI_SUBSRIBE"},
    {17, "MSG_TNQI_UNSUBSCRIBE"},
    {18, "MSG_TNQI_QUERY"},
    {19, "MSG_TNQI_NOTIFY_EVENT"},
    {20, "MSG_TNQI_NULL"},
};

constexpr NameTable kTebwiNames = {
    {1, "MSG_TEBWI_REGISTER"},           {2, "MSG_TEBWI_RESERVE_BANDWIDTH"},
    {3, "MSG_TEBWI_CHECK_BANDWIDTH"},    {4, "MSG_TEBWI_RELEASE_BANDWIDTH"},
    {5, "MSG_TEBWI_PREEMTP_LSP_IND"},    {6, "MSG_TEBWI_BATCH_UPDATE_REQUEST"},
    {7, "MSG_TEBWI_BATCH_UPDATE_BEGIN"}, {8, "MSG_TEBWI_BATCH_UPDATE"},
    {9, "MSG_TEBWI_BATCH_UPDATE_END"},   {10, "MSG_TEBWI_NULL"},
    {11, "MSG_TEBWI_NOTIFY_EVENT"},      {12, "MSG_TEBWI_VERIFICATION_REQUEST"},
    {13, "MSG_TEBWI_UPDATE_BANDWIDTH"},
};

constexpr NameTable kZobaniNames = {
    {0, "ENUM_MSG_ZOBANI_APPLY_RESOURCE"},     {1, "ENUM_MSG_ZOBANI_RELEASE_RESOURCE"},
    {2, "ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE"},  {3, "ENUM_MSG_ZOBANI_SMOOTH_REQUEST"},
    {4, "ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN"}, {5, "ENUM_MSG_ZOBANI_BATCH_UPDATE"},
    {6, "ENUM_MSG_ZOBANI_BATCH_UPDATE_END"},   {7, "ENUM_MSG_ZOBANI_VERIFICATION_REQUEST"},
    {8, "ENUM_MSG_ZOBANI_NOTIFY_STATE"},
};

constexpr NameTable kFesiNames = {
    {1, "MSG_FESI_SUBSCRIBE_TABLE_STATE"},
    {2, "MSG_FESI_SUBSCRIBE_TABLE"},
    {3, "MSG_FESI_UNSUBSCRIBE_TABLE"},
    {4, "MSG_FESI_UPDATE_TABLE_STATE"},
    {5, "MSG_FESI_BATCH_UPDATE_TABLE_STATE"},
    {6, "MSG_FESI_UPDATE_TABLE"},
    {7, "MSG_FESI_BATCH_UPDATE_TABLE"},
    {11, "MSG_FESI_SMOOTH_TABLE_STATE_REQUEST"},
    {12, "MSG_FESI_BATCH_UPDATE_TABLE_STATE_BEGIN"},
    {13, "MSG_FESI_BATCH_UPDATE_TABLE_STATE_END"},
    {14, "MSG_FESI_VERIFICATION_REQUEST"},
    {17, "MSG_FESI_SMOOTH_REQUEST"},
    {18, "MSG_FESI_BATCH_UPDATE_BEGIN"},
    {19, "MSG_FESI_BATCH_UPDATE_END"},
    {22, "MSG_FESI_NOTIFY_SEQUENCE_ERROR"},
    {35, "MSG_FESI_SERVICE_STATE_NOTIFY_ERROR"},
    {43, "MSG_FESI_TABLE_QUICK_DEL"},
    {44, "MSG_FESI_QUICK_DEL_END"},
};

constexpr NameTable kTnlmiNames = {
    {1, "MSG_TNLMI_ADD_PRODUCER"},
    {2, "MSG_TNLMI_DELETE_PRODUCER"},
    {3, "MSG_TNLMI_COLLECT_PRODUCER"},
    {4, "MSG_TNLMI_BATCH_ADD_PRODUCER_BEGIN"},
    {5, "MSG_TNLMI_BATCH_ADD_PRODUCER"},
    {6, "MSG_TNLMI_BATCH_ADD_PRODUCER_END"},
    {7, "MSG_TNLMI_UPDATE"},
    {8, "MSG_TNLMI_SMOOTH_REQUEST"},
    {9, "MSG_TNLMI_BATCH_UPDATE_BEGIN"},
    {10, "MSG_TNLMI_BATCH_UPDATE"},
    {11, "MSG_TNLMI_BATCH_UPDATE_END"},
    {22, "MSG_TNLMI_NOTIFY_EVENT"},
    {23, "MSG_TNLMI_VERIFICATION_REQUEST"},
};

constexpr NameTable kBfdiNames = {
    {1, "MSG_BFDI_TYPE_COLLECT"},
    {2, "MSG_BFDI_TYPE_ADD"},
    {3, "MSG_BFDI_TYPE_DELETE"},
    {4, "MSG_BFDI_TYPE_NOTIFY"},
    {5, "MSG_BFDI_TYPE_SMOOTH_REQUEST"},
    {6, "MSG_BFDI_TYPE_VERIFICATION_REQUEST"},
    {7, "MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN"},
    {8, "MSG_BFDI_TYPE_BATCH_UPDATE"},
    {9, "MSG_BFDI_TYPE_BATCH_UPDATE_END"},
};

constexpr NameTable kGfdiNames = {
    {1, "MSG_GFDI_TYPE_REGISTER"},
    {2, "MSG_GFDI_TYPE_SUBSCRIBE"},
    {3, "MSG_GFDI_TYPE_UNSUBSCRIBE"},
    {4, "MSG_GFDI_TYPE_NOTIFY"},
};

constexpr NameTable kTnqHaiNames = {
    {1, "MSG_TNQHAI_REAL_UPDATE"},        {2, "MSG_TNQHAI_BATCH_UPDATE"},     {3, "MSG_TNQHAI_REAL_UPDATE_SYNC"},
    {4, "MSG_TNQHAI_BATCH_UPDATE_START"}, {5, "MSG_TNQHAI_BATCH_UPDATE_END"}, {6, "MSG_TNQHAI_NULL"},
    {7, "MSG_TNQHAI_NOTIFY_EVENT"},       {9, "MSG_TNQHAI_BATCH_PROC_START"}, {10, "MSG_TNQHAI_BATCH_PROC_END"},
};

}  // namespace

const char* TNQ_OrgTnqiMsgTypeToRecord(uint32_t msgType) { return kTnqiNames[msgType]; }
const char* TNQ_OrgTebwiMsgTypeToRecord(uint32_t msgType) { return kTebwiNames[msgType]; }
const char* TNQ_OrgZobaniMsgTypeToRecord(uint32_t msgType) { return kZobaniNames[msgType]; }
const char* TNQ_OrgFesiMsgTypeToRecord(uint32_t msgType) { return kFesiNames[msgType]; }
const char* TNQ_OrgTnlmiMsgTypeToRecord(uint32_t msgType) { return kTnlmiNames[msgType]; }
const char* TNQ_OrgBfdiMsgTypeToRecord(uint32_t msgType) { return kBfdiNames[msgType]; }
const char* TNQ_OrgGfdiMsgTypeToRecord(uint32_t msgType) { return kGfdiNames[msgType]; }
const char* TNQ_OrgTnqHaiMsgTypeToRecord(uint32_t msgType) { return kTnqHaiNames[msgType]; }

const char* TNQ_OrgMsgTypeToRecord(Interface interface, uint32_t msgType) {
    switch (interface) {
        case Interface::Tnlmi: return TNQ_OrgTnlmiMsgTypeToRecord(msgType);
        case Interface::Tnqi: return TNQ_OrgTnqiMsgTypeToRecord(msgType);
        case Interface::Zobani: return TNQ_OrgZobaniMsgTypeToRecord(msgType);
        case Interface::Gfdi: return TNQ_OrgGfdiMsgTypeToRecord(msgType);
        case Interface::Bfdi: return TNQ_OrgBfdiMsgTypeToRecord(msgType);
        case Interface::Fesi: return TNQ_OrgFesiMsgTypeToRecord(msgType);
        case Interface::Tebwi: return TNQ_OrgTebwiMsgTypeToRecord(msgType);
        case Interface::Tnqhai: return TNQ_OrgTnqHaiMsgTypeToRecord(msgType);
        default: return kNoName;
    }
}
