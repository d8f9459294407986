// Intrusive lists, over Boost.Intrusive's circular-list algorithms. One doubly linked, counted form
// serves wherever a single- or a double-linked list is wanted: `List<&Job::link> jobs;`
#pragma once

#include <boost/intrusive/circular_list_algorithms.hpp>

#include "zok/avl.h"

// Copying an element does not copy its place in a list.
struct ListLink {
    ListLink() = default;
    ListLink(const ListLink&) {}
    ListLink& operator=(const ListLink&) { return *this; }

    bool IsLinked() const { return next != nullptr; }

    ListLink* next = nullptr;
    ListLink* prev = nullptr;
};

struct ListLinkTraits {
    using node = ListLink;
    using node_ptr = ListLink*;
    using const_node_ptr = const ListLink*;

    static node_ptr get_next(const_node_ptr n) { return n->next; }
    static node_ptr get_previous(const_node_ptr n) { return n->prev; }
    static void set_next(node_ptr n, node_ptr next) { n->next = next; }
    static void set_previous(node_ptr n, node_ptr prev) { n->prev = prev; }
};

template <auto Link>
class List {
public:
    using Element = decltype(OwnerOfMember(Link));

    List() { Algorithms::init_header(&head_); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool Empty() const { return size_ == 0; }
    uint32_t Size() const { return size_; }

    void PushFront(Element& element) { LinkBefore(*head_.next, element); }
    void PushBack(Element& element) { LinkBefore(head_, element); }
    void InsertBefore(Element& position, Element& element) { LinkBefore(position.*Link, element); }

    // Does nothing to an element that is not linked.
    void Erase(Element& element) {
        if (!(element.*Link).IsLinked()) return;
        Algorithms::unlink(&(element.*Link));
        Algorithms::init(&(element.*Link));
        --size_;
    }

    // Unlinks and gives the first element: `while (auto* e = list.PopFirst()) Free(e);`
    Element* PopFirst() {
        Element* first = First();
        if (first) Erase(*first);
        return first;
    }

    Element* First() const { return ElementOrNull(head_.next); }
    Element* Last() const { return ElementOrNull(head_.prev); }
    Element* Next(const Element& element) const { return ElementOrNull((element.*Link).next); }
    Element* Prev(const Element& element) const { return ElementOrNull((element.*Link).prev); }

    template <class Predicate>
    Element* FindIf(Predicate matches) const {
        for (Element& element : *this) {
            if (matches(element)) return &element;
        }
        return nullptr;
    }

    // The body of a range-for may erase and free the current element, but not the one after it.
    class Walk {
    public:
        explicit Walk(const List& list) : list_(list) { Enter(list.First()); }

        Element& operator*() const { return *at_; }
        bool operator==(std::default_sentinel_t) const { return at_ == nullptr; }
        void operator++() { Enter(next_); }

    private:
        void Enter(Element* element) {
            at_ = element;
            next_ = element ? list_.Next(*element) : nullptr;
        }

        const List& list_;
        Element* at_;
        Element* next_;
    };

    Walk begin() const { return Walk(*this); }
    std::default_sentinel_t end() const { return {}; }

private:
    using Algorithms = boost::intrusive::circular_list_algorithms<ListLinkTraits>;

    Element* ElementOrNull(ListLink* link) const {
        return link == &head_ ? nullptr : boost::intrusive::get_parent_from_member(link, Link);
    }

    void LinkBefore(ListLink& position, Element& element) {
        Algorithms::link_before(&position, &(element.*Link));
        ++size_;
    }

    ListLink head_;
    uint32_t size_ = 0;
};
