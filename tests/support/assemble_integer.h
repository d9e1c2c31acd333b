#pragma once

#include <cstdint>
#include <span>

#include "tests/support/notifier.h"

namespace orva {

inline constexpr const char* kBadRangeMessage = "Start record can not be greater then End record...!";

// Assembles positions first..last of a byte sequence into one integer, the
// lowest position being the least significant byte. Positions count from 1:
// sequence[0] is position 1. A last below 1 means "up to the end". With
// unsignedFlag false and at least two bytes, bit 7 of the byte at last is the
// sign. A reversed or negative range is reported through the notifier and
// gives -1; any other impossible range gives 0.
double AssembleInteger(std::span<const std::uint8_t> sequence, std::int32_t first, std::int32_t last, bool unsignedFlag,
                       Notifier& notifier);

}  // namespace orva
