#pragma once

#include <cstdint>
#include <string>

namespace orva {

// Files larger than this are refused rather than read: the store holds
// 50,000 records, a few dozen megabytes of log at most.
inline constexpr std::uint64_t kMaxInputBytes = 512ull * 1024 * 1024;

struct FileContent {
    std::string bytes;
    std::string error;  // empty when the whole file was read
    bool ok() const { return error.empty(); }
};

// Reads a whole regular file in one go. Directories, devices, pipes and
// files above `maxBytes` give an error naming the reason and no bytes.
FileContent ReadWholeFile(const std::string& path, std::uint64_t maxBytes = kMaxInputBytes);

}  // namespace orva
