#include "station/outbox.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "station/forwarder.h"

namespace orva {
namespace {

constexpr std::string_view kHeader = "orva-outbox ";
constexpr std::size_t kChunk = 64 * 1024;
// The room of sent items is given back in one go once this many bytes of
// them have gathered, so that a fast server does not cost a tidying per item.
constexpr std::uint64_t kCompactBytes = 64 * 1024;

Status Errno(const std::string& subject) { return Status::Failure(std::strerror(errno), subject); }

Status WriteAll(int fd, std::string_view bytes, const std::string& subject)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? Errno(subject) : Status::Failure("write error", subject);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

ssize_t ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset)
{
    ssize_t got;
    do
        got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    return got;
}

// Replaces `path` so that the file is either the old or the new one after a
// crash: `write` fills a temporary file (its descriptor and name given),
// which is fsynced and renamed, and the folder fsynced. A failure leaves
// the old file and no temporary one.
Status ReplaceFile(int folderFd, const std::string& path,
                   const std::function<Status(int fd, const std::string& temporary)>& write)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Errno(temporary);
    Status status = write(fd, temporary);
    if (status.ok() && ::fsync(fd) != 0)
        status = Errno(temporary);
    ::close(fd);
    if (status.ok() && ::rename(temporary.c_str(), path.c_str()) != 0)
        status = Errno(path);
    if (status.ok() && ::fsync(folderFd) != 0)
        status = Errno(path);
    if (!status.ok())
        ::unlink(temporary.c_str());
    return status;
}

Status ReplaceFile(int folderFd, const std::string& path, std::string_view content)
{
    return ReplaceFile(folderFd, path,
                       [content](int fd, const std::string& temporary) { return WriteAll(fd, content, temporary); });
}

std::string Header(std::uint64_t generation) { return std::string(kHeader) + std::to_string(generation) + "\n"; }

}  // namespace

Outbox::Outbox(std::string base, std::string name, std::uint64_t limitBytes)
    : base_(std::move(base)), name_(std::move(name)), limitBytes_(limitBytes)
{
}

Outbox::~Outbox()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

Result<std::unique_ptr<Outbox>> Outbox::Open(const std::string& folder, const std::string& name,
                                             std::uint64_t limitBytes)
{
    const std::string outboxFolder = (std::filesystem::path(folder) / "outbox").string();
    std::error_code error;
    std::filesystem::create_directories(outboxFolder, error);
    if (error)
        return Status::Failure(error.message(), outboxFolder);
    std::unique_ptr<Outbox> outbox(new Outbox(outboxFolder + "/" + name, name, limitBytes));
    outbox->folderFd_ = ::open(outboxFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (outbox->folderFd_ < 0)
        return Errno(outboxFolder);
    if (Status loaded = outbox->Load(); !loaded.ok())
        return loaded;
    return outbox;
}

Status Outbox::Load()
{
    const std::string path = base_ + ".items";
    if (::access(path.c_str(), F_OK) != 0) {
        if (Status made = ReplaceFile(folderFd_, path, Header(1)); !made.ok())
            return made;
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd_ < 0)
        return Errno(path);

    // The header, then the items up to the last whole line: a line without
    // its line break was cut short by a crash while it was appended.
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return Errno(path);
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
    std::string head(std::min<std::uint64_t>(size, 64), '\0');
    if (ReadAt(fd_, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
        return Errno(path);
    const std::size_t headerEnd = head.find('\n');
    const auto readsAsHeader = [&] {
        if (head.rfind(kHeader, 0) != 0 || headerEnd == std::string::npos)
            return false;
        const char* end = head.data() + headerEnd;
        const auto [stop, error] = std::from_chars(head.data() + kHeader.size(), end, generation_);
        return error == std::errc{} && stop == end;
    };
    if (!readsAsHeader())
        return Status::Failure("not an outbox file", path);
    headerBytes_ = headerEnd + 1;

    if (Status opened = mark_.Open(base_ + ".sent", folderFd_); !opened.ok())
        return opened;
    const std::optional<SentMark::Mark> mark = mark_.Read();
    // No mark of this generation: nothing sent yet, or a crash between a
    // compaction and its mark. Either way all of the file waits.
    std::uint64_t offset = mark && mark->generation == generation_ ? mark->offset : headerBytes_;
    if (!mark || mark->generation != generation_)
        offset = FirstItemAfterHoles(size);
    sentOffset_ = std::clamp(offset, headerBytes_, size);

    // Only what was not sent is read: the sent part may be a long run of
    // holes (Tidy).
    std::vector<char> buffer(kChunk);
    std::uint64_t lastLineEnd = sentOffset_;
    for (std::uint64_t at = sentOffset_; at < size;) {
        const ssize_t got = ReadAt(fd_, buffer.data(), buffer.size(), at);
        if (got <= 0)
            return got < 0 ? Errno(path) : Status::Failure("shorter than expected", path);
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[static_cast<std::size_t>(i)] != '\n')
                continue;
            lastLineEnd = at + static_cast<std::uint64_t>(i) + 1;
            ++heldItems_;
        }
        at += static_cast<std::uint64_t>(got);
    }
    if (lastLineEnd < size && ::ftruncate(fd_, static_cast<off_t>(lastLineEnd)) != 0)
        return Errno(path);
    fileBytes_ = lastLineEnd;
    punchedUpTo_ = headerBytes_;
    // Opening needs no room: a start on a full disk must still log and send.
    Tidy(true);
    return {};
}

std::uint64_t Outbox::FirstItemAfterHoles(std::uint64_t size) const
{
    // Sent items given back (Tidy) read as NUL bytes, or are holes after
    // the header's block, which a folder copied without them turns into
    // NULs: without a mark, "from the first item" means the first whole
    // one after them. An item itself never holds a NUL.
    std::uint64_t start = headerBytes_;
    bool midLine = false;
    constexpr off_t kHeaderBlock = 4096;
    if (::lseek(fd_, kHeaderBlock, SEEK_HOLE) == kHeaderBlock) {
        const off_t data = ::lseek(fd_, kHeaderBlock, SEEK_DATA);
        start = data < 0 ? size : static_cast<std::uint64_t>(data);
        midLine = true;
    }
    std::uint64_t first = start;
    std::vector<char> buffer(kChunk);
    for (std::uint64_t at = start; at < size;) {
        const ssize_t got = ReadAt(fd_, buffer.data(), buffer.size(), at);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            if (c == '\0') {
                midLine = true;
            } else if (c == '\n' && midLine) {
                first = at + static_cast<std::uint64_t>(i) + 1;
                midLine = false;
            }
        }
        at += static_cast<std::uint64_t>(got);
    }
    return midLine ? size : first;
}

Result<std::uint64_t> Outbox::Append(std::string_view item)
{
    const std::string path = base_ + ".items";
    if (item.empty() || item.find('\n') != std::string_view::npos)
        return Status::Failure("an outbox item is one line of text", path);
    std::string line(item);
    line += '\n';
    Status written = WriteAll(fd_, line, path);
    if (written.ok() && ::fdatasync(fd_) != 0)
        written = Errno(path);
    if (!written.ok()) {
        // A part written (a full disk) must not run into the next item.
        [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(fileBytes_));
        return written;
    }
    fileBytes_ += line.size();
    ++heldItems_;

    // The oldest go first: an item from this morning is worth less than
    // the one just heard, which may still reach the server.
    std::uint64_t dropped = 0;
    std::uint64_t droppedBytes = 0;
    while (heldBytes() - droppedBytes > limitBytes_ && heldItems_ - dropped > 1) {
        const std::optional<std::string> oldest = LineAt(sentOffset_ + droppedBytes);
        if (!oldest)
            return Errno(path);
        droppedBytes += oldest->size() + 1;
        ++dropped;
    }
    if (dropped > 0) {
        if (Status advanced = Advance(dropped, droppedBytes); !advanced.ok())
            return advanced;
    }
    return dropped;
}

std::optional<Outbox::Item> Outbox::Front()
{
    if (heldItems_ == 0)
        return std::nullopt;
    if (!front_) {
        std::optional<std::string> text = LineAt(sentOffset_);
        if (!text)
            return std::nullopt;
        front_ = Item{frontIndex_, std::move(*text)};
    }
    return front_;
}

std::vector<Outbox::Item> Outbox::FrontItems(std::size_t count)
{
    std::vector<Item> items;
    if (count == 0)
        return items;
    const std::optional<Item> front = Front();
    if (!front)
        return items;
    items.push_back(*front);
    std::uint64_t offset = sentOffset_ + front->text.size() + 1;
    while (items.size() < count && items.size() < heldItems_) {
        std::optional<std::string> text = LineAt(offset);
        if (!text)
            break;  // a read error: what was read still goes
        offset += text->size() + 1;
        items.push_back(Item{frontIndex_ + items.size(), std::move(*text)});
    }
    return items;
}

std::optional<std::string> Outbox::LineAt(std::uint64_t offset) const
{
    std::string line;
    char buffer[4096];
    for (std::uint64_t at = offset;;) {
        const ssize_t got = ReadAt(fd_, buffer, sizeof buffer, at);
        if (got <= 0)
            return std::nullopt;
        const std::string_view piece(buffer, static_cast<std::size_t>(got));
        const std::size_t end = piece.find('\n');
        line += piece.substr(0, end);
        if (end != std::string_view::npos)
            return line;
        at += static_cast<std::uint64_t>(got);
    }
}

Status Outbox::MarkSent(const Item& item)
{
    if (item.index != frontIndex_ || heldItems_ == 0)
        return {};  // dropped for the limit while it was on its way
    return Advance(1, item.text.size() + 1);
}

Status Outbox::MarkSent(const std::vector<Item>& items)
{
    // Those dropped for the limit while they were on their way are done
    // already; the rest start at the front.
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    for (const Item& item : items) {
        if (item.index < frontIndex_)
            continue;
        if (item.index != frontIndex_ + count || count == heldItems_)
            break;
        ++count;
        bytes += item.text.size() + 1;
    }
    return count == 0 ? Status{} : Advance(count, bytes);
}

Status Outbox::SetAside(const Item& item, const std::string& utcTime, int httpStatus, std::string_view answer)
{
    if (item.index != frontIndex_ || heldItems_ == 0)
        return {};
    const std::string path = rejectedPath();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Errno(path);
    const std::string line = utcTime + '\t' + std::to_string(httpStatus) + '\t' + item.text + '\t'
        + AnswerOnOneLine(answer) + '\n';
    Status status = WriteAll(fd, line, path);
    if (status.ok() && ::fdatasync(fd) != 0)
        status = Errno(path);
    ::close(fd);
    if (!status.ok())
        return status;
    ++setAside_;
    return Advance(1, item.text.size() + 1);
}

Status Outbox::Advance(std::uint64_t items, std::uint64_t bytes)
{
    sentOffset_ += bytes;
    heldItems_ -= items;
    frontIndex_ += items;
    front_.reset();
    if (Status written = WriteSentOffset(); !written.ok())
        return written;
    // The items are done once their mark is written: a tidying that fails
    // is no failed send.
    Tidy(false);
    return {};
}

Status Outbox::WriteSentOffset() { return mark_.Write({generation_, sentOffset_}); }

void Outbox::Tidy(bool starting)
{
    Status status;
    if (canPunch_ && sentOffset_ - punchedUpTo_ >= kCompactBytes)
        status = PunchOutSent();
    const bool empty = heldItems_ == 0 && sentOffset_ > headerBytes_;
    if (((empty && starting) || ((empty || !canPunch_) && WorthCopying())) && sentOffset_ >= nextCopyAt_) {
        status = CopyWaitingItems();
        // A copy that failed (a full disk) is not tried again at every
        // acceptance: each would read everything that waits.
        nextCopyAt_ = status.ok() ? 0 : sentOffset_ + kCompactBytes;
    }
    tidyProblem_ = status;
}

Status Outbox::PunchOutSent()
{
    // Whole blocks only, so that what the disk gives back is whole too;
    // the header's block stays, and so does the block of the first item
    // that waits.
    constexpr std::uint64_t kBlock = 4096;
    const std::uint64_t from = (std::max(punchedUpTo_, headerBytes_) + kBlock - 1) / kBlock * kBlock;
    const std::uint64_t to = sentOffset_ / kBlock * kBlock;
    if (to > from
        && ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                       static_cast<off_t>(to - from))
            != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            return Errno(base_ + ".items");
        canPunch_ = false;
        return {};
    }
    punchedUpTo_ = std::max(punchedUpTo_, to);
    return {};
}

bool Outbox::WorthCopying() const
{
    // Copying what waits costs as much as the bytes held: only once the
    // sent part is as large (and at least kCompactBytes), or a sixteenth
    // of the limit when that much waits for a server that is away.
    const std::uint64_t sentBytes = sentOffset_ - headerBytes_;
    return sentBytes >= std::max(kCompactBytes, std::min(heldBytes(), limitBytes_ / 16));
}

Status Outbox::CopyWaitingItems()
{
    const std::string path = base_ + ".items";
    const std::string header = Header(generation_ + 1);
    // The new file: the next generation's header, then what still waits.
    const Status replaced = ReplaceFile(folderFd_, path, [&](int fd, const std::string& temporary) {
        Status status = WriteAll(fd, header, temporary);
        std::vector<char> buffer(kChunk);
        for (std::uint64_t at = sentOffset_; status.ok() && at < fileBytes_;) {
            const ssize_t got = ReadAt(fd_, buffer.data(), std::min<std::uint64_t>(buffer.size(), fileBytes_ - at), at);
            if (got <= 0)
                return got < 0 ? Errno(path) : Status::Failure("shorter than expected", path);
            status = WriteAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(got)), temporary);
            at += static_cast<std::uint64_t>(got);
        }
        return status;
    });
    if (!replaced.ok())
        return replaced;  // the old file and its mark still hold
    const int compacted = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (compacted < 0)
        return Errno(path);
    ::close(fd_);
    fd_ = compacted;
    ++generation_;
    fileBytes_ = header.size() + (fileBytes_ - sentOffset_);
    headerBytes_ = header.size();
    sentOffset_ = headerBytes_;
    punchedUpTo_ = headerBytes_;
    return WriteSentOffset();
}

}  // namespace orva
