// Intrusive AVL trees. An element carries one TreeLink for each tree that it can be in, and a tree's
// type states its link, key and comparator once:
//
//     using LspsByKey = Tree<&Lsp::byKey, &Lsp::key, CompareLspKey>;
//
// The key is a data member or a function of the element. The balancing is Boost.Intrusive's and is
// compiled once, in the library, so a hundred tree types cost the compiler next to nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>

#include <boost/intrusive/parent_from_member.hpp>

// Copying an element does not copy its place in a tree.
struct TreeLink {
    TreeLink() = default;
    TreeLink(const TreeLink&) {}
    TreeLink& operator=(const TreeLink&) { return *this; }

    bool IsLinked() const { return parentAndBalance != 0; }

    uintptr_t parentAndBalance = 0;
    TreeLink* left = nullptr;
    TreeLink* right = nullptr;
};

// A link whose tree also keeps in each element the count of the elements below it and itself, so that the tree
// tells an element's position in its order, and finds the element at a position, in one pass from the root. A
// tree whose link is of this type keeps the counts as it links and unlinks; it costs a write to each element
// above the one that changes, and a count taken again of those that the balancing moves.
struct CountedTreeLink : TreeLink {
    CountedTreeLink() = default;
    CountedTreeLink(const CountedTreeLink&) : TreeLink() {}
    CountedTreeLink& operator=(const CountedTreeLink&) { return *this; }

    uint32_t count = 0;
};

// The untyped half. A tree's header has the root as its parent, and the first and last as its children.
void KEW_AVL3_Init(TreeLink& header);
void KEW_AVL3_Link(TreeLink& header, TreeLink& parent, bool asLeft, TreeLink& link);
void KEW_AVL3_Unlink(TreeLink& header, TreeLink& link);
// Exchanges the elements of two trees.
void KEW_AVL3_Swap(TreeLink& header, TreeLink& other);
void KEW_AVL3_LinkCounted(TreeLink& header, TreeLink& parent, bool asLeft, CountedTreeLink& link);
void KEW_AVL3_UnlinkCounted(TreeLink& header, CountedTreeLink& link);
// From 1 at the first element.
uint32_t KEW_AVL3_Position(const TreeLink& header, const CountedTreeLink& link);
// Null past the last, and at 0.
TreeLink* KEW_AVL3_AtPosition(const TreeLink& header, uint32_t position);
TreeLink* KEW_AVL3_Next(const TreeLink& link);
TreeLink* KEW_AVL3_Prev(const TreeLink& link);
inline TreeLink* KEW_AVL3_Root(const TreeLink& header) {
    return reinterpret_cast<TreeLink*>(header.parentAndBalance & ~uintptr_t{3});
}

// Asks for the first few cache lines of a block that is about to be read.
template <class T>
void PrefetchBlock(const T& block) {
    constexpr size_t kLine = 64;
    const auto* bytes = reinterpret_cast<const char*>(&block);
    for (size_t at = 0; at < sizeof(T) && at < 4 * kLine; at += kLine) __builtin_prefetch(bytes + at);
}

// An element type may name other blocks that a walk's body usually reads with it, by a function found beside
// the type: `void PrefetchBeside(const Element&)`. A walk calls it a step before it visits the element.
template <class Element>
void PrefetchBesideIfAny(const Element& element) {
    if constexpr (requires { PrefetchBeside(element); }) PrefetchBeside(element);
}

// -1, 0 or 1, as every comparator answers.
template <class T>
constexpr int CompareValues(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

template <class Owner, class Member>
Owner OwnerOfMember(Member Owner::*);

template <auto Link, auto KeyMember, auto Compare = nullptr>
class Tree {
public:
    using Element = decltype(OwnerOfMember(Link));

    static decltype(auto) KeyOf(const Element& element) {
        if constexpr (std::is_member_object_pointer_v<decltype(KeyMember)>) {
            return (element.*KeyMember);
        } else {
            return KeyMember(element);
        }
    }

    using Key = std::remove_cvref_t<decltype(KeyOf(std::declval<const Element&>()))>;
    using LinkType = std::remove_cvref_t<decltype(std::declval<Element&>().*Link)>;
    static constexpr bool kCounted = std::is_same_v<LinkType, CountedTreeLink>;

    Tree() { KEW_AVL3_Init(header_); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    bool Empty() const { return size_ == 0; }
    uint32_t Size() const { return size_; }
    // How many elements have left the tree. With the size it tells whether the tree changed at all since both
    // were read: an insertion changes the size, an erasure this count.
    uint32_t Erasures() const { return erasures_; }

    // Links the element and gives null, or leaves it out and gives the element that holds its key.
    [[nodiscard]] Element* InsertOrFind(Element& element) {
        const Key& key = KeyOf(element);
        TreeLink* parent = &header_;
        int order = -1;
        for (TreeLink* at = KEW_AVL3_Root(header_); at; at = order < 0 ? at->left : at->right) {
            order = Order(key, at);
            if (order == 0) return ElementOf(at);
            parent = at;
        }
        LinkBelow(*parent, order < 0, element);
        return nullptr;
    }

    // Whether the key was free and the element is now linked.
    bool Insert(Element& element) { return InsertOrFind(element) == nullptr; }

    // Where an element of a key that the tree lacks would be linked, as long as the tree is not changed.
    struct Place {
        TreeLink* parent = nullptr;
        bool asLeft = true;
        uint32_t size = 0;
        uint32_t erasures = 0;
    };

    // Finds the element of `key`, or else tells where it would go.
    Element* FindOrPlace(const Key& key, Place& place) const {
        place = {const_cast<TreeLink*>(&header_), true, size_, erasures_};
        for (TreeLink* at = KEW_AVL3_Root(header_); at;) {
            const int order = Order(key, at);
            if (order == 0) return ElementOf(at);
            place.parent = at;
            place.asLeft = order < 0;
            at = order < 0 ? at->left : at->right;
        }
        return nullptr;
    }

    // Links an element of the key that `place` was found for, if the tree is still as it was then.
    bool LinkAt(Element& element, const Place& place) {
        if (place.size != size_ || place.erasures != erasures_) return false;
        LinkBelow(*place.parent, place.asLeft, element);
        return true;
    }

    // Does nothing to an element that is not linked.
    void Erase(Element& element) {
        if (!(element.*Link).IsLinked()) return;
        if constexpr (kCounted) {
            KEW_AVL3_UnlinkCounted(header_, element.*Link);
        } else {
            KEW_AVL3_Unlink(header_, element.*Link);
        }
        --size_;
        ++erasures_;
    }

    // Exchanges all elements with `other` at once; walks of either start again at their cursors.
    void Swap(Tree& other) {
        KEW_AVL3_Swap(header_, other.header_);
        std::swap(size_, other.size_);
        ++erasures_;
        ++other.erasures_;
    }

    // Unlinks and gives the first element: `while (auto* e = tree.PopFirst()) Free(e);`
    Element* PopFirst() {
        Element* first = First();
        if (first) Erase(*first);
        return first;
    }

    Element* Find(const Key& key) const {
        for (TreeLink* at = KEW_AVL3_Root(header_); at;) {
            const int order = Order(key, at);
            if (order == 0) return ElementOf(at);
            at = order < 0 ? at->left : at->right;
        }
        return nullptr;
    }

    Element* FindOrNext(const Key& key) const { return Bound(key, true); }
    Element* FindNext(const Key& key) const { return Bound(key, false); }

    Element* First() const { return ElementOrNull(header_.left); }
    Element* Last() const { return ElementOrNull(header_.right); }
    Element* Next(const Element& element) const { return ElementOrNull(KEW_AVL3_Next(element.*Link)); }
    Element* Prev(const Element& element) const {
        return &(element.*Link) == header_.left ? nullptr : ElementOf(KEW_AVL3_Prev(element.*Link));
    }

    // Of a counted tree: how many elements lie at or before this linked one, and the element with that many.
    uint32_t PositionOf(const Element& element) const requires kCounted {
        return KEW_AVL3_Position(header_, element.*Link);
    }
    Element* AtPosition(uint32_t position) const requires kCounted {
        TreeLink* link = KEW_AVL3_AtPosition(header_, position);
        return link ? ElementOf(link) : nullptr;
    }

    // The body of a range-for may erase and free any elements, the current one included: the walk then
    // goes on from the current key. Only the tree itself must outlive the loop.
    class Walk {
    public:
        Walk(const Tree& tree, Element* start) : tree_(tree) { Enter(start); }

        Walk begin() const { return *this; }
        std::default_sentinel_t end() const { return {}; }

        Element& operator*() const { return *at_; }
        bool operator==(std::default_sentinel_t) const { return at_ == nullptr; }
        void operator++() {
            if (erasures_ != tree_.erasures_) return Enter(tree_.FindNext(key_));
            if (size_ != tree_.size_) return Enter(tree_.Next(*at_));
            if (count_ == 0) Seek(true);
            at_ = Pop();
            if (!at_) return;
            key_ = KeyOf(*at_);
            if (count_ != 0) PrefetchBesideIfAny(*found_[first_]);
            Seek(false);
        }

    private:
        static constexpr uint32_t kAhead = 4;

        // The next few elements are found, and their blocks asked for, before the body works on this one, so
        // that in a tree larger than the caches the waits for memory overlap. Going down to the next element
        // is a chain of links, each a wait when the tree is large, so each step goes down at most one link
        // that was not asked for a step before; going up reaches links read a short while ago. An element
        // linked meanwhile may come next, so then the next are found again.
        void Enter(Element* element) {
            at_ = element;
            erasures_ = tree_.erasures_;
            size_ = tree_.size_;
            last_ = element;
            down_ = nullptr;
            first_ = count_ = 0;
            if (!element) return;
            key_ = KeyOf(*element);
            Seek(false);
        }

        // Finds elements after the last one found until there are enough, or, unless `wait`, until a link
        // has to be asked for; with `wait`, until it has found one.
        void Seek(bool wait) {
            while (last_ && count_ < kAhead) {
                TreeLink* found;
                if (down_) {
                    // The walk comes back to this link's right child after its left ones; it is asked for now.
                    if (down_->right) __builtin_prefetch(down_->right);
                    if (TreeLink* left = down_->left) {
                        Ask(left);
                        if (!wait) return;
                        continue;
                    }
                    found = std::exchange(down_, nullptr);
                } else if (TreeLink* right = (last_->*Link).right) {
                    Ask(right);
                    if (!wait) return;
                    continue;
                } else {
                    found = KEW_AVL3_Next(last_->*Link);
                }
                last_ = tree_.ElementOrNull(found);
                if (!last_) return;
                Prefetch(*last_);
                found_[(first_ + count_++) % kAhead] = last_;
                if (wait) return;
            }
        }

        void Ask(TreeLink* link) {
            __builtin_prefetch(link);
            down_ = link;
        }

        Element* Pop() {
            if (count_ == 0) return nullptr;
            Element* element = found_[first_];
            first_ = (first_ + 1) % kAhead;
            --count_;
            return element;
        }

        const Tree& tree_;
        Element* at_;
        Element* last_ = nullptr;   // found last; the next are sought after it
        TreeLink* down_ = nullptr;  // on the way down to the element after `last_`, asked for
        std::array<Element*, kAhead> found_{};
        uint32_t first_ = 0;
        uint32_t count_ = 0;
        uint32_t erasures_;
        uint32_t size_;
        Key key_{};
    };

    Walk begin() const { return {*this, First()}; }
    std::default_sentinel_t end() const { return {}; }

    // The elements from `key` on, for a range-for.
    Walk From(const Key& key) const { return {*this, FindOrNext(key)}; }

    // Stands for an element across a call that may free it. It is sought again, by its key, only if
    // anything has left the tree since.
    class Tracked {
    public:
        Tracked(const Tree& tree, Element& element)
            : tree_(tree), element_(&element), erasures_(tree.erasures_), key_(KeyOf(element)) {}

        Element* Get() const { return erasures_ == tree_.erasures_ ? element_ : tree_.Find(key_); }

    private:
        const Tree& tree_;
        Element* element_;
        uint32_t erasures_;
        Key key_;
    };

    Tracked Track(Element& element) const { return {*this, element}; }

    // Whether the element holds this key, as the tree orders keys.
    static bool Holds(const Element& element, const Key& key) { return Order(key, &LinkOf(element)) == 0; }

    // Asks for the links and keys that a search for each of `keys` passes on its way down, the searches taken a
    // step at a time in turn: in a tree larger than the caches each step is a wait for memory, and so the waits
    // of the searches overlap instead of following one another. Nothing is found, remembered or changed; the
    // searches that follow find their way in the cache. A step reads both children and keeps one by the order,
    // without a branch on it: the order of a key that is being sought is a coin toss at each step, and a guess that
    // goes wrong costs more than the step.
    void PrefetchPaths(std::span<const Key> keys) const {
        constexpr size_t kMost = 32;
        struct Search {
            const Key* key;
            TreeLink* at;
        };
        std::array<Search, kMost> searches;
        size_t going = 0;
        if (TreeLink* root = KEW_AVL3_Root(header_)) {
            for (const Key& key : keys.first(std::min(keys.size(), kMost))) searches[going++] = {&key, root};
        }
        while (going != 0) {
            for (size_t i = 0; i < going;) {
                Search& search = searches[i];
                const int order = Order(*search.key, search.at);
                TreeLink* const children[] = {search.at->left, search.at->right};
                TreeLink* const next = children[order > 0];
                if (order != 0 && next) {
                    PrefetchStep(*next);
                    // A loop that only asks for cache lines looks empty to the compiler, which may drop it.
                    asm volatile("" : : "r"(next));
                    search.at = next;
                    ++i;
                } else {
                    search = searches[--going];
                }
            }
        }
    }

private:
    static void Prefetch(const Element& element) { PrefetchBlock(element); }

    void LinkBelow(TreeLink& parent, bool asLeft, Element& element) {
        if constexpr (kCounted) {
            KEW_AVL3_LinkCounted(header_, parent, asLeft, element.*Link);
        } else {
            KEW_AVL3_Link(header_, parent, asLeft, element.*Link);
        }
        ++size_;
    }

    // What a step of a search reads: the link, and the key if it is a member that may lie on the next line.
    static void PrefetchStep(const TreeLink& link) {
        __builtin_prefetch(&link);
        if constexpr (std::is_member_object_pointer_v<decltype(KeyMember)>) {
            const Key& key = ElementOf(const_cast<TreeLink*>(&link))->*KeyMember;
            __builtin_prefetch(reinterpret_cast<const char*>(&key) + sizeof(Key) - 1);
        }
    }

    static Element* ElementOf(TreeLink* link) {
        return boost::intrusive::get_parent_from_member(static_cast<LinkType*>(link), Link);
    }
    static TreeLink& LinkOf(const Element& element) { return const_cast<LinkType&>(element.*Link); }
    Element* ElementOrNull(TreeLink* link) const { return link == &header_ ? nullptr : ElementOf(link); }

    static int Order(const Key& key, TreeLink* link) {
        if constexpr (std::is_null_pointer_v<decltype(Compare)>) {
            return CompareValues<Key>(key, KeyOf(*ElementOf(link)));
        } else {
            return Compare(key, KeyOf(*ElementOf(link)));
        }
    }

    Element* Bound(const Key& key, bool orEqual) const {
        TreeLink* above = nullptr;
        for (TreeLink* at = KEW_AVL3_Root(header_); at;) {
            const int order = Order(key, at);
            if (order == 0 && orEqual) return ElementOf(at);
            if (order < 0) above = at;
            at = order < 0 ? at->left : at->right;
        }
        return above ? ElementOf(above) : nullptr;
    }

    TreeLink header_;
    uint32_t size_ = 0;
    uint32_t erasures_ = 0;
};

// A tree that remembers the elements that it found or took last, in a table that their keys hash into, so that
// an element sought again and again while it is new costs one descent, not one for each answer that names it.
// The table only ever holds linked elements: whatever leaves the tree leaves the table. A key that shares its
// slot with another is sought in the tree as ever.
template <class Base, auto Hash, size_t Slots>
class RememberingTree : public Base {
public:
    using typename Base::Element;
    using typename Base::Key;

    [[nodiscard]] Element* InsertOrFind(Element& element) {
        if (missed_ && Base::Holds(element, missedKey_) && Base::LinkAt(element, missedPlace_)) {
            missed_ = false;
            Remember(element);
            return nullptr;
        }
        Element* holder = Base::InsertOrFind(element);
        Remember(holder ? *holder : element);
        return holder;
    }

    bool Insert(Element& element) { return InsertOrFind(element) == nullptr; }

    void Erase(Element& element) {
        Slot& slot = SlotOf(Hash(Base::KeyOf(element)));
        if (slot.element == &element) slot.element = nullptr;
        Base::Erase(element);
    }

    Element* PopFirst() {
        Element* first = Base::First();
        if (first) Erase(*first);
        return first;
    }

    // What each remembers goes with its elements.
    void Swap(RememberingTree& other) {
        Base::Swap(other);
        std::swap(slots_, other.slots_);
    }

    // The slots that searches for `keys` read first, and then their paths as in the plain tree: a table larger
    // than the caches would have each search wait for its slot.
    void PrefetchPaths(std::span<const Key> keys) const {
        for (const Key& key : keys) __builtin_prefetch(&SlotOf(Hash(key)));
        Base::PrefetchPaths(keys);
    }

    // A key sought in vain is usually inserted next; where it goes is kept for that.
    Element* Find(const Key& key) const {
        const uint32_t hash = Hash(key);
        Slot& slot = SlotOf(hash);
        if (slot.element && slot.hash == hash && Base::Holds(*slot.element, key)) return slot.element;
        typename Base::Place place;
        Element* found = Base::FindOrPlace(key, place);
        if (found) {
            slot = {found, hash};
        } else {
            missed_ = true;
            missedKey_ = key;
            missedPlace_ = place;
        }
        return found;
    }

private:
    // A slot keeps its element's whole hash beside it, so that a key which only shares the slot is told apart
    // without reading the element: in a large tree that element is seldom in the cache.
    struct Slot {
        Element* element = nullptr;
        uint32_t hash = 0;
    };

    void Remember(Element& element) {
        const uint32_t hash = Hash(Base::KeyOf(element));
        SlotOf(hash) = {&element, hash};
    }
    Slot& SlotOf(uint32_t hash) const { return slots_[hash % Slots]; }

    mutable std::array<Slot, Slots> slots_{};
    mutable bool missed_ = false;
    mutable Key missedKey_{};
    mutable typename Base::Place missedPlace_;
};
