// Any bytes as a KISS log.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sources/kiss_file_reader.h"
#include "tests/fuzz/decoding_observer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orva::fuzz::DecodingObserver decoding;
    // The observer decodes every beacon the reader hands out, so fuzzed bytes also reach the
    // decoder.
    orva::ReadKissBytes(std::string_view(reinterpret_cast<const char*>(data), size), decoding);
    return 0;
}
