// Long walks over a tree are cut into pieces: a job does a quota of objects in a slice, a batch packer
// fills one message. In between anything can happen to the tree, so the cursor is a key, never a pointer.
#pragma once

#include <cstdint>

// Visits the elements from `cursor` on for as long as `visit` says true. Gives true when the tree's end
// was reached; otherwise the cursor is the key of the element that was refused, where the next call
// resumes. A visit may free any element. A new walk starts from the lowest key, usually `Key{}`.
template <class Tree, class Visit>
bool TNQ_WalkWhile(const Tree& tree, typename Tree::Key& cursor, Visit visit) {
    for (auto& element : tree.From(cursor)) {
        cursor = Tree::KeyOf(element);
        if (!visit(element)) return false;
    }
    return true;
}

// The same for at most `quota` elements, which is counted down so that several walks can share it.
template <class Tree, class Visit>
bool TNQ_WalkSlice(const Tree& tree, typename Tree::Key& cursor, uint32_t& quota, Visit visit) {
    return TNQ_WalkWhile(tree, cursor, [&](auto& element) {
        if (quota == 0) return false;
        --quota;
        visit(element);
        return true;
    });
}

// As TNQ_WalkWhile, over the IPv4 tunnels or LSPs and then the IPv6 ones. The cursor's type says in which it is.
template <class Tree, class Visit>
bool TNQ_WalkBothWhile(const Tree& ipv4, const Tree& ipv6, typename Tree::Key& cursor, Visit visit) {
    if (!cursor.IsIpv6()) {
        if (!TNQ_WalkWhile(ipv4, cursor, visit)) return false;
        cursor = {};
    }
    return TNQ_WalkWhile(ipv6, cursor, visit);
}

// Steps of a walk over the IPv4 tunnels or LSPs and then the IPv6 ones, for walks that keep their own counts: the
// element at or after the cursor, and the one after an element.
template <class Tree>
typename Tree::Element* TNQ_FindOrNextOfBoth(const Tree& ipv4, const Tree& ipv6, const typename Tree::Key& cursor) {
    if (cursor.IsIpv6()) return ipv6.FindOrNext(cursor);
    if (auto* element = ipv4.FindOrNext(cursor)) return element;
    return ipv6.First();
}

template <class Tree>
typename Tree::Element* TNQ_NextOfBoth(const Tree& ipv4, const Tree& ipv6, const typename Tree::Element& element) {
    if (Tree::KeyOf(element).IsIpv6()) return ipv6.Next(element);
    if (auto* next = ipv4.Next(element)) return next;
    return ipv6.First();
}

// The same where only the elements for which `visit` says true use the quota up.
template <class Tree, class Visit>
bool TNQ_WalkCounted(const Tree& tree, typename Tree::Key& cursor, uint32_t& quota, Visit visit) {
    return TNQ_WalkWhile(tree, cursor, [&](auto& element) {
        if (quota == 0) return false;
        if (visit(element)) --quota;
        return true;
    });
}

// The same where the elements for which `visit` says false use up `passes` instead, so that a walk that meets
// few of its objects in a large tree still ends its slice.
template <class Tree, class Visit>
bool TNQ_WalkCountedWithin(const Tree& tree, typename Tree::Key& cursor, uint32_t& quota, uint32_t& passes,
                           Visit visit) {
    return TNQ_WalkWhile(tree, cursor, [&](auto& element) {
        if (quota == 0 || passes == 0) return false;
        visit(element) ? --quota : --passes;
        return true;
    });
}

// A slice of a walk that removes every element, and so needs no cursor.
template <class Tree, class Remove>
bool TNQ_DrainSlice(const Tree& tree, uint32_t& quota, Remove remove) {
    typename Tree::Key first{};
    return TNQ_WalkSlice(tree, first, quota, remove);
}
