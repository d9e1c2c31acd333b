#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/status.h"

namespace orva {

// How far an outbox's items were accepted: "generation GEN, up to byte
// OFFSET" in a small file, updated after every acceptance with one write
// and one fdatasync. The file has two slots used in turn, each with a
// sequence number and a checksum: a write cut short by a crash spoils only
// the slot being written, and the other still holds the mark before it.
class SentMark {
public:
    struct Mark {
        std::uint64_t generation = 0;
        std::uint64_t offset = 0;
    };

    SentMark() = default;
    ~SentMark();
    SentMark(const SentMark&) = delete;
    SentMark& operator=(const SentMark&) = delete;

    // Opens (makes) the file; `folderFd` is its folder, fsynced when the
    // file is new so that the file itself survives a crash.
    Status Open(const std::string& path, int folderFd);
    // The newest whole mark; nothing when there is none.
    std::optional<Mark> Read();
    Status Write(Mark mark);

    static constexpr std::size_t kSlotBytes = 96;  // three 20-digit numbers and a checksum fit

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t sequence_ = 0;  // of the newest mark written or read
};

}  // namespace orva
