// Boost.Intrusive's AVL algorithms over TreeLink, whose balance lives in the low bits of the parent pointer.
#include "zok/avl.h"

#include <array>
#include <utility>

#include <boost/intrusive/avltree_algorithms.hpp>

namespace {

struct LinkTraits {
    using node = TreeLink;
    using node_ptr = TreeLink*;
    using const_node_ptr = const TreeLink*;
    enum balance : uintptr_t { kLevel, kLeftHeavy, kRightHeavy };
    static constexpr uintptr_t kBalanceBits = 3;

    static node_ptr get_parent(const_node_ptr n) { return KEW_AVL3_Root(*n); }
    static node_ptr get_left(const_node_ptr n) { return n->left; }
    static node_ptr get_right(const_node_ptr n) { return n->right; }
    static balance get_balance(const_node_ptr n) { return static_cast<balance>(n->parentAndBalance & kBalanceBits); }

    static void set_parent(node_ptr n, node_ptr parent) {
        n->parentAndBalance = reinterpret_cast<uintptr_t>(parent) | get_balance(n);
    }
    static void set_left(node_ptr n, node_ptr left) { n->left = left; }
    static void set_right(node_ptr n, node_ptr right) { n->right = right; }
    static void set_balance(node_ptr n, balance b) { n->parentAndBalance = (n->parentAndBalance & ~kBalanceBits) | b; }

    static balance negative() { return kLeftHeavy; }
    static balance zero() { return kLevel; }
    static balance positive() { return kRightHeavy; }
};
static_assert(alignof(TreeLink) > LinkTraits::kBalanceBits);

using Algorithms = boost::intrusive::avltree_algorithms<LinkTraits>;

// The links whose children the last change of a counted tree set, whose counts are taken again after it. A change
// sets the children of a few links at each level that it balances, and an AVL tree of 2^32 elements has fewer
// than 48 levels.
struct Touched {
    std::array<TreeLink*, 256> links;
    uint32_t size;
    bool overflowed;
};
[[gnu::tls_model("initial-exec")]] thread_local Touched touched;

struct CountingTraits : LinkTraits {
    static void set_left(node_ptr n, node_ptr left) {
        n->left = left;
        Touch(n);
    }
    static void set_right(node_ptr n, node_ptr right) {
        n->right = right;
        Touch(n);
    }
    static void Touch(node_ptr n) {
        if (touched.size == touched.links.size()) {
            touched.overflowed = true;
            return;
        }
        touched.links[touched.size++] = n;
    }
};

using CountingAlgorithms = boost::intrusive::avltree_algorithms<CountingTraits>;

CountedTreeLink& Counted(TreeLink* link) { return *static_cast<CountedTreeLink*>(link); }
uint32_t CountOf(const TreeLink* link) { return link ? static_cast<const CountedTreeLink*>(link)->count : 0; }
TreeLink* ParentOf(const TreeLink* link) { return KEW_AVL3_Root(*link); }

void Recount(TreeLink* link) { Counted(link).count = CountOf(link->left) + CountOf(link->right) + 1; }

// Every count, from the leaves up: only if the change set more links than it could.
void RecountAll(TreeLink* link) {
    if (!link) return;
    RecountAll(link->left);
    RecountAll(link->right);
    Recount(link);
}

// Takes the link out of those still to count; whether it was among them.
bool TakeTouched(const TreeLink* link) {
    bool found = false;
    for (uint32_t i = 0; i < touched.size; ++i) {
        if (touched.links[i] != link) continue;
        touched.links[i] = nullptr;
        found = true;
    }
    return found;
}

// A touched link's children that were touched too are counted first. A child that was not keeps the elements that
// it had, but for the one that came or went, which the walk from the change up to the root counted.
void RecountBelow(TreeLink* link) {
    for (TreeLink* child : {link->left, link->right}) {
        if (child && TakeTouched(child)) RecountBelow(child);
    }
    Recount(link);
}

void RecountTouched(TreeLink& header, const TreeLink* gone) {
    if (touched.overflowed) {
        touched.size = 0;
        touched.overflowed = false;
        RecountAll(KEW_AVL3_Root(header));
        return;
    }
    TakeTouched(&header);
    TakeTouched(gone);
    for (uint32_t i = 0; i < touched.size; ++i) {
        if (TreeLink* link = std::exchange(touched.links[i], nullptr)) {
            TakeTouched(link);
            RecountBelow(link);
        }
    }
    touched.size = 0;
}

}  // namespace

void KEW_AVL3_Init(TreeLink& header) { Algorithms::init_header(&header); }

void KEW_AVL3_Link(TreeLink& header, TreeLink& parent, bool asLeft, TreeLink& link) {
    Algorithms::insert_commit_data place;
    place.link_left = asLeft;
    place.node = &parent;
    Algorithms::insert_unique_commit(&header, &link, place);
}

void KEW_AVL3_Unlink(TreeLink& header, TreeLink& link) {
    Algorithms::erase(&header, &link);
    link.parentAndBalance = 0;
    link.left = link.right = nullptr;
}

void KEW_AVL3_LinkCounted(TreeLink& header, TreeLink& parent, bool asLeft, CountedTreeLink& link) {
    for (TreeLink* at = &parent; at != &header; at = ParentOf(at)) ++Counted(at).count;
    link.count = 1;
    touched.size = 0;
    CountingAlgorithms::insert_commit_data place;
    place.link_left = asLeft;
    place.node = &parent;
    CountingAlgorithms::insert_unique_commit(&header, &link, place);
    RecountTouched(header, nullptr);
}

void KEW_AVL3_UnlinkCounted(TreeLink& header, CountedTreeLink& link) {
    // An element with two children gives its place to the next, which leaves the place below it.
    TreeLink* leaves = &link;
    if (link.left && link.right) {
        leaves = link.right;
        while (leaves->left) leaves = leaves->left;
    }
    for (TreeLink* at = ParentOf(leaves); at != &header; at = ParentOf(at)) --Counted(at).count;
    touched.size = 0;
    CountingAlgorithms::erase(&header, &link);
    RecountTouched(header, &link);
    link.parentAndBalance = 0;
    link.left = link.right = nullptr;
    link.count = 0;
}

uint32_t KEW_AVL3_Position(const TreeLink& header, const CountedTreeLink& link) {
    uint32_t position = CountOf(link.left) + 1;
    for (const TreeLink* at = &link;;) {
        const TreeLink* up = ParentOf(at);
        if (up == &header) return position;
        if (up->right == at) position += CountOf(up->left) + 1;
        at = up;
    }
}

TreeLink* KEW_AVL3_AtPosition(const TreeLink& header, uint32_t position) {
    for (TreeLink* at = KEW_AVL3_Root(header); at;) {
        const uint32_t before = CountOf(at->left);
        if (position <= before) {
            at = at->left;
        } else if (position == before + 1) {
            return at;
        } else {
            position -= before + 1;
            at = at->right;
        }
    }
    return nullptr;
}

void KEW_AVL3_Swap(TreeLink& header, TreeLink& other) { Algorithms::swap_tree(&header, &other); }

TreeLink* KEW_AVL3_Next(const TreeLink& link) { return Algorithms::next_node(const_cast<TreeLink*>(&link)); }
TreeLink* KEW_AVL3_Prev(const TreeLink& link) { return Algorithms::prev_node(const_cast<TreeLink*>(&link)); }
