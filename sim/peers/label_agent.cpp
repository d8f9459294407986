#include "sim/peers/label_agent.h"

#include "tnq/request_fields.h"

namespace sim {
namespace {

constexpr Duration kRepeatAfter = 5s;

// An answer is longer than its request, so a full message of requests needs more than one.
constexpr size_t kAnswersInMessage = 150;

Payload Message(const ZOBAN_MSG_HEAD_S& head, const std::function<void(ZOBAN_MSG_S)>& addRest = nullptr) {
    return Compose([&](TlvWriter& out) {
        ZOBAN_BuildZobanMsgHead(head, {out});
        if (addRest) addRest({out});
    });
}

ZOBAN_MSG_HEAD_S AnswerTo(ZOBAN_MSG_HEAD_S head) {
    head.isAnswer = true;
    head.extHeadCount = 0;
    return head;
}

}  // namespace

std::vector<uint32_t> LabelAgent::Labels() const {
    std::vector<uint32_t> labels;
    for (const auto& [label, grant] : table_) labels.push_back(label);
    return labels;
}

std::map<uint32_t, std::pair<LabelPool, uint8_t>> LabelAgent::Grants() const {
    std::map<uint32_t, std::pair<LabelPool, uint8_t>> grants;
    for (const auto& [label, grant] : table_) grants.emplace(label, std::pair(grant.pool, grant.version));
    return grants;
}

std::map<uint32_t, uint8_t> LabelAgent::TakenBackUnderOlder() const {
    std::map<uint32_t, uint8_t> taken;
    for (const auto& [label, grant] : table_) {
        if (grant.takenFrom != 0) taken.emplace(label, grant.takenFrom);
    }
    return taken;
}

std::optional<LabelAgent::Parsed> LabelAgent::Parse(Bytes message) {
    const auto head = ZOBAN_ParseZobanMsgHead(message);
    if (!head) return std::nullopt;
    Parsed parsed{*head};
    TlvReader position = ZOBAN_AfterHead(message);
    for (uint16_t i = 0; i < head->extHeadCount; ++i) {
        const auto extHead = ZOBAN_ParseExtMsgHead(position);
        if (!extHead) return std::nullopt;
        if (extHead->type == ZOBAN_EXT_SMOOTH_NUMBER) parsed.smoothNumber = extHead->As<be32>();
        if (extHead->type == ZOBAN_EXT_LOCATION) parsed.location = extHead->As<ZOBAN_LOCATION_HEAD_S>().location;
    }
    while (const auto tlv = ZOBAN_ParseMsgTLV(position)) {
        if (const auto body = ZOBAN_ParseResMsgBody(tlv->value)) parsed.bodies.push_back(*body);
    }
    return position.AtEnd() ? std::optional(parsed) : std::nullopt;
}

void LabelAgent::Receive(const Envelope& message) {
    const auto parsed = Parse(message.data);
    if (!parsed) throw std::runtime_error("the label agent was sent a malformed message");
    switch (parsed->head.type) {
        case ENUM_MSG_ZOBANI_APPLY_RESOURCE:
            if (Pool& pool = PoolOf(parsed->PoolId()); pool.rebuilding) return pool.waiting.push_back(message);
            return OnRequest(*parsed);
        case ENUM_MSG_ZOBANI_RELEASE_RESOURCE: return OnRelease(*parsed);
        case ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE:
            withdrawalsAnswered += openWithdrawals_.erase(parsed->head.transNum);
            return;
        case ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN: return OnBegin(*parsed);
        case ENUM_MSG_ZOBANI_BATCH_UPDATE: return OnData(*parsed);
        case ENUM_MSG_ZOBANI_BATCH_UPDATE_END: return OnEnd(*parsed);
        case ENUM_MSG_ZOBANI_VERIFICATION_REQUEST: return OnVerifyAnswer(*parsed);
        default: return;
    }
}

void LabelAgent::Repeat(Payload message, std::function<bool()> stillOpen) {
    if (!stillOpen()) return;
    Send(message);
    After(kRepeatAfter, [=, this] { Repeat(message, stillOpen); });
}

// ---- Grants and frees ----

void LabelAgent::OnRequest(const Parsed& request) {
    const auto answerOne = [&](const ZOBAN_RES_BODY_S& asked, ZOBAN_MSG_S answer) {
        const RequestId id{request.head.transNum, Load<RequestId::second_type>(asked.userData)};
        ZOBAN_RES_BODY_S body{.userData = asked.userData};
        if (request.PoolId() == LabelPool::Static) {
            if (!GrantSpecified(asked.Label(0), id)) body.result = ZOBAN_ALLOC_TAKEN;
            ZOBAN_BuildResMsgBody(ZOBAN_TLV_SPECIFY_ALLOC, body, answer);
            return;
        }
        const auto label = GrantAny(id);
        const be32 word = label ? TNQ_GetExtLabel(*label, table_.at(*label).version) : TNQ_INVALID_LABEL;
        body.result = label ? ZOBAN_ALLOC_OK : ZOBAN_ALLOC_FAILED;
        body.labels = BytesOf(word);
        ZOBAN_BuildResMsgBody(ZOBAN_TLV_ALLOC, body, answer);
    };
    for (std::span left(request.bodies); !left.empty();) {
        const auto batch = left.first(std::min(left.size(), kAnswersInMessage));
        left = left.subspan(batch.size());
        Send(Message(AnswerTo(request.head), [&](ZOBAN_MSG_S answer) {
            for (const ZOBAN_RES_BODY_S& asked : batch) answerOne(asked, answer);
        }));
    }
}

bool LabelAgent::TakeRefusal() {
    if (!refuses && refusals_ == 0) return false;
    if (refusals_ != 0) --refusals_;
    ++refused;
    return true;
}

std::optional<uint32_t> LabelAgent::GrantAny(const RequestId& request) {
    if (const auto repeated = requests_.find(request); repeated != requests_.end()) {
        table_.at(repeated->second).round = PoolOf(LabelPool::Dynamic).round;
        return repeated->second;
    }
    if (TakeRefusal() || table_.size() > kLastLabel - kFirstLabel) return std::nullopt;

    const auto takeNext = [&] {
        return std::exchange(nextLabel_, nextLabel_ == kLastLabel ? kFirstLabel : nextLabel_ + 1);
    };
    std::optional<uint32_t> label = std::exchange(forced_, std::nullopt);
    while (!label) {
        if (const uint32_t next = takeNext(); !Holds(next)) label = next;
    }
    Enter(*label, LabelPool::Dynamic, version_, &request);
    ++grants;
    return label;
}

// A label that was learnt in a smoothing has no known owner, and whoever asks for it is taken to be that.
bool LabelAgent::GrantSpecified(uint32_t label, const RequestId& request) {
    const auto held = table_.find(label);
    if (held == table_.end()) {
        if (TakeRefusal()) return false;
        ++grants;
    } else if (const Grant& grant = held->second;
               grant.pool != LabelPool::Static || (grant.request && (*grant.request)->first.second != request.second)) {
        ++refused;
        return false;
    }
    Enter(label, LabelPool::Static, 0, &request);
    return true;
}

// A pass's listing ends the request that the grant answered: a new master numbers its requests afresh, so a later
// one under the same number is new.
void LabelAgent::Enter(uint32_t label, LabelPool pool, uint8_t version, const RequestId* request) {
    Grant& grant = table_[label];
    if (grant.request) requests_.erase(*grant.request);
    grant = {pool, version, PoolOf(pool).round, std::nullopt};
    if (request) grant.request = requests_.emplace(*request, label).first;
}

LabelAgent::Table::iterator LabelAgent::Erase(Table::iterator grant) {
    if (grant->second.request) requests_.erase(*grant->second.request);
    return table_.erase(grant);
}

void LabelAgent::OnRelease(const Parsed& release) {
    for (const ZOBAN_RES_BODY_S& body : release.bodies) {
        const auto grant = table_.find(TNQ_GetLabelValue(body.Label(0)));
        if (grant == table_.end() || grant->second.pool != release.PoolId()) {
            if (!PoolOf(release.PoolId()).rebuilding) ++strayFrees;
            continue;
        }
        // A label from before a restart may since have been granted to somebody else.
        const uint8_t version = TNQ_GetLabelVer(body.Label(0));
        if (version != grant->second.version) ++wrongVersions;
        if (version != grant->second.version && version != 0) continue;
        ++frees;
        Erase(grant);
    }
}

// Only a label that it has granted can be taken back, and it goes with the version that it was granted under.
void LabelAgent::Withdraw(const std::vector<uint32_t>& labels, LabelPool pool) {
    std::vector<uint32_t> words;
    for (uint32_t label : labels) {
        const auto grant = table_.find(label);
        if (grant != table_.end() && grant->second.pool == pool) {
            words.push_back(TNQ_GetExtLabel(label, grant->second.version));
        }
    }
    if (words.empty()) return;

    const uint32_t transaction = ++lastTransaction_;
    openWithdrawals_.insert(transaction);
    const Payload listed = Compose([&](TlvWriter& out) {
        for (uint32_t word : words) out.Add<be32>(word);
    });
    const ZOBAN_MSG_HEAD_S head{
        .type = ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE, .transNum = transaction, .poolId = Raw(pool)};
    const Payload withdrawal = Message(head, [&](ZOBAN_MSG_S message) {
        if (ZOBAN_BuildResMsgBody(ZOBAN_TLV_WITHDRAW, {.labels = listed}, message) != ZOBAN_OK) {
            throw std::length_error("too many labels for one withdrawal");
        }
    });
    Repeat(withdrawal, [this, transaction] { return openWithdrawals_.contains(transaction); });
}

// ---- Smoothing ----

void LabelAgent::Restart() {
    CancelTimers();
    table_.clear();
    requests_.clear();
    openWithdrawals_.clear();
    openVerification_.reset();
    nextLabel_ = kFirstLabel;
    ++version_;
    for (Pool& pool : pools_) pool = {.rebuilding = true};
    RequestSmoothing();
}

void LabelAgent::RequestSmoothing() {
    RequestSmoothing(LabelPool::Dynamic);
    RequestSmoothing(LabelPool::Static);
}

void LabelAgent::RequestSmoothing(LabelPool poolId) {
    Pool& pool = PoolOf(poolId);
    pool.step = Step::Asked;
    const uint32_t round = ++pool.round;
    Repeat(Message({.type = ENUM_MSG_ZOBANI_SMOOTH_REQUEST, .transNum = ++lastTransaction_, .poolId = Raw(poolId)}),
           [&pool, round] { return pool.step == Step::Asked && pool.round == round; });
}

// The round began with the agent's request. A begin may be one of several on their way, and the pass that
// follows need not know of what was granted between them.
void LabelAgent::OnBegin(const Parsed& begin) {
    Pool& pool = PoolOf(begin.PoolId());
    pool.step = beginResult == ZOBAN_BEGIN_ACCEPTED ? Step::Listing : Step::Idle;
    pool.nextNumber = begin.smoothNumber + 1;
    pool.olderListed.clear();
    Send(Message(AnswerTo(begin.head), [&](ZOBAN_MSG_S answer) {
        ZOBAN_BuildMsgTLV(ZOBAN_TLV_BEGIN_RESULT, BytesOf(be32(beginResult)), answer);
    }));
}

// Whether the message is the next of a pass under way. After a gap the pass is given up for a new one.
bool LabelAgent::TakeNumber(const Parsed& message) {
    Pool& pool = PoolOf(message.PoolId());
    if (pool.step != Step::Listing || message.smoothNumber < pool.nextNumber) return false;
    if (message.smoothNumber == pool.nextNumber++) return true;
    ++gaps;
    RequestSmoothing(message.PoolId());
    return false;
}

// Versions count the agent's restarts, so of two grants of one label the one of the later version is the one
// given last; 0 is a plain label, of no version.
bool LabelAgent::IsOlder(uint8_t version, uint8_t than) const {
    if (version == 0 || than == 0) return false;
    return static_cast<uint8_t>(version_ - version) > static_cast<uint8_t>(version_ - than);
}

// A label listed under a version older than the grant that the agent holds names a grant from before one of
// its restarts, which it has since aged and given again: that changes nothing, nor keeps the grant. Should the
// pass leave the later grant out, though, its holder is gone and the label is the older one's (see OnEnd). A
// plain label names whatever grant is held.
void LabelAgent::OnData(const Parsed& data) {
    if (!TakeNumber(data)) return;
    for (const ZOBAN_RES_BODY_S& body : data.bodies) {
        const uint32_t label = TNQ_GetLabelValue(body.Label(0));
        uint8_t version = TNQ_GetLabelVer(body.Label(0));
        uint8_t takenFrom = 0;
        if (const auto held = table_.find(label); held != table_.end() && held->second.pool == data.PoolId()) {
            if (IsOlder(version, held->second.version)) {
                ++olderListings;
                PoolOf(data.PoolId()).olderListed[label] = version;
                continue;
            }
            if (version == 0) version = held->second.version;
            if (version == held->second.version) takenFrom = held->second.takenFrom;
        }
        Enter(label, data.PoolId(), version);
        table_.at(label).takenFrom = takenFrom;
    }
}

// The pass has listed what the component holds, and what it leaves out is aged. A label that it listed only
// under an older version than the grant held is not left out: the later grant's holder released it, or never
// had it, and the label stays with the one that the pass names, under its version.
void LabelAgent::OnEnd(const Parsed& end) {
    Send(Message(AnswerTo(end.head)));
    if (!TakeNumber(end)) return;

    Pool& pool = PoolOf(end.PoolId());
    for (auto grant = table_.begin(); grant != table_.end();) {
        if (grant->second.pool != end.PoolId() || grant->second.round == pool.round) {
            ++grant;
            continue;
        }
        const uint32_t label = grant->first;
        const uint8_t later = grant->second.version;
        grant = Erase(grant);
        if (const auto older = pool.olderListed.find(label); older != pool.olderListed.end()) {
            Enter(label, end.PoolId(), older->second);
            table_.at(label).takenFrom = later;
        } else {
            ++aged;
        }
    }
    pool.olderListed.clear();
    ++smoothings;
    pool.step = Step::Idle;
    pool.rebuilding = false;
    for (const Envelope& request : std::exchange(pool.waiting, {})) Receive(request);
}

// ---- Verification ----

void LabelAgent::Verify(LabelPool pool, uint32_t perAnswer) {
    verified.clear();
    labelsPerAnswer_ = perAnswer;
    AskToVerify(pool, std::nullopt);
}

void LabelAgent::AskToVerify(LabelPool pool, std::optional<ZOBAN_LOCATION_S> from) {
    const uint32_t transaction = ++lastTransaction_;
    openVerification_ = transaction;
    const ZOBAN_MSG_HEAD_S head{ENUM_MSG_ZOBANI_VERIFICATION_REQUEST, false, from.has_value(), transaction, Raw(pool)};
    const Payload request = Message(head, [&](ZOBAN_MSG_S message) {
        if (from) ZOBAN_BuildExtMsgHead(ZOBAN_EXT_LOCATION, BytesOf(ZOBAN_LOCATION_HEAD_S{.location = *from}), message);
        ZOBAN_BuildMsgTLV(ZOBAN_TLV_VERIFY_COUNT, BytesOf(be32(labelsPerAnswer_)), message);
    });
    Repeat(request, [this, transaction] { return openVerification_ == transaction; });
}

void LabelAgent::OnVerifyAnswer(const Parsed& answer) {
    if (openVerification_ != answer.head.transNum) return;
    for (const ZOBAN_RES_BODY_S& body : answer.bodies) verified.push_back(TNQ_GetLabelValue(body.Label(0)));
    if (answer.location != ZOBAN_LOCATION_END) return AskToVerify(answer.PoolId(), answer.location);
    openVerification_.reset();
    ++verifications;
}

}  // namespace sim
