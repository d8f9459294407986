// Boost.Intrusive's AVL algorithms over TreeLink, whose balance lives in the low bits of the parent pointer.
#include "zok/avl.h"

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

void KEW_AVL3_Swap(TreeLink& header, TreeLink& other) { Algorithms::swap_tree(&header, &other); }

TreeLink* KEW_AVL3_Next(const TreeLink& link) { return Algorithms::next_node(const_cast<TreeLink*>(&link)); }
TreeLink* KEW_AVL3_Prev(const TreeLink& link) { return Algorithms::prev_node(const_cast<TreeLink*>(&link)); }
