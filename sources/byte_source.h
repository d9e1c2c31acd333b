#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"
#include "config/regular_file.h"

namespace orva {

// Bytes that the readers take in pieces, wherever they are: a file of any
// size is never held whole, only the piece being looked at.
class ByteSource {
public:
    static constexpr std::size_t kPieceBytes = kFilePieceBytes;

    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // How much the readers ask for at once.
    std::size_t pieceBytes() const { return pieceBytes_; }
    // Up to `length` bytes from `offset`, valid until the next call; shorter
    // only at the end. An error cuts the source short there and status()
    // says why. It is kept rather than returned from Read(): a source cut
    // short is a state the readers live with, taking the frames before the
    // cut, and the caller asks once at the end why the bytes ran out.
    virtual std::string_view Read(std::uint64_t offset, std::size_t length) = 0;
    const Status& status() const { return status_; }

protected:
    Status status_;
    std::size_t pieceBytes_ = kPieceBytes;
};

// Bytes already in memory (tests, the fuzzers).
class MemoryBytes final : public ByteSource {
public:
    // Tests choose tiny pieces to put piece boundaries everywhere.
    explicit MemoryBytes(std::string_view bytes, std::size_t pieceBytes = kPieceBytes) : bytes_(bytes)
    {
        pieceBytes_ = pieceBytes;
    }
    std::uint64_t size() const override { return bytes_.size(); }
    std::string_view Read(std::uint64_t offset, std::size_t length) override;

private:
    std::string_view bytes_;
};

// A regular file, read in pieces. Its size is taken when it is opened: a
// day's log that grows meanwhile is read as it was then.
class FileBytes final : public ByteSource {
public:
    // Directories, devices and pipes are refused with the reason.
    static Result<std::unique_ptr<FileBytes>> Open(const std::string& path);
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::uint64_t size() const override { return size_; }
    std::string_view Read(std::uint64_t offset, std::size_t length) override;

private:
    FileBytes(FileDescriptor file, std::string path, std::uint64_t size)
        : file_(std::move(file)), path_(std::move(path)), size_(size)
    {
    }

    FileDescriptor file_;
    std::string path_;  // what a read error is about
    std::uint64_t size_;
    std::string piece_;  // the bytes read last
    std::uint64_t pieceStart_ = 0;
};

// Calls `visit` with consecutive pieces from `offset` to the end.
template <typename Visit>
void ForEachPiece(ByteSource& source, std::uint64_t offset, Visit&& visit)
{
    while (offset < source.size()) {
        const std::string_view piece = source.Read(offset, source.pieceBytes());
        if (piece.empty())
            return;
        visit(piece);
        offset += piece.size();
    }
}

}  // namespace orva
