/*
 * Checks the Outbox, a file-backed queue of one-line items under an "outbox" folder, and the
 * SentMark and LogFolderLock types. Items are appended to the items file, and Front and FrontItems
 * hand out the oldest without removing them. Only MarkSent or SetAside moves past an item, so
 * anything not accepted is handed out again, also after a restart. A SentMark file records how far
 * sending got, tagged with the items file's generation, and a byte limit drops the oldest items.
 * Waiting shows what a later run would send by draining a copy of the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "station/outbox.h"
#include "station/log_folder_lock.h"
#include "station/sent_mark.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

// 2^40 bytes, far beyond anything these tests write, so nothing is dropped for the limit.
constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 40;

class OutboxTest : public ::testing::Test {
protected:
    std::unique_ptr<Outbox> Open(std::uint64_t limit = kNoLimit)
    {
        // Every open uses the fixture's folder and the name "sids", which gives the files
        // outbox/sids.items, .sent and .rejected.
        auto opened = Outbox::Open(dir.path(), "sids", limit);
        EXPECT_TRUE(opened.ok()) << Describe(opened.status());
        // On failure the test is already marked failed and nullptr is returned.
        return opened.ok() ? std::move(opened.value()) : nullptr;
    }
    // What waits, oldest first, as a later run would send it: read from a
    // copy, so that the outbox itself stays as it is.
    static std::vector<std::string> Waiting(const std::string& folder)
    {
        TempDir copy;
        // Copying the whole outbox folder leaves the original's items and mark untouched while the
        // copy is drained with MarkSent.
        std::filesystem::copy(folder + "/outbox", copy.File("outbox"));
        auto opened = Outbox::Open(copy.path(), "sids", kNoLimit);
        EXPECT_TRUE(opened.ok()) << Describe(opened.status());
        std::vector<std::string> items;
        if (!opened.ok())
            return items;
        Outbox& outbox = *opened.value();
        while (const auto item = outbox.Front()) {
            items.push_back(item->text);
            EXPECT_TRUE(outbox.MarkSent(*item).ok());
        }
        return items;
    }
    // As long as a beacon's item when `size` is 570.
    static std::string Item(int n, std::size_t size = 40)
    {
        // The text is a 25-character time prefix, `size` copies of a letter from A to F chosen by
        // n % 6, then n; for single-digit n every item has the same length.
        return "2026-12-12T08:14:05.123Z " + std::string(size, static_cast<char>('A' + n % 6)) + std::to_string(n);
    }
    void Append(Outbox& outbox, int from, int to) const
    {
        for (int n = from; n <= to; ++n)
            ASSERT_TRUE(outbox.Append(Item(n)).ok());
    }

    TempDir dir;
};

TEST_F(OutboxTest, ItemsGoInOrderAndOnlyAcceptedOnesLeaveAcrossRestarts)
{
    {
        auto outbox = Open();
        Append(*outbox, 1, 3);
        const auto first = outbox->Front();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->text, Item(1));
        // Until MarkSent, asking again gives the same item.
        EXPECT_EQ(outbox->Front()->text, Item(1));  // not accepted yet: still first
        ASSERT_TRUE(outbox->MarkSent(*first).ok());
        EXPECT_EQ(outbox->heldItems(), 2u);
    }
    // The outbox was closed with its scope, so the copy sees what a restart would.
    EXPECT_EQ(Waiting(dir.path()), (std::vector<std::string>{Item(2), Item(3)}));
    {
        auto outbox = Open();
        EXPECT_EQ(outbox->heldItems(), 2u);
        Append(*outbox, 4, 4);
        for (const int n : {2, 3, 4}) {
            const auto item = outbox->Front();
            ASSERT_TRUE(item);
            EXPECT_EQ(item->text, Item(n));
            ASSERT_TRUE(outbox->MarkSent(*item).ok());
        }
        EXPECT_FALSE(outbox->Front());
    }
    auto outbox = Open();
    EXPECT_EQ(outbox->heldItems(), 0u);
    EXPECT_FALSE(outbox->Front());
}

TEST_F(OutboxTest, ABatchIsHandedOutFromTheFrontAndMarkedSentTogetherAcrossRestarts)
{
    const auto texts = [](const std::vector<Outbox::Item>& items) {
        std::vector<std::string> out;
        for (const auto& item : items)
            out.push_back(item.text);
        return out;
    };
    {
        auto outbox = Open();
        Append(*outbox, 1, 5);
        const auto batch = outbox->FrontItems(3);
        EXPECT_EQ(texts(batch), (std::vector<std::string>{Item(1), Item(2), Item(3)}));
        EXPECT_EQ(texts(outbox->FrontItems(3)), texts(batch));  // not accepted yet: handed out again
        ASSERT_TRUE(outbox->MarkSent(batch).ok());
        EXPECT_EQ(outbox->heldItems(), 2u);
    }
    EXPECT_EQ(Waiting(dir.path()), (std::vector<std::string>{Item(4), Item(5)}));
    {
        auto outbox = Open();
        Append(*outbox, 6, 6);
        const auto batch = outbox->FrontItems(10);  // no more than wait
        EXPECT_EQ(texts(batch), (std::vector<std::string>{Item(4), Item(5), Item(6)}));
        ASSERT_TRUE(outbox->MarkSent(batch).ok());
        EXPECT_TRUE(outbox->FrontItems(10).empty());
    }
    EXPECT_TRUE(Waiting(dir.path()).empty());
}

TEST_F(OutboxTest, ABatchPartlyDroppedForTheLimitWhileOnItsWayMarksOnlyItsOwnItems)
{
    // A line is the item plus its newline. For single-digit n all lines are equal, so a limit of
    // three lines holds exactly three items.
    const std::uint64_t line = Item(1).size() + 1;
    auto outbox = Open(3 * line);
    Append(*outbox, 1, 3);
    const auto onItsWay = outbox->FrontItems(2);  // items 1 and 2
    Append(*outbox, 4, 4);  // drops item 1
    // Item 1 is gone, so marking the batch consumes only item 2, leaving 3 and 4 waiting.
    ASSERT_TRUE(outbox->MarkSent(onItsWay).ok());
    EXPECT_EQ(Waiting(dir.path()), (std::vector<std::string>{Item(3), Item(4)}));
}

TEST_F(OutboxTest, ALineCutShortByACrashIsDroppedAndTheWholeOnesStay)
{
    Append(*Open(), 1, 2);
    // Appends a partial item with no line break, as a crash mid-write would leave.
    std::ofstream(dir.File("outbox/sids.items"), std::ios::app) << "2026-12-12T08:14:05.123Z 00F";  // no line break
    EXPECT_EQ(Waiting(dir.path()), (std::vector<std::string>{Item(1), Item(2)}));
    auto outbox = Open();
    // The next append must not join the torn tail: Item(3) comes back whole after 1 and 2.
    Append(*outbox, 3, 3);
    EXPECT_EQ(Waiting(dir.path()), (std::vector<std::string>{Item(1), Item(2), Item(3)}));
}

TEST_F(OutboxTest, AMarkOfAnOlderGenerationMeansEverythingInTheFileWaits)
{
    // A crash after the file started afresh, before it wrote its mark.
    {
        auto outbox = Open();
        Append(*outbox, 1, 3);
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(outbox->MarkSent(*outbox->Front()).ok());
    }
    {
        auto outbox = Open();  // nothing waits: generation 2 starts empty
        Append(*outbox, 4, 5);
    }
    // The items file begins with its header, here naming generation 2.
    ASSERT_EQ(ReadFile(dir.File("outbox/sids.items")).rfind("orva-outbox 2\n", 0), 0u);
    {
        SentMark stale;
        const int folder = ::open(dir.File("outbox").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_TRUE(stale.Open(dir.File("outbox/sids.sent"), folder).ok());
        stale.Read();
        // A mark of generation 1, older than the file's 2, pointing far past its end; it must be
        // ignored, so items 4 and 5 both wait.
        ASSERT_TRUE(stale.Write({1, 99999}).ok());
        ::close(folder);
    }
    EXPECT_EQ(Waiting(dir.path()), (std::vector<std::string>{Item(4), Item(5)}));
}

TEST_F(OutboxTest, ARefusedItemIsSetAsideOnOneLineAndTheNextGoes)
{
    auto outbox = Open();
    Append(*outbox, 1, 2);
    const std::string answer = "{\"frame\": [\"bad\"]}\r\n\tmore" + std::string(300, 'x');
    ASSERT_TRUE(outbox->SetAside(*outbox->Front(), "2026-12-13T12:00:00.000Z", 400, answer).ok());
    EXPECT_EQ(outbox->Front()->text, Item(2));
    // The line is time, status and item, tab-separated, then the answer. In the answer, CR, LF and
    // tab each become a blank, and it is cut to 200 characters: 18 for the JSON, 3 blanks and
    // "more" make 25, plus 175 x.
    const std::string expected = "2026-12-13T12:00:00.000Z\t400\t" + Item(1) + "\t" + "{\"frame\": [\"bad\"]}   more"
        + std::string(200 - 25, 'x') + "\n";
    EXPECT_EQ(ReadFile(dir.File("outbox/sids.rejected")), expected);
    EXPECT_EQ(Waiting(dir.path()), std::vector<std::string>{Item(2)});
}

TEST_F(OutboxTest, ItemsSetAsideAreCountedAndSentOnesAreNot)
{
    auto outbox = Open();
    Append(*outbox, 1, 4);
    ASSERT_TRUE(outbox->SetAside(*outbox->Front(), "2026-12-13T12:00:00.000Z", 400, "no").ok());
    ASSERT_TRUE(outbox->MarkSent(*outbox->Front()).ok());
    const Outbox::Item third = *outbox->Front();
    ASSERT_TRUE(outbox->SetAside(third, "2026-12-13T12:00:01.000Z", 400, "no").ok());
    // The same item again is no second refusal.
    ASSERT_TRUE(outbox->SetAside(third, "2026-12-13T12:00:02.000Z", 400, "no").ok());
    // Items 1 and 3 were set aside and item 2 was sent, so one of the four is held.
    EXPECT_EQ(outbox->setAsideItems(), 2u);
    EXPECT_EQ(outbox->heldItems(), 1u);
}

TEST_F(OutboxTest, BeyondTheLimitTheOldestAreDroppedAndCounted)
{
    const std::uint64_t line = Item(1).size() + 1;
    auto outbox = Open(3 * line);
    std::vector<std::uint64_t> dropped;
    for (int n = 1; n <= 6; ++n) {
        const auto appended = outbox->Append(Item(n));
        ASSERT_TRUE(appended.ok());
        dropped.push_back(*appended);
    }
    // With room for three lines, each append beyond the third drops one item, and Append returns
    // how many it dropped.
    EXPECT_EQ(dropped, (std::vector<std::uint64_t>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(outbox->heldBytes(), 3 * line);
    EXPECT_EQ(Waiting(dir.path()), (std::vector<std::string>{Item(4), Item(5), Item(6)}));

    // An item on its way while it was dropped is not marked in place of another.
    const auto onItsWay = outbox->Front();
    ASSERT_TRUE(outbox->Append(Item(7)).ok());
    ASSERT_TRUE(outbox->MarkSent(*onItsWay).ok());
    // Item 4 was dropped while on its way, so marking it consumes nothing else: item 5 is still
    // first and three items are held.
    EXPECT_EQ(outbox->Front()->text, Item(5));
    EXPECT_EQ(outbox->heldItems(), 3u);
}

// The bytes a file takes on the disk, holes left out.
std::uint64_t DiskBytes(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // st_blocks is counted in 512-byte units, whatever the file system's block size.
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
}

TEST_F(OutboxTest, SentItemsGiveTheirRoomBack)
{
    auto outbox = Open();
    constexpr int kItems = 400;  // about 240 KB; every 64 KiB sent are given back
    for (int n = 1; n <= kItems; ++n)
        ASSERT_TRUE(outbox->Append(Item(n, 570)).ok());
    for (int n = 1; n < kItems; ++n)
        ASSERT_TRUE(outbox->MarkSent(*outbox->Front()).ok());
    EXPECT_EQ(outbox->Front()->text, Item(kItems, 570));
    // About the header's block, under 64 KiB sent since the last time and the
    // item that waits: far from the 240 KB written.
    EXPECT_LT(DiskBytes(dir.File("outbox/sids.items")), 96u * 1024u);
    // Giving room back must not have recorded a problem.
    EXPECT_TRUE(outbox->tidyProblem().ok()) << Describe(outbox->tidyProblem());
    EXPECT_EQ(Waiting(dir.path()), std::vector<std::string>{Item(kItems, 570)});

    // Once nothing waits, the file starts afresh.
    ASSERT_TRUE(outbox->MarkSent(*outbox->Front()).ok());
    outbox.reset();
    Open();
    // Reopened with nothing waiting, the file holds only its header line.
    EXPECT_EQ(ReadFile(dir.File("outbox/sids.items")), "orva-outbox 2\n");
}

TEST_F(OutboxTest, WithoutItsMarkTheWaitingStartsAtTheFirstWholeItemAfterTheRoomGivenBack)
{
    {
        auto outbox = Open();
        for (int n = 1; n <= 400; ++n)
            ASSERT_TRUE(outbox->Append(Item(n, 570)).ok());
        for (int n = 1; n <= 300; ++n)
            ASSERT_TRUE(outbox->MarkSent(*outbox->Front()).ok());
    }
    // With the mark gone, the outbox has to find where waiting starts from the items file alone.
    std::filesystem::remove(dir.File("outbox/sids.sent"));
    // As a copy that filled the holes in, and as the file is, with them.
    const std::vector<std::string> copied = Waiting(dir.path());
    const std::vector<std::string> inPlace = [&] {
        auto outbox = Open();
        std::vector<std::string> items;
        // Capped at 400 items, so a walk that kept going would still end.
        for (std::optional<Outbox::Item> item; (item = outbox->Front()) && items.size() < 400;) {
            items.push_back(item->text);
            EXPECT_TRUE(outbox->MarkSent(*item).ok());
        }
        return items;
    }();
    for (const std::vector<std::string>& waiting : {copied, inPlace}) {
        // The 100 items never sent, 301 to 400, must all remain.
        ASSERT_GE(waiting.size(), 100u);
        EXPECT_LT(waiting.size(), 300u);  // those given back do not come again
        // Whole items, in order, up to the last.
        const std::size_t first = 401 - waiting.size();
        for (std::size_t i = 0; i < waiting.size(); ++i)
            ASSERT_EQ(waiting[i], Item(static_cast<int>(first + i), 570)) << i;
    }
}

TEST_F(OutboxTest, OnAFullDiskAnOutboxOpensAndItsItemsAreMarkedSent)
{
    SmallDisk disk(1024);
    // Mounting a small disk of its own needs root; without it the test is skipped.
    if (!disk.mounted())
        GTEST_SKIP() << "a small disk of its own needs root";
    constexpr int kItems = 800;  // about 480 KB
    constexpr int kSentBefore = 100;
    {
        auto opened = Outbox::Open(disk.path(), "sids", kNoLimit);
        ASSERT_TRUE(opened.ok()) << Describe(opened.status());
        for (int n = 1; n <= kItems; ++n)
            ASSERT_TRUE(opened.value()->Append(Item(n, 570)).ok()) << n;
        for (int n = 1; n <= kSentBefore; ++n)
            ASSERT_TRUE(opened.value()->MarkSent(*opened.value()->Front()).ok());
    }
    disk.FillRoom();

    // No room for a copy of what waits: it opens all the same, and sending
    // needs no room either.
    auto opened = Outbox::Open(disk.path(), "sids", kNoLimit);
    ASSERT_TRUE(opened.ok()) << Describe(opened.status());
    Outbox& outbox = *opened.value();
    // 700 items wait: 800 appended, less the 100 sent before the disk was filled.
    EXPECT_EQ(outbox.heldItems(), static_cast<std::uint64_t>(kItems - kSentBefore));
    for (int n = kSentBefore + 1; n <= kItems; ++n) {
        const std::optional<Outbox::Item> front = outbox.Front();
        ASSERT_TRUE(front);
        ASSERT_EQ(front->text, Item(n, 570));
        ASSERT_TRUE(outbox.MarkSent(*front).ok()) << n;
    }
    EXPECT_EQ(outbox.heldItems(), 0u);
    // The room of the sent items is back: new ones fit.
    ASSERT_TRUE(outbox.Append(Item(1, 570)).ok());
    EXPECT_EQ(outbox.Front()->text, Item(1, 570));
}

TEST_F(OutboxTest, AnItemIsOneLine)
{
    auto outbox = Open();
    // An empty item and one holding a line break are both refused, and nothing is stored.
    for (const char* bad : {"", "two\nlines"})
        EXPECT_FALSE(outbox->Append(bad).ok()) << bad;
    EXPECT_EQ(outbox->heldItems(), 0u);
}

TEST_F(OutboxTest, AFileThatIsNoOutboxIsRefusedNotOverwritten)
{
    std::filesystem::create_directory(dir.File("outbox"));
    // An empty file, a header without a number, one with a non-number and unrelated text must all
    // be refused. Each file is left byte for byte as it was.
    for (const char* text : {"", "orva-outbox\n", "orva-outbox x\n", "frames\n"}) {
        dir.Write("outbox/sids.items", text);
        const auto opened = Outbox::Open(dir.path(), "sids", kNoLimit);
        ASSERT_FALSE(opened.ok()) << text;
        EXPECT_EQ(opened.status().reason(), "not an outbox file") << text;
        EXPECT_EQ(ReadFile(dir.File("outbox/sids.items")), text);
    }
}

TEST(SentMark, TheNewestWholeMarkHoldsEvenWhenTheLastWriteWasTorn)
{
    TempDir dir;
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    const std::string path = dir.File("sids.sent");
    {
        SentMark mark;
        ASSERT_TRUE(mark.Open(path, folder).ok());
        // A new mark file reads as nothing sent yet.
        EXPECT_FALSE(mark.Read());  // new: nothing sent yet
        for (std::uint64_t offset : {100, 200, 300})
            ASSERT_TRUE(mark.Write({4, offset}).ok());
    }
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        std::optional<std::uint64_t> offset;
    };
    const std::string whole = ReadFile(path);
    // Three writes leave exactly two slots, so writes reuse the slots instead of growing the file.
    ASSERT_EQ(whole.size(), 2 * SentMark::kSlotBytes);
    // Per the case names the second slot holds the newest mark, 300. Spoiling or cutting it must
    // fall back to the other slot's 200, and spoiling both reads nothing.
    for (const Case& c :
         {Case{"as written", [](std::string&) {}, 300},
          Case{"the newest slot torn", [](std::string& t) { t[SentMark::kSlotBytes + 3] = 'x'; }, 200},
          Case{"the newest slot half written", [](std::string& t) { t.resize(SentMark::kSlotBytes + 10); }, 200},
          Case{"both spoilt", [](std::string& t) { t.assign(t.size(), ' '); }, std::nullopt}}) {
        std::string text = whole;
        c.spoil(text);
        std::ofstream(path, std::ios::trunc | std::ios::binary) << text;
        SentMark mark;
        ASSERT_TRUE(mark.Open(path, folder).ok());
        const auto read = mark.Read();
        EXPECT_EQ(read ? std::optional<std::uint64_t>(read->offset) : std::nullopt, c.offset) << c.what;
        if (read) {
            EXPECT_EQ(read->generation, 4u);
            // The next write goes over the older slot, never the one just read.
            ASSERT_TRUE(mark.Write({4, 999}).ok());
            SentMark again;
            ASSERT_TRUE(again.Open(path, folder).ok());
            EXPECT_EQ(again.Read()->offset, 999u) << c.what;
        }
    }
    ::close(folder);
}

TEST(LogFolderLock, OneHolderAtATimeNamedByItsPidAndADeadOneBlocksNobody)
{
    TempDir dir;
    const std::string folder = dir.File("logs");  // made by the first to take it
    {
        LogFolderLock first;
        ASSERT_TRUE(first.Take(folder).ok());
        // Taking a lock it already holds succeeds.
        EXPECT_TRUE(first.Take(folder).ok());  // its own, again
        LogFolderLock second;
        const Status refused = second.Take(folder);
        // The refusal names the holder's pid, here this same process, since both locks live in it.
        EXPECT_EQ(refused.reason(),
                  "in use by process " + std::to_string(::getpid()) + ", which logs live frames into it");
        EXPECT_EQ(refused.subject(), folder);
        EXPECT_FALSE(second.held());
        first.Release();
        // After Release the folder can be taken at once.
        EXPECT_TRUE(second.Take(folder).ok());  // let go, taken at once
    }
    // A holder that died without a word leaves the file, not the lock.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child takes the lock and exits at once without releasing it; its exit status tells
        // whether Take succeeded.
        LogFolderLock held;
        ::_exit(held.Take(folder).ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The lock file still names the dead child as holder.
    EXPECT_EQ(LogFolderLock::Holder(folder), std::optional<pid_t>(child));
    LogFolderLock after;
    // The lock ended with the child, so a new Take succeeds and the file now names this process.
    EXPECT_TRUE(after.Take(folder).ok());
    EXPECT_EQ(LogFolderLock::Holder(folder), std::optional<pid_t>(::getpid()));
}

}  // namespace
}  // namespace orva::test
