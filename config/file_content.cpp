#include "config/file_content.h"

#include "config/regular_file.h"

namespace orva {
namespace {

FileContent Failure(std::string reason)
{
    return {{}, std::move(reason)};
}

}  // namespace

FileContent ReadWholeFile(const std::string& path, std::uint64_t maxBytes)
{
    const OpenedFile file = OpenRegularFile(path);
    if (!file.ok())
        return Failure(file.error);
    if (file.size > maxBytes)
        return Failure("file too large (" + std::to_string(file.size) + " bytes; at most "
                       + std::to_string(maxBytes) + " are read)");

    FileContent content;
    content.bytes.resize(static_cast<std::size_t>(file.size));
    std::size_t filled = 0;
    // The file may shrink or grow while we read it: take what is there, up
    // to the bound. A file of exactly the bound has grown only once a byte
    // beyond it can be read.
    for (;;) {
        if (filled == content.bytes.size())
            content.bytes.resize(content.bytes.size() + 65536);
        const std::size_t wanted = content.bytes.size() - filled;
        std::string error;
        const std::size_t got = ReadAt(file.file.get(), filled, content.bytes.data() + filled, wanted, error);
        if (!error.empty())
            return Failure(error);
        filled += got;
        if (filled > maxBytes)
            return Failure("file grew beyond " + std::to_string(maxBytes) + " bytes while reading");
        if (got < wanted)
            break;  // the end of the file
    }
    content.bytes.resize(filled);
    return content;
}

}  // namespace orva
