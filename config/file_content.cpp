#include "config/file_content.h"

#include "config/regular_file.h"

namespace orva {

Result<std::string> ReadWholeFile(const std::string& path, std::uint64_t maxBytes)
{
    const Result<OpenedFile> file = OpenRegularFile(path);
    if (!file.ok())
        return file.status();
    if (file->size > maxBytes)
        return Status::Failure("file too large (" + std::to_string(file->size) + " bytes; at most "
                                   + std::to_string(maxBytes) + " are read)",
                               path);

    std::string bytes(static_cast<std::size_t>(file->size), '\0');
    std::size_t filled = 0;
    // The file may shrink or grow while we read it: take what is there, up
    // to the bound. A file of exactly the bound has grown only once a byte
    // beyond it can be read.
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 65536);
        const std::size_t wanted = bytes.size() - filled;
        Status failure;
        const std::size_t got = ReadAt(file->file.get(), filled, bytes.data() + filled, wanted, failure);
        if (!failure.ok())
            return failure.About(path);
        filled += got;
        if (filled > maxBytes)
            return Status::Failure("file grew beyond " + std::to_string(maxBytes) + " bytes while reading", path);
        if (got < wanted)
            break;  // the end of the file
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace orva
