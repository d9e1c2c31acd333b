/*
 * MemoryBytes hands out slices of a view it does not own. FileBytes keeps the piece it read last,
 * so reads inside it need no file access, and on a short read it records any failure in status_
 * and shrinks its size to where the data ended.
 */
#include "sources/byte_source.h"

#include <algorithm>

namespace orva {

std::string_view MemoryBytes::Read(std::uint64_t offset, std::size_t length)
{
    if (offset >= bytes_.size())
        return {};
    return bytes_.substr(static_cast<std::size_t>(offset), length);
}

Result<std::unique_ptr<FileBytes>> FileBytes::Open(const std::string& path)
{
    Result<OpenedFile> opened = OpenRegularFile(path);
    if (!opened.ok())
        return opened.status();
    return std::unique_ptr<FileBytes>(new FileBytes(std::move(opened->file), path, opened->size));
}

std::string_view FileBytes::Read(std::uint64_t offset, std::size_t length)
{
    if (offset >= size_)
        return {};
    // Clamped to what is left: size 100, offset 90, length 64 gives 10.
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    // Readers step back and forth within a piece: serve those from memory.
    if (offset >= pieceStart_ && offset + length <= pieceStart_ + piece_.size())
        return std::string_view(piece_).substr(static_cast<std::size_t>(offset - pieceStart_), length);

    piece_.resize(length);
    Status failure;
    const std::size_t filled = ReadAt(file_.get(), offset, piece_.data(), length, failure);
    if (!failure.ok())
        status_ = failure.About(path_);
    // From here on, reads at or past offset + filled return empty, which ends ForEachPiece.
    if (filled < length)
        size_ = offset + filled;  // the file ends here for us
    piece_.resize(filled);
    pieceStart_ = offset;
    return piece_;
}

}  // namespace orva
