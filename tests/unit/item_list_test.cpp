#include "common/item_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/listener_probes.h"

namespace quill {
namespace {

ItemListRow rowOf(int k) {
    return {"name " + std::to_string(k), "", "", std::to_string(k)};
}

// Reading in steps: every row once, in order, unless the list changed between two steps.
// A run holds the rows it copies: they keep their places while it goes (removing them and
// replacing the list are refused), rows appended meanwhile are the next run's, and a read of
// the held rows in steps is not disturbed by those appends.
TEST(ItemList, HeldRowsKeepTheirPlaces) {
    ItemList list;
    for (int k = 0; k < 10; ++k) {
        list.append(rowOf(k));
    }
    {
        HeldRows held(list);
        EXPECT_EQ(held.count(), 10u);
        EXPECT_FALSE(list.removeAt(0));
        EXPECT_FALSE(list.clear());
        EXPECT_FALSE(list.replaceAll({rowOf(99)}));
        list.append(rowOf(10));
        EXPECT_TRUE(list.removeAt(10)) << "an appended row is not held";
        list.append(rowOf(10));

        std::vector<std::string> ids;
        bool first = true;
        EXPECT_TRUE(list.visitFirstInSteps(
            10, 3, [&](const ItemListRow& row) { ids.push_back(row.itemId); },
            [&] {
                if (std::exchange(first, false)) {
                    list.append(rowOf(11));
                }
            }));
        ASSERT_EQ(ids.size(), 10u);
        EXPECT_EQ(ids.back(), "9");
    }
    EXPECT_EQ(list.heldRows(), 0u) << "let go with its hold";
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_TRUE(list.clear());
}

TEST(ItemList, AReadInStepsSeesOneMomentsListOrSaysItChanged) {
    struct Case {
        const char* name;
        int rows;
        std::function<void(ItemList&)> betweenFirstSteps;
        bool whole;
        std::size_t visited;
    };
    const std::vector<Case> cases{
        {"no change, part step at the end", 10, [](ItemList&) {}, true, 10},
        {"no change, exactly steps", 9, [](ItemList&) {}, true, 9},
        {"empty", 0, [](ItemList&) {}, true, 0},
        {"appended after them", 10, [](ItemList& l) { l.append(rowOf(99)); }, true, 10},
        {"removed", 10, [](ItemList& l) { l.removeAt(0); }, false, 3},
        {"replaced by as many", 10,
         [](ItemList& l) {
             std::vector<ItemListRow> others;
             for (int k = 0; k < 10; ++k) {
                 others.push_back(rowOf(k + 100));
             }
             l.replaceAll(std::move(others));
         },
         false, 3},
    };
    for (const Case& c : cases) {
        ItemList list;
        for (int k = 0; k < c.rows; ++k) {
            list.append(rowOf(k));
        }
        std::vector<std::string> ids;
        bool first = true;
        const bool whole = list.visitFirstInSteps(
            static_cast<std::size_t>(c.rows), 3,
            [&](const ItemListRow& row) { ids.push_back(row.itemId); },
            [&] {
                if (std::exchange(first, false)) {
                    c.betweenFirstSteps(list);
                }
            });
        EXPECT_EQ(whole, c.whole) << c.name;
        ASSERT_EQ(ids.size(), c.visited) << c.name;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(ids[i], std::to_string(i)) << c.name;
        }
    }
}

// Intake appends each item once: against the list, within the batch, and after the list
// changed (a removed item may come back; a replaced list counts anew).
TEST(ItemList, AppendNewTakesEachItemOnce) {
    ItemList list;
    EXPECT_EQ(list.appendNew({rowOf(1), rowOf(2), rowOf(1)}), 1u);
    EXPECT_EQ(list.appendNew({rowOf(2), rowOf(3)}), 1u);
    EXPECT_EQ(list.rows(), (std::vector<ItemListRow>{rowOf(1), rowOf(2), rowOf(3)}));
    ASSERT_TRUE(list.removeAt(0));
    EXPECT_EQ(list.appendNew({rowOf(1)}), 0u);
    ASSERT_TRUE(list.replaceAll({rowOf(7), rowOf(7)}));  // an imported file may repeat one
    EXPECT_EQ(list.appendNew({rowOf(7), rowOf(2)}), 1u);
    ASSERT_TRUE(list.removeAt(0));
    EXPECT_EQ(list.appendNew({rowOf(7)}), 1u) << "one row of 7 is left";
    EXPECT_EQ(list.size(), 2u);
}

// The listener is told with the list unlocked, so it may read the list from inside the call
// (a listener told under the lock would deadlock here). What it takes, applied in order to a
// count, always lands on the list's size: appends from several threads, a removal and a reset,
// each counted once.
class CountingListener : public ItemListListener {
  public:
    explicit CountingListener(ItemList& list) : list_(list) {}
    void changesWaiting() override {
        ++calls;
        readSize = list_.size();  // from inside the call
        for (const ItemListChange& change : list_.takeChanges()) {
            switch (change.kind) {
                case ItemListChange::Kind::Appended:
                    shown += change.value;
                    break;
                case ItemListChange::Kind::Removed:
                    --shown;
                    break;
                case ItemListChange::Kind::Reset:
                    shown = change.value;
                    break;
            }
        }
    }
    std::atomic<int> calls{0};
    std::size_t shown = 0;  // only touched by the one thread telling at a time
    std::size_t readSize = 0;

  private:
    ItemList& list_;
};

TEST(ItemList, ItsListenerIsToldWithTheListUnlockedAndMissesNoChange) {
    ItemList list;
    list.append(rowOf(0));
    CountingListener listener(list);
    test::withinDeadlockGuard([&] {
        list.attachListener(&listener);
        EXPECT_EQ(listener.shown, 1u) << "attaching tells the rows present as a reset";

        std::vector<std::thread> walkers;
        for (int t = 0; t < 4; ++t) {
            walkers.emplace_back([&list, t] {
                for (int k = 0; k < 500; ++k) {
                    list.append(rowOf(1000 * (t + 1) + k));
                }
            });
        }
        for (std::thread& walker : walkers) {
            walker.join();
        }
        EXPECT_EQ(listener.shown, 2001u);
        ASSERT_TRUE(list.removeAt(5));
        EXPECT_EQ(listener.shown, 2000u);
        ASSERT_TRUE(list.replaceAll({rowOf(1), rowOf(2)}));
        EXPECT_EQ(listener.shown, 2u);
    });

    list.detachListener();
    const int calls = listener.calls;
    list.append(rowOf(3));
    EXPECT_EQ(listener.calls, calls) << "not told once detached";
    EXPECT_TRUE(list.takeChanges().empty()) << "no changes kept without a listener";
}

}  // namespace
}  // namespace quill
