#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"

namespace orva {

// Files larger than this are refused rather than read: the store holds
// 50,000 records, a few dozen megabytes of log at most.
inline constexpr std::uint64_t kMaxInputBytes = 512ull * 1024 * 1024;

// Reads a whole regular file in one go. Directories, devices, pipes and
// files above `maxBytes` give a failure about `path` and no bytes.
Result<std::string> ReadWholeFile(const std::string& path, std::uint64_t maxBytes = kMaxInputBytes);

}  // namespace orva
