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
// Compacting copies the items not yet sent into a new file of the next
// generation; a NAME.sent of an older generation then means "from the
// first item", so a crash at any point loses nothing and sends nothing twice.
class Outbox {
public:
    // An item waiting; `index` tells it apart from later ones even when
    // compaction moves it within the file.
    struct Item {
        std::uint64_t index = 0;
        std::string text;
    };

    // Opens NAME's outbox in `folder`/outbox (made when missing), drops a
    // last line cut short by a crash, and compacts it. At most `limitBytes`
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
    std::uint64_t heldBytes() const { return fileBytes_ - sentOffset_; }
    const std::string& name() const { return name_; }
    std::string rejectedPath() const { return base_ + ".rejected"; }

private:
    Outbox(std::string base, std::string name, std::uint64_t limitBytes);
    Status Load();
    // The line that starts at `offset`, without its line break.
    std::optional<std::string> LineAt(std::uint64_t offset) const;
    Status Advance(std::uint64_t items, std::uint64_t bytes);
    Status WriteSentOffset();
    Status Compact();
    bool WorthCompacting() const;

    std::string base_;  // "<folder>/outbox/NAME"
    std::string name_;
    std::uint64_t limitBytes_;
    int fd_ = -1;        // NAME.items, open for appending and reading
    int folderFd_ = -1;  // for fsyncing renames
    SentMark mark_;
    std::uint64_t generation_ = 1;
    std::uint64_t headerBytes_ = 0;
    std::uint64_t fileBytes_ = 0;
    std::uint64_t sentOffset_ = 0;
    std::uint64_t heldItems_ = 0;
    std::uint64_t frontIndex_ = 0;
    std::optional<Item> front_;  // read once, kept while it is retried
};

}  // namespace orva
