// Any bytes as a SatNOGS export.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sources/satnogs_csv_reader.h"
#include "tests/fuzz/decoding_observer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orva::fuzz::DecodingObserver decoding;
    // Each beacon the export yields is decoded and its stations copied, so fuzzed bytes reach the
    // decoder too.
    orva::ReadSatnogsBytes(std::string_view(reinterpret_cast<const char*>(data), size), decoding);
    return 0;
}
