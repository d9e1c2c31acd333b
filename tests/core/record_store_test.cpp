/*
 * Tests RecordStore as a fixed-capacity ring. Appending past capacity drops the oldest record and
 * counts the drop. slot(n) numbers the held records from 1, oldest first, and ResetCount empties
 * the store and changes its generation. The records are told apart only by the names written into
 * their rxTimestamp.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/record_store.h"

namespace orva {
namespace {

// Appends records named "r1", "r2", ... in the order they came.
void Append(RecordStore& store, int from, int to)
{
    for (int i = from; i <= to; ++i)
        store.AppendSlot()->rxTimestamp = "r" + std::to_string(i);
}

// Reads slots 1 through recordCount, so the names come out oldest first.
std::vector<std::string> Held(const RecordStore& store)
{
    std::vector<std::string> names;
    for (int n = 1; n <= store.recordCount(); ++n)
        names.push_back(store.slot(n).rxTimestamp);
    return names;
}

TEST(RecordStoreTest, KeepsTheNewestRecordsOldestFirst)
{
    struct Case {
        int appended;
        std::vector<std::string> held;
        std::int64_t dropped;
    };
    // With capacity 4, appending 11 drops 11 - 4 = 7 and leaves r8 to r11. full() turns true at
    // exactly 4 records, not only once a record is dropped.
    const std::vector<Case> cases = {
        {0, {}, 0},
        {2, {"r1", "r2"}, 0},  // below capacity
        {4, {"r1", "r2", "r3", "r4"}, 0},  // exactly full
        {5, {"r2", "r3", "r4", "r5"}, 1},  // one beyond
        {11, {"r8", "r9", "r10", "r11"}, 7},  // round the ring and more
    };
    for (const Case& c : cases) {
        RecordStore store(4);
        Append(store, 1, c.appended);
        EXPECT_EQ(Held(store), c.held) << c.appended;
        EXPECT_EQ(store.droppedCount(), c.dropped) << c.appended;
        EXPECT_EQ(store.full(), c.appended >= 4) << c.appended;
    }
}

TEST(RecordStoreTest, DropsAreCountedWhileTheGenerationStays)
{
    // Views follow a full store by letting go of the dropped records, not by
    // drawing everything again.
    RecordStore store(2);
    Append(store, 1, 2);
    // The generation is left unchanged while drops happen; in these tests only ResetCount moves
    // it.
    const std::uint64_t full = store.generation();
    Append(store, 3, 5);
    EXPECT_EQ(store.generation(), full);
    EXPECT_EQ(store.droppedCount(), 3);
}

TEST(RecordStoreTest, AResetAfterDropsStartsAgainFromRecordOne)
{
    RecordStore store(3);
    Append(store, 1, 5);
    ASSERT_EQ(store.droppedCount(), 2);
    const std::uint64_t before = store.generation();
    // Counting restarts from the reset. With capacity 3, appending r6 to r9 drops only r6, so
    // droppedCount is 1; the two earlier drops are not carried over.
    store.ResetCount();
    EXPECT_EQ(store.recordCount(), 0);
    EXPECT_EQ(store.droppedCount(), 0);
    EXPECT_NE(store.generation(), before);
    Append(store, 6, 7);
    EXPECT_EQ(Held(store), (std::vector<std::string>{"r6", "r7"}));
    Append(store, 8, 9);
    EXPECT_EQ(Held(store), (std::vector<std::string>{"r7", "r8", "r9"}));
    EXPECT_EQ(store.droppedCount(), 1);
}

TEST(RecordStoreTest, TheWindowsStoreHoldsFiftyThousand)
{
    RecordStore store;
    // A default-built store holds 50000 records. Asking for a slot past recordCount throws
    // std::out_of_range.
    EXPECT_EQ(store.capacity(), 50000);
    Append(store, 1, 50003);
    EXPECT_EQ(store.recordCount(), 50000);
    EXPECT_EQ(store.droppedCount(), 3);
    EXPECT_EQ(store.slot(1).rxTimestamp, "r4");
    EXPECT_EQ(store.slot(50000).rxTimestamp, "r50003");
    EXPECT_THROW(store.slot(50001), std::out_of_range);
}

}  // namespace
}  // namespace orva
