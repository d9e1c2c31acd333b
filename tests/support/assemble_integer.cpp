#include "tests/support/assemble_integer.h"

#include <limits>

namespace orva {

double AssembleInteger(std::span<const std::uint8_t> sequence, std::int32_t first, std::int32_t last, bool unsignedFlag,
                       Notifier& notifier)
{
    const auto highest = static_cast<std::int64_t>(sequence.size());
    std::int64_t top = last < 1 ? highest : last;
    if (first > top || first < 0) {
        notifier.ShowInformation(kBadRangeMessage);
        return -1;
    }
    // The loop counter of the original assembler is 16 bits wide; positions
    // outside the sequence or beyond that counter are a silent 0.
    if (first < 1 || top > highest || top > std::numeric_limits<std::int16_t>::max())
        return 0;

    auto byteAt = [&](std::int64_t position) { return static_cast<double>(sequence[position - 1]); };
    double result = byteAt(first);
    double multiplier = 1;
    for (std::int64_t i = first + 1; i <= top; ++i) {
        multiplier *= 256;
        const double byte = byteAt(i);
        if (i == top && !unsignedFlag && byte > 127)
            result += (byte - 256) * multiplier;
        else
            result += byte * multiplier;
    }
    return result;
}

}  // namespace orva
