#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "station/sent_mark.h"

namespace orva {

// What a forwarder still has to deliver, kept on disk so that nothing is
// lost when the program, the network or the server goes down.
//
// In `<folder>/outbox/`, for the forwarder NAME:
//   NAME.items     "orva-outbox GENERATION" on the first line, then one item
//                  a line, appended and fsynced, in the order received;
//   NAME.sent      the generation and byte offset of the first item not
//                  yet accepted, written and fdatasynced after each
//                  acceptance (SentMark: safe against a torn write);
//   NAME.rejected  one line per item a server refused (SetAside).
// The room of sent items goes back to the disk without needing any: their
// blocks are punched out of the file, whose offsets stay as they are. Once
// nothing waits, the file starts afresh as a new one of the next
// generation; a NAME.sent of an older generation then means "from the
// first item", so a crash at any point loses nothing and sends nothing
// twice. Where the file system cannot punch holes, the items not yet sent
// are copied into the new file instead. Either way a tidying that fails
// (a full disk) leaves the file as it was and sending goes on.
class Outbox {
public:
    // An item waiting; `index` tells it apart from later ones even when
    // compaction moves it within the file.
    struct Item {
        std::uint64_t index = 0;
        std::string text;
    };

    // Opens NAME's outbox in `folder`/outbox (made when missing) and drops a
    // last line cut short by a crash; it needs no room for a copy. At most `limitBytes`
    // of items wait; Append drops the oldest beyond that.
    static Result<std::unique_ptr<Outbox>> Open(const std::string& folder, const std::string& name,
                                                std::uint64_t limitBytes);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Appends an item (one line of text: no line break, not empty) and
    // fsyncs it. Returns how many of the oldest items were dropped to keep
    // within the limit.
    Result<std::uint64_t> Append(std::string_view item);

    // The oldest item not yet accepted, or nothing when all were.
    std::optional<Item> Front();
    // Up to `count` of the oldest items not yet accepted, in order: what one
    // request may carry to a server that takes several at once.
    std::vector<Item> FrontItems(std::size_t count);
    // The server accepted `item`; an item already dropped for the limit is
    // not marked twice.
    Status MarkSent(const Item& item);
    // The server accepted `items`, consecutive ones from the front (as
    // FrontItems handed them out), marked with one write.
    Status MarkSent(const std::vector<Item>& items);
    // The server refused `item` for good: a line "UTC-TIME<TAB>STATUS<TAB>
    // ITEM<TAB>the first 200 bytes of the answer" goes to NAME.rejected
    // (control characters become spaces), then the item counts as done.
    Status SetAside(const Item& item, const std::string& utcTime, int httpStatus, std::string_view answer);

    std::uint64_t heldItems() const { return heldItems_; }
    // Items set aside since the outbox was opened.
    std::uint64_t setAsideItems() const { return setAside_; }
    std::uint64_t heldBytes() const { return fileBytes_ - sentOffset_; }
    const std::string& name() const { return name_; }
    std::string rejectedPath() const { return base_ + ".rejected"; }
    // Why the room of sent items could not be given back the last time it
    // was tried; ok when it could, or was not needed.
    const Status& tidyProblem() const { return tidyProblem_; }

private:
    Outbox(std::string base, std::string name, std::uint64_t limitBytes);
    Status Load();
    std::uint64_t FirstItemAfterHoles(std::uint64_t size) const;
    // The line that starts at `offset`, without its line break.
    std::optional<std::string> LineAt(std::uint64_t offset) const;
    Status Advance(std::uint64_t items, std::uint64_t bytes);
    Status WriteSentOffset();
    // Gives back the room of sent items when it is worth it; `starting`:
    // the file starts afresh whenever nothing waits, however little was sent.
    void Tidy(bool starting);
    Status PunchOutSent();
    Status StartAfresh();
    Status CopyWaitingItems();
    bool WorthCopying() const;

    std::string base_;  // "<folder>/outbox/NAME"
    std::string name_;
    std::uint64_t limitBytes_;
    int fd_ = -1;  // NAME.items, open for appending and reading
    int folderFd_ = -1;  // for fsyncing renames
    SentMark mark_;
    std::uint64_t generation_ = 1;
    std::uint64_t headerBytes_ = 0;
    std::uint64_t fileBytes_ = 0;
    std::uint64_t sentOffset_ = 0;
    std::uint64_t punchedUpTo_ = 0;  // sent bytes before this are holes
    bool canPunch_ = true;  // false where the file system cannot
    std::uint64_t nextCopyAt_ = 0;  // after a failed copy, the next waits for more sent
    Status tidyProblem_;
    std::uint64_t heldItems_ = 0;
    std::uint64_t setAside_ = 0;
    std::uint64_t frontIndex_ = 0;
    std::optional<Item> front_;  // read once, kept while it is retried
};

}  // namespace orva
