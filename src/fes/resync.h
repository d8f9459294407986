// The stages of a resynchronisation. Each time the channel packs the pass's entry, the present stage fills one
// message from its resume key on. A stage that has reached its end, or has nothing for the pass's table, clears
// its key, names the next stage and gives that one its first key.
#pragma once

#include "fes/encode.h"
#include "tnq/walk.h"

using FesiPass = TNQ_FESI_SMOOTH_USER_DATA_S;

// `out` stands behind the message's header and instance TLV.
using FesiStage = void(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx);

// resync_tunnels.cpp
FesiStage TNQ_PackProcFesiSmoothMsgTnnl, TNQ_PackProcFesiSmoothMsgTnlGrp, TNQ_PackProcFesiSmoothMsgReverseLsp,
    TNQ_PackProcFesiSmoothMsgAssociTnlGrp;

// resync_lsps.cpp
FesiStage TNQ_PackProcFesiSmoothMsgLsp, TNQ_PackProcFesiSmoothMsgSrTeLsp;

// What bounds one message of a stage: its room, and the number of objects that one turn may take.
// Every object that it walks over is counted in the pass, even one that the table does not take.
class FesiStageWalk {
public:
    FesiStageWalk(FesiPass& pass, const TlvWriter& out, uint32_t& fullMessages)
        : pass_(pass), out_(out), fullMessages_(fullMessages) {}

    // True at the tree's end. `visit` says false of an object that must wait for the next message. So that
    // one message cannot take a walk over most of a large tree of objects that its stage passes over, it also
    // ends after so many visits, with or without objects; one without is not sent.
    template <class Tree, class Visit>
    bool Over(const Tree& tree, typename Tree::Key& resumeKey, Visit visit) {
        return TNQ_WalkWhile(tree, resumeKey, [&](auto& object) {
            return objects_ < kMaxObjects && visits_++ < kMaxVisits && (++pass_.walkedObjects, visit(object));
        });
    }

    // Counts an object that needs so much room, or else the message as full.
    bool Admit(size_t size) {
        const bool fits = out_.Room() >= size;
        ++(fits ? objects_ : fullMessages_);
        return fits;
    }

private:
    static constexpr uint32_t kMaxObjects = 500;
    static constexpr uint32_t kMaxVisits = 4096;

    FesiPass& pass_;
    const TlvWriter& out_;
    uint32_t& fullMessages_;
    uint32_t objects_ = 0;
    uint32_t visits_ = 0;
};

// Sets a resume key to the tree's first key, or to zero; says whether there is one.
template <class Tree>
bool TNQ_SeedResumeKey(typename Tree::Key& resumeKey, const Tree& tree) {
    resumeKey = tree.Empty() ? typename Tree::Key{} : Tree::KeyOf(*tree.First());
    return !tree.Empty();
}
