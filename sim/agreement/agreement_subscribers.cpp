// What the OAM agents were last told of the LSPs they subscribed to, beside "found" and the in-label: the XC index
// and the downstreams of each answer or update, against what RSVP signalled and what the engines hold.
//
// A downstream is an out-segment of the LSP, by the out-label, out-interface and next hop that RSVP signalled (an
// interface that stands for a tunnel is told without a next hop), with the path's MTU; one bound to a bypass
// carries the merge label and says whether traffic has switched to the bypass, else it says that it has not and
// has no merge label; of an LSP with a detour only the path that carries its traffic is told, the detour while it
// is in use. A bind, a switch and an unbind are told to the LSP's subscribers, as is every out-segment that the LSP
// gains, changes or loses while it stays up, so an answer tells each of those paths and no other. The FRR downstream
// that follows a bound out-segment shows the LSP in the bypass tunnel's primary slot as it is now, as the LSPs that
// a bypass protects are told again when that LSP or the slot changes.
//
// The XC index is the engines' of the LSP's cross-connect, matched as rsvp_cross_connects.h says.
//
// The LSP in a tunnel's primary slot, subscribed to by the tunnel's FtId, is told as it would be by its own key, as
// its slot's subscribers are told whenever the LSP in the slot changes; its XC index is judged in
// agreement_slot_subscribers.cpp, which also says which FtIds are not judged.
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "sim/agreement/rsvp_cross_connects.h"
#include "sim/router/address_text.h"

namespace sim {
namespace {

constexpr uint32_t kNoMergeLabel = TNQ_INVALID_LABEL;
constexpr uint32_t kUnsetStatic = 0xFFFFFFFF;

std::string OutSideText(const TNQ_OUT_SEG_KEY_S& outSeg) {
    return "label " + std::to_string(outSeg.OutLabel) + " by interface " + std::to_string(outSeg.OutIfIndex) + " to " +
           Ipv4Text(outSeg.NextHopAddr);
}

// The same out-side; an interface that stands for a tunnel, or a ring, tells no next hop of its own.
bool SameOutSide(const OamDownstream& told, const TNQ_OUT_SEG_KEY_S& outSeg) {
    if (told.outSeg.OutLabel != outSeg.OutLabel || told.outSeg.OutIfIndex != outSeg.OutIfIndex) return false;
    return told.outIfIsTunnel != 0 || told.outSeg.NextHopAddr == outSeg.NextHopAddr;
}

TNQ_OUT_SEG_KEY_S OutSideOf(const Lsp& lsp) { return {lsp.outLabel, lsp.outIfIndex, lsp.nextHop}; }

class SubscriberJudge {
public:
    SubscriberJudge(Router& router, std::vector<std::string>& findings)
        : findings_(findings), signalled_(router), grouped_(router.tem.EverGrouped()), tunnels_(router.tem.Tunnels()) {
        for (const RsvpClient* rsvp : router.RsvpInstances()) {
            for (const auto& [id, lsp] : rsvp->Lsps()) {
                if (lsp.code != AnswerCode::Success || lsp.key.type != LspKeyType::P2p) continue;
                held_[lsp.key].push_back(&lsp);
                holders_[lsp.key].insert(rsvp);
            }
        }
        for (const auto& [key, tunnel] : tunnels_) {
            if (tunnel.code == AnswerCode::Success && tunnel.staticLspNameId != 0 &&
                (tunnel.type & TNQ_TNNL_TYPE_BIDIRECTIONAL) != 0) {
                namedBiSlsps_[tunnel.ftId] = tunnel.staticLspNameId;
            }
        }
        for (const cfgi::UniSlspRecord& direction : router.config.StoredOf<cfgi::UniSlspRecord>()) {
            biSlspDirections_[direction.lspNameIndex].push_back(direction);
        }
        for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
            if (!engine->IsInService()) continue;
            engines_.push_back(engine);
            crossConnects_.push_back(CrossConnectsOf(*engine));
            auto& statics = staticXcIndexes_.emplace_back();
            for (const fesi::StaticLsp& object : engine->tables.staticLsps.All()) {
                statics.insert({object.uiXcIndex, object.uiRvsXcindex});
            }
            for (const auto& [xcIndex, entries] : crossConnects_.back()) {
                if (const Lsp* lsp = LspOf(entries, signalled_)) xcIndexes_[lsp].insert(xcIndex);
            }
        }
    }

    void Judge(const OamClient& agent) {
        for (const auto& [key, view] : agent.lsps) {
            if (view && view->found) JudgeLsp(agent, key, *view);
        }
        for (const auto& [ftId, view] : agent.byFtId) {
            if (view && view->found) JudgeSlot(agent, ftId, *view);
        }
    }

private:
    void Find(const std::string& line) {
        if (listed_++ < kMostListed) findings_.push_back(line);
    }

    // The paths whose downstreams the component tells: of an LSP with a detour only the one that carries its
    // traffic, the detour while it is in use; none where the judge cannot tell which.
    static std::optional<std::vector<const Lsp*>> ToldPaths(const std::vector<const Lsp*>& paths) {
        std::vector<const Lsp*> outs, mains;
        const Lsp* detour = nullptr;
        for (const Lsp* path : paths) {
            if (!path->HasOut()) continue;
            outs.push_back(path);
            if ((path->detourFlag & TNQ_DETOUR_FLAG_DETOUR) == 0) {
                mains.push_back(path);
            } else if (!detour || (path->detourFlag & TNQ_DETOUR_FLAG_IN_USE) != 0) {
                detour = path;
            }
        }
        if (!detour) return outs;
        if ((detour->detourFlag & TNQ_DETOUR_FLAG_IN_USE) != 0) return std::vector{detour};
        if (mains.size() != 1) return std::nullopt;
        return mains;
    }

    // The FRR downstream of a bypass follows the downstream of the out-segment bound to it, which carries the merge
    // label; it shows the bypass's LSP, whose out-side may be one of this LSP's paths too.
    static bool FollowsBoundOne(const OamLspView& view, const OamDownstream& downstream) {
        if (&downstream == &view.downstreams.front()) return false;
        const OamDownstream& before = *(&downstream - 1);
        return before.ringFlag == 0 && before.outIfIsTunnel == 0 && before.mpLabel != kNoMergeLabel;
    }

    void JudgeLsp(const OamClient& agent, const TNQ_LSP_KEY_S& key, const OamLspView& view) {
        const auto paths = held_.find(key);
        // Another client's cross-connects of the key share the component's LSP: the judge cannot tell its paths.
        if (paths == held_.end() || holders_[key].size() != 1) return;
        const std::string name = agent.name + " was told that LSP " + std::to_string(key.lspId) + " of tunnel " +
                                 std::to_string(key.tunnelId);
        if (paths->second.size() == 1) JudgeXcIndex(name, *paths->second.front(), view);
        JudgePaths(name, paths->second, view);
    }

    // The LSP in a tunnel's primary slot is told as that LSP is, by the XC index that the engines' tunnel row holds
    // (whose agreement with the answer agreement_slot_subscribers.cpp judges): the paths that RSVP signalled of it, or
    // the engines' entries of a static LSP's cross-connect: one with an object at the engines, or, in the slot of a
    // bidirectional tunnel that TEM led into a bidirectional static LSP, one that the LSP's configuration tells, bound
    // or not (TEM's update leads the slot into the LSP that it names, whatever became of the binding). An FtId that TEM
    // ever put in an associated group may name the LSP of another member, the one that the answer names: it is judged
    // where that member's row holds the answer's XC index, as the members' subscribers hear of the LSP in the carrier's
    // slot. An FtId in no group whose answer names another tunnel is left alone, as agreement_slot_subscribers.cpp
    // says.
    void JudgeSlot(const OamClient& agent, uint32_t ftId, const OamLspView& view) {
        const bool grouped = grouped_.contains(ftId);
        if (grouped ? view.tunnelFtId == 0 : view.tunnelFtId != 0 && view.tunnelFtId != ftId) return;
        const uint32_t carrier = grouped ? view.tunnelFtId : ftId;
        for (size_t each = 0; each < engines_.size(); ++each) {
            const fesi::Tunnel* row = engines_[each]->tables.tunnels.Find(carrier);
            if (!row || (row->teFlag1 & fesi::kTeSrTe) != 0 || row->lspXcIndex != view.xcIndex) continue;
            const std::string name =
                agent.name + " was told of the LSP in the primary slot of FtId " + std::to_string(ftId);
            const auto entries = crossConnects_[each].find(view.xcIndex);
            const bool isStatic = staticXcIndexes_[each].contains(view.xcIndex);
            if (entries == crossConnects_[each].end()) return isStatic ? JudgeStaticSlot(name, {}, view) : void();
            if (isStatic) return JudgeStaticSlot(name, entries->second, view);
            const Lsp* lsp = LspOf(entries->second, signalled_);
            // A static LSP whose binding is gone, or leads to another tunnel, has no object at the engines, but the
            // slot that TEM led into it holds it all the same, and is told as a bound one is.
            if (!lsp)
                return IsOfNamedBiSlsp(ftId, entries->second) ? JudgeStaticSlot(name, entries->second, view) : void();
            const auto paths = held_.find(lsp->key);
            if (paths == held_.end() || holders_[lsp->key].size() != 1) return;
            JudgePaths(name, paths->second, view);
            const bool labelHeld = std::ranges::any_of(paths->second, [&](const Lsp* path) {
                return path->HasIn() ? path->inLabel == view.inLabel : view.inLabel == 0;
            });
            if (!labelHeld) Find(name + " has in-label " + std::to_string(view.inLabel));
            return;
        }
    }

    // Whether the entries are those of a direction of the bidirectional static LSP that TEM's tunnel of the FtId
    // names in its primary slot, by what the operator configured: the in-labels of its ILMs, which are the
    // operator's own, or, of a direction that starts here, the out-label, out-interface and next hop of its NHLFEs
    // where no ingress LSP of RSVP has them too. A routed direction names no out-interface.
    bool IsOfNamedBiSlsp(uint32_t ftId, const RsvpCrossConnect& entries) const {
        const auto named = namedBiSlsps_.find(ftId);
        if (named == namedBiSlsps_.end()) return false;
        const auto directions = biSlspDirections_.find(named->second);
        if (directions == biSlspDirections_.end()) return false;
        const auto ofDirection = [&](const auto& matches) { return std::ranges::any_of(directions->second, matches); };
        if (!entries.ilms.empty()) {
            return std::ranges::all_of(entries.ilms, [&](const fesi::Ilm& ilm) {
                return ofDirection([&](const cfgi::UniSlspRecord& side) { return side.inLabel == ilm.inLabel; });
            });
        }
        return !entries.mains.empty() && std::ranges::all_of(entries.mains, [&](const fesi::Nhlfe& nhlfe) {
            if (signalled_.ingressByOutSide.contains({nhlfe.outLabel, nhlfe.outIfIndex, nhlfe.uiNextHop})) return false;
            return ofDirection([&](const cfgi::UniSlspRecord& side) {
                const bool anyInterface = side.outIfIndex == kUnsetStatic;
                return side.outLabel == nhlfe.outLabel && side.nextHop == nhlfe.uiNextHop &&
                       (anyInterface || side.outIfIndex == nhlfe.outIfIndex);
            });
        });
    }

    // A static LSP's downstreams are its out-segments that are up, each of which the engines hold as an NHLFE of
    // its cross-connect with the out-label, out-interface, next hop and MTU told; none is bound to a bypass. Its
    // in-label is that of its cross-connect's ILM, none where it has none.
    void JudgeStaticSlot(const std::string& name, const RsvpCrossConnect& entries, const OamLspView& view) {
        const auto sameOutSide = [](const OamDownstream& told, const fesi::Nhlfe& nhlfe) {
            return SameOutSide(told, {nhlfe.outLabel, nhlfe.outIfIndex, nhlfe.uiNextHop});
        };
        for (const fesi::Nhlfe& nhlfe : entries.mains) {
            const TNQ_OUT_SEG_KEY_S outSide{nhlfe.outLabel, nhlfe.outIfIndex, nhlfe.uiNextHop};
            const auto at = std::ranges::find_if(view.downstreams,
                                                 [&](const OamDownstream& told) { return sameOutSide(told, nhlfe); });
            if (at == view.downstreams.end()) {
                Find(name + " has no downstream that goes out with " + OutSideText(outSide) +
                     ", which the engines forward by (told: " + ToldText(view) + ")");
                continue;
            }
            const std::string where = name + " goes out with " + OutSideText(outSide);
            if (at->mtu != nhlfe.mtu) {
                Find(where + " with MTU " + std::to_string(at->mtu) + ", not " + std::to_string(nhlfe.mtu));
            }
            const bool mergeLabelAstray = at->outIfIsTunnel == 0 && at->mpLabel != kNoMergeLabel;
            if (at->frrFlag != 1 || mergeLabelAstray) {
                Find(where + " with FRR flag " + std::to_string(at->frrFlag) + " and merge label " +
                     std::to_string(at->mpLabel) + " and no bypass");
            }
        }
        for (const OamDownstream& told : view.downstreams) {
            if (std::ranges::none_of(entries.mains,
                                     [&](const fesi::Nhlfe& nhlfe) { return sameOutSide(told, nhlfe); })) {
                Find(name + " goes out with " + OutSideText(told.outSeg) + ", which the engines do not forward by");
            }
        }
        const bool labelHeld =
            entries.ilms.empty()
                ? view.inLabel == 0
                : std::ranges::any_of(entries.ilms, [&](const fesi::Ilm& ilm) { return ilm.inLabel == view.inLabel; });
        if (!labelHeld) Find(name + " has in-label " + std::to_string(view.inLabel));
    }

    void JudgePaths(const std::string& name, const std::vector<const Lsp*>& paths, const OamLspView& view) {
        const auto told = ToldPaths(paths);
        if (!told) return;
        JudgeToldPaths(name, *told, view);
        for (const Lsp* path : *told) {
            const TNQ_OUT_SEG_KEY_S outSide = OutSideOf(*path);
            const auto at = std::ranges::find_if(view.downstreams, [&](const OamDownstream& downstream) {
                return downstream.ringFlag == 0 && !FollowsBoundOne(view, downstream) &&
                       SameOutSide(downstream, outSide);
            });
            if (at == view.downstreams.end()) continue;
            const std::string where = name + " goes out with " + OutSideText(outSide);
            if (at->mtu != path->mtu)
                Find(where + " with MTU " + std::to_string(at->mtu) + ", not " + std::to_string(path->mtu));
            if (!path->bypass) {
                // An interface that stands for a tunnel writes no merge label.
                const bool mergeLabelAstray = at->outIfIsTunnel == 0 && at->mpLabel != kNoMergeLabel;
                if (at->frrFlag != 1 || mergeLabelAstray) {
                    Find(where + " with FRR flag " + std::to_string(at->frrFlag) + " and merge label " +
                         std::to_string(at->mpLabel) + " and no bypass");
                }
                continue;
            }
            const uint8_t mainFlag = path->bypass->inUse ? 0 : 1;
            if (at->frrFlag != mainFlag || at->mpLabel != path->bypass->mergeLabel) {
                Find(where + " with FRR flag " + std::to_string(at->frrFlag) + " and merge label " +
                     std::to_string(at->mpLabel) + ", not " + std::to_string(mainFlag) + " and " +
                     std::to_string(path->bypass->mergeLabel));
            }
            if (at + 1 != view.downstreams.end()) JudgeBypassDownstream(where, *told, *path, mainFlag, *(at + 1));
        }
    }

    // The downstream right after a bound one that stands for none of the LSP's paths is its bypass's: it says
    // whether traffic has switched to the bypass, the other way round from the bound one, with no merge label and
    // no flag of a ring or of a tunnel, and goes out as the bypass tunnel's LSP does. The bypass's own paths are
    // judged where the judge can tell the one told: its LSP's alone.
    void JudgeBypassDownstream(const std::string& where, const std::vector<const Lsp*>& told, const Lsp& path,
                               uint8_t mainFlag, const OamDownstream& next) {
        if (std::ranges::any_of(told, [&](const Lsp* own) { return SameOutSide(next, OutSideOf(*own)); })) return;
        const uint8_t bypassFlag = 1 - mainFlag;
        if (next.frrFlag != bypassFlag || next.mpLabel != kNoMergeLabel || next.ringFlag != 0 ||
            next.outIfIsTunnel != 0) {
            Find(where + " and then by its bypass with FRR flag " + std::to_string(next.frrFlag) + ", merge label " +
                 std::to_string(next.mpLabel) + ", ring flag " + std::to_string(next.ringFlag) + " and tunnel flag " +
                 std::to_string(next.outIfIsTunnel) + ", not " + std::to_string(bypassFlag) + ", " +
                 std::to_string(kNoMergeLabel) + ", 0 and 0");
        }
        const Lsp* bypass = BypassLspOf(path);
        if (!bypass) return;
        const TNQ_OUT_SEG_KEY_S outSide = OutSideOf(*bypass);
        if (!SameOutSide(next, outSide) || next.mtu != bypass->mtu) {
            Find(where + " and then by its bypass with " + OutSideText(next.outSeg) + " and MTU " +
                 std::to_string(next.mtu) + ", not " + OutSideText(outSide) + " and MTU " +
                 std::to_string(bypass->mtu));
        }
    }

    // The path of the LSP in the primary slot of the bypass tunnel of a bound path, where it has one alone.
    const Lsp* BypassLspOf(const Lsp& path) const {
        const auto tunnel = tunnels_.find(path.bypass->tunnel);
        if (tunnel == tunnels_.end() || engines_.empty()) return nullptr;
        const fesi::Tunnel* row = engines_.front()->tables.tunnels.Find(tunnel->second.ftId);
        if (!row) return nullptr;
        const auto entries = crossConnects_.front().find(row->lspXcIndex);
        if (entries == crossConnects_.front().end()) return nullptr;
        const Lsp* lsp = LspOf(entries->second, signalled_);
        if (!lsp) return nullptr;
        const auto paths = held_.find(lsp->key);
        if (paths == held_.end() || holders_.at(lsp->key).size() != 1) return nullptr;
        const Lsp* only = nullptr;
        for (const Lsp* each : paths->second) {
            if (!each->HasOut()) continue;
            if (only) return nullptr;
            only = each;
        }
        return only;
    }

    static std::string ToldText(const OamLspView& view) {
        if (view.downstreams.empty()) return "none";
        std::string text;
        for (const OamDownstream& downstream : view.downstreams) {
            text += (text.empty() ? "" : "; ") + OutSideText(downstream.outSeg);
        }
        return text;
    }

    // Each path that carries the LSP's traffic is told, and nothing else is: a path that RSVP has moved away from or
    // given up, or a detour that has gone out of use, is no downstream of the LSP. The one right after a bound
    // downstream may be the FRR downstream of its bypass or the LSP's next own one (there is none of the bypass when
    // its LSP has no out-segment), so it may stand for a path but is not named as one too many.
    void JudgeToldPaths(const std::string& name, const std::vector<const Lsp*>& told, const OamLspView& view) {
        for (const Lsp* path : told) {
            const TNQ_OUT_SEG_KEY_S outSide = OutSideOf(*path);
            if (std::ranges::none_of(view.downstreams, [&](const OamDownstream& downstream) {
                    return downstream.ringFlag == 0 && SameOutSide(downstream, outSide);
                })) {
                Find(name + " has no downstream that goes out with " + OutSideText(outSide) +
                     " (told: " + ToldText(view) + ")");
            }
        }
        for (const OamDownstream& downstream : view.downstreams) {
            if (downstream.ringFlag != 0 || FollowsBoundOne(view, downstream)) continue;
            if (std::ranges::none_of(told,
                                     [&](const Lsp* path) { return SameOutSide(downstream, OutSideOf(*path)); })) {
                Find(name + " goes out with " + OutSideText(downstream.outSeg) + ", which carries none of its traffic");
            }
        }
    }

    // The engines' cross-connect of the LSP, where the judge can tell it.
    void JudgeXcIndex(const std::string& name, const Lsp& lsp, const OamLspView& view) {
        const auto xcIndexes = xcIndexes_.find(&lsp);
        if (xcIndexes == xcIndexes_.end() || xcIndexes->second.contains(view.xcIndex)) return;
        Find(name + " has XC index " + std::to_string(view.xcIndex) + ", not " +
             std::to_string(*xcIndexes->second.begin()));
    }

    std::vector<std::string>& findings_;
    const SignalledLsps signalled_;
    const std::set<uint32_t>& grouped_;
    const TemClient::TunnelMap& tunnels_;
    std::map<TNQ_LSP_KEY_S, std::vector<const Lsp*>, OamClient::ByKey> held_;
    std::map<TNQ_LSP_KEY_S, std::set<const RsvpClient*>, OamClient::ByKey> holders_;
    std::vector<const ForwardingEngine*> engines_;
    std::vector<std::map<uint32_t, RsvpCrossConnect>> crossConnects_;
    std::vector<std::set<uint32_t>> staticXcIndexes_;  // of the static LSPs' objects
    std::map<uint32_t, uint32_t> namedBiSlsps_;        // the bidirectional static LSP in the primary slot, by FtId
    std::map<uint32_t, std::vector<cfgi::UniSlspRecord>> biSlspDirections_;  // as configured, by LSP name id
    std::map<const Lsp*, std::set<uint32_t>> xcIndexes_;
    size_t listed_ = 0;
};

}  // namespace

void ExamineSubscriberAnswers(Router& router, std::vector<std::string>& findings) {
    SubscriberJudge judge(router, findings);
    for (const OamClient* agent : {&router.sla, &router.gfd}) judge.Judge(*agent);
}

}  // namespace sim
