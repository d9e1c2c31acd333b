// Any bytes as a KISS log.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sources/kiss_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto session = std::make_unique<orva::DecoderSession>();
    orva::NullDecodeSink sink;
    orva::LoadObserver observer;
    orva::LoadRun run{*session, sink, observer, {}, {}};
    orva::LoadKissBytes(std::string_view(reinterpret_cast<const char*>(data), size), run);
    return 0;
}
