/*
 * Exercises the intrusive tree, its counted and remembering variants, and the intrusive list,
 * whose links lie inside the elements. The tests own the elements and the containers only link
 * them, so an element must stay in place and alive for as long as it is linked. Random steps from
 * fixed seeds run against a standard set or map as the model, and results are compared by element
 * address as well as by key. The other tests fix what a swap leaves on each side and what a walk
 * sees when its body changes the container under it.
 */
#include "tests/support/platform_test.h"
#include "tnq/walk.h"
#include "zok/list.h"

namespace {

using testing::ElementsAre;

// With a link for each container an item can be in a tree and a list at once. Its key must not
// change while it is in a tree, as its place there follows from the key.
struct Item {
    uint32_t key;
    TreeLink inTree;
    ListLink inList;
};
using Items = Tree<&Item::inTree, &Item::key>;

template <class Container>
std::vector<uint32_t> KeysOf(const Container& items) {
    std::vector<uint32_t> keys;
    for (const Item& item : items) keys.push_back(item.key);
    return keys;
}

TEST(Tree, AgreesWithAStandardSet) {
    sim::Random random(1);
    std::vector<Item> items(300);
    for (uint32_t key = 0; key < items.size(); ++key) items[key].key = key;
    Items tree;
    std::set<uint32_t> model;
    // Turns a position in the model into the pointer the tree should return: null for the end,
    // otherwise the item whose index is the key.
    const auto itemAt = [&](auto position) { return position == model.end() ? nullptr : &items[*position]; };

    for (int step = 0; step < 5000; ++step) {
        Item& item = items[random.Below(items.size())];
        if (random.Percent(50)) {
            // There is one item for each key, so an insert that is refused is of an item that is
            // already linked.
            ASSERT_EQ(tree.Insert(item), model.insert(item.key).second);
        } else {
            // The item is often not in the tree at all, and erasing it must then change nothing,
            // as with the model.
            tree.Erase(item);
            model.erase(item.key);
        }
        const uint32_t key = random.Below(items.size());
        // The exact key, the first key not below it, and the first key above it. With 3 and 7
        // held, asking for 3 gives 3, 3 and 7; asking for 5 gives null, 7 and 7.
        ASSERT_EQ(tree.Find(key), itemAt(model.find(key)));
        ASSERT_EQ(tree.FindOrNext(key), itemAt(model.lower_bound(key)));
        ASSERT_EQ(tree.FindNext(key), itemAt(model.upper_bound(key)));
        ASSERT_EQ(tree.Size(), model.size());
        if (step % 50 == 0) {
            ASSERT_THAT(KeysOf(tree), testing::ElementsAreArray(model));
        }
    }
    EXPECT_THAT(KeysOf(tree), testing::ElementsAreArray(model));

    std::vector<uint32_t> backwards;
    for (Item* item = tree.Last(); item; item = tree.Prev(*item)) backwards.push_back(item->key);
    EXPECT_THAT(backwards, testing::ElementsAreArray(model.rbegin(), model.rend()));
}

struct CountedItem {
    uint32_t key;
    CountedTreeLink inTree;
};
constexpr uint32_t HashOfCountedKey(uint32_t key) { return key; }
using CountedItems = RememberingTree<Tree<&CountedItem::inTree, &CountedItem::key>, HashOfCountedKey, 16>;

// Each element's position and the element at each position stay those of the order, as elements come and go
// in every order, runs of rising and falling keys among them, which the balancing turns most.
TEST(Tree, CountedTreeTellsPositions) {
    sim::Random random(7);
    std::vector<CountedItem> items(400);
    for (uint32_t key = 0; key < items.size(); ++key) items[key].key = key;
    CountedItems tree;
    std::set<uint32_t> model;
    // Positions count from 1: with keys 0 to 199 held, key 0 is at 1 and key 199 at 200. Position
    // 0 and the one past the last give null, also in an empty tree.
    const auto check = [&](const char* how) {
        uint32_t position = 0;
        for (const uint32_t key : model) {
            ++position;
            ASSERT_EQ(tree.PositionOf(items[key]), position) << how << ", key " << key;
            ASSERT_EQ(tree.AtPosition(position), &items[key]) << how << ", position " << position;
        }
        ASSERT_EQ(tree.AtPosition(0), nullptr) << how;
        ASSERT_EQ(tree.AtPosition(position + 1), nullptr) << how;
    };
    const auto insert = [&](uint32_t key) {
        // Half of them where a search in vain left the place.
        if (random.Percent(50)) (void)tree.Find(key);
        ASSERT_EQ(tree.Insert(items[key]), model.insert(key).second);
    };
    // The random steps also erase items that are not linked; either way the item must be unlinked
    // afterwards.
    const auto erase = [&](uint32_t key) {
        tree.Erase(items[key]);
        model.erase(key);
        ASSERT_FALSE(items[key].inTree.IsLinked());
    };
    for (uint32_t key = 0; key < 200; ++key) insert(key);
    check("rising");
    // The unsigned counter stops at 199, so it does not wrap round.
    for (uint32_t key = 399; key >= 200; --key) insert(key);
    check("falling");
    // Takes out keys 0, 3 and so on to 399, which is 134 of the 400 and leaves 266.
    for (uint32_t key = 0; key < 400; key += 3) erase(key);
    check("every third erased");
    for (int step = 0; step < 3000; ++step) {
        const uint32_t key = random.Below(static_cast<uint32_t>(items.size()));
        if (random.Percent(50)) {
            insert(key);
        } else {
            erase(key);
        }
        if (step % 100 == 0) check("at random");
    }
    check("at random");
    while (CountedItem* first = tree.PopFirst()) model.erase(first->key);
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(tree.AtPosition(1), nullptr);
}

// The elements change trees whole, each still in order, and each tree goes on working.
TEST(Tree, SwapExchangesTheElements) {
    std::vector<Item> items(200);
    Items full, other;
    for (uint32_t key = 0; key < items.size(); ++key) {
        // As 7 and 200 have no common factor, each key from 0 to 199 comes up exactly once, but
        // out of order: 0, 7, 14 and so on. The first 150 items go into one tree and the other 50
        // into the second.
        items[key].key = key * 7 % 200;
        (key < 150 ? full : other).Insert(items[key]);
    }
    const std::vector<uint32_t> wasFull = KeysOf(full), wasOther = KeysOf(other);
    full.Swap(other);
    EXPECT_EQ(KeysOf(full), wasOther);
    EXPECT_EQ(KeysOf(other), wasFull);
    EXPECT_EQ(full.Size(), 50U);
    EXPECT_EQ(other.Size(), 150U);
    // The first item moved to the other tree with the swap, so it has to be erased there before it
    // can be linked into this one, which then holds 51.
    other.Erase(*other.Find(items[0].key));
    EXPECT_EQ(other.Find(items[0].key), nullptr);
    EXPECT_TRUE(full.Insert(items[0]));

    Items empty;
    // Called on the empty side this time: the elements must arrive whole, and the tree that gave
    // them must have no first element left.
    empty.Swap(full);
    EXPECT_TRUE(full.Empty());
    EXPECT_EQ(full.First(), nullptr);
    EXPECT_EQ(empty.Size(), 51U);
    EXPECT_EQ(KeysOf(empty).front(), 0U);
}

// Few slots, so that keys share them; two items for each key, so that a slot left naming one that went is seen.
uint32_t HashOfItemKey(const uint32_t& key) { return key * 2654435761u; }
using RememberingItems = RememberingTree<Items, HashOfItemKey, 7>;

TEST(RememberingTree, FindsOnlyWhatItHolds) {
    sim::Random random(2);
    std::vector<Item> items(2 * 40);
    // Items 5 and 45 both have key 5, and at most one of such a pair can be in the tree.
    for (uint32_t at = 0; at < items.size(); ++at) items[at].key = at % 40;
    RememberingItems tree;
    std::map<uint32_t, Item*> model;
    const auto insert = [&](Item& item) {
        // Null means that the item was linked; otherwise the result is the element that already
        // holds the key, which may be the item itself.
        Item* holder = tree.InsertOrFind(item);
        ASSERT_EQ(holder, model.contains(item.key) ? model[item.key] : nullptr);
        model.try_emplace(item.key, &item);
    };
    const auto popFirst = [&] {
        if (model.empty()) return;
        ASSERT_EQ(tree.PopFirst(), model.begin()->second);
        model.erase(model.begin());
    };

    // A key sought in vain is often inserted next, also once the tree has changed in between.
    uint32_t sought = 0;
    for (int step = 0; step < 5000; ++step) {
        Item& item = items[random.Below(items.size())];
        const int action = random.Below(5);
        if (action == 0) {
            insert(item);
        } else if (action == 1 && model.contains(item.key) && model[item.key] == &item) {
            tree.Erase(item);
            model.erase(item.key);
        } else if (action == 2) {
            popFirst();
        } else if (action >= 3) {
            // Action 3 inserts straight after the search of the step before, action 4 changes the
            // tree first, so that a place remembered from the search may no longer be right.
            if (action == 4) random.Percent(50) ? insert(item) : popFirst();
            // If the first item of the key is linked, its twin is tried and must be refused: with
            // key 5 held by item 5, item 45 is offered and item 5 comes back.
            insert(items[sought + (items[sought].inTree.IsLinked() ? 40 : 0)]);
        }
        sought = random.Below(40);
        ASSERT_EQ(tree.Find(sought), model.contains(sought) ? model[sought] : nullptr);
        ASSERT_EQ(tree.Size(), model.size());
        std::vector<uint32_t> keys;
        for (const auto& [key, holder] : model) keys.push_back(key);
        ASSERT_EQ(KeysOf(tree), keys);
    }

    RememberingItems other;
    // What was remembered before the swap must not lead to elements that are now in the other
    // tree.
    tree.Swap(other);
    for (uint32_t key = 0; key < 40; ++key) {
        EXPECT_EQ(tree.Find(key), nullptr);
        EXPECT_EQ(other.Find(key), model.contains(key) ? model[key] : nullptr);
    }
}

TEST(Tree, SlicedWalkSurvivesTheLossOfItsElementItsSuccessorAndItsCursor) {
    Items tree;
    for (uint32_t key = 1; key <= 8; ++key) tree.Insert(*new Item{key});
    // Deletes the item for good, so the walk must not read it again once its visit has freed it.
    const auto free = [&](uint32_t key) {
        Item* item = tree.Find(key);
        tree.Erase(*item);
        delete item;
    };
    std::vector<uint32_t> visited;
    const auto visit = [&](Item& item) {
        visited.push_back(item.key);
        if (item.key == 1) free(2);
        free(item.key);
    };

    // The cursor is a key rather than a pointer, so it may name an element that has gone by the
    // next slice.
    uint32_t cursor = 0;
    uint32_t quota = 2;
    // Visits 1, which also frees 2, and then 3. The quota is used up with the cursor at 4, which
    // is freed before the next slice; that slice goes on at 5 and reaches the end with its quota
    // of 4.
    EXPECT_FALSE(TNQ_WalkSlice(tree, cursor, quota, visit));
    free(cursor);
    quota = 4;
    EXPECT_TRUE(TNQ_WalkSlice(tree, cursor, quota, visit));
    EXPECT_THAT(visited, ElementsAre(1, 3, 5, 6, 7, 8));
}

// A walk finds a few elements ahead of the one it is at; those linked or unlinked meanwhile are seen as they now are.
TEST(Tree, WalkSeesWhatItsBodyLinksAndUnlinksAhead) {
    std::vector<Item> items(400);
    Items tree;
    for (uint32_t key = 0; key < items.size(); ++key) {
        items[key].key = key;
        if (key % 4 == 0) tree.Insert(items[key]);
    }
    std::vector<uint32_t> visited;
    for (Item& item : tree) {
        visited.push_back(item.key);
        if (item.key % 8 == 0) {
            tree.Insert(items[item.key + 1]);  // comes next
            tree.Insert(items[item.key + 2]);
        } else if (item.key % 16 == 4) {
            tree.Erase(items[item.key + 4]);  // was ahead
        }
    }
    std::vector<uint32_t> expected;
    // In each run of 16, key 0 links 1 and 2, and key 4 unlinks 8. As 8 is not visited, 9 and 10
    // are not linked either, which leaves 0, 1, 2, 4 and 12.
    for (uint32_t key = 0; key < items.size(); key += 16) {
        for (uint32_t next : {key, key + 1, key + 2, key + 4, key + 12}) expected.push_back(next);
    }
    EXPECT_EQ(visited, expected);
}

TEST(List, KeepsItsOrderWhileAWalkErases) {
    Item items[] = {{1}, {2}, {3}, {4}};
    List<&Item::inList> list;
    list.PushBack(items[1]);
    list.PushBack(items[3]);
    list.PushFront(items[0]);
    // The first argument is the place and the second the new item: key 3 goes in before key 4.
    list.InsertBefore(items[3], items[2]);
    EXPECT_THAT(KeysOf(list), ElementsAre(1, 2, 3, 4));

    for (Item& item : list) {
        // Erases the very element the walk is at, which must still find its way to the next.
        if (item.key % 2 != 0) list.Erase(item);
    }
    // This item already went during the walk; erasing it again must change neither the order nor
    // the size.
    list.Erase(items[0]);
    EXPECT_THAT(KeysOf(list), ElementsAre(2, 4));
    EXPECT_EQ(list.Size(), 2u);
}

}  // namespace
