#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orva {

// Cuts a KISS byte stream into frames, however TCP splits or joins them.
// Bytes are kept across Feed() calls; at every FEND the bytes since the
// previous one form a frame. Each frame is handed on twice: as received
// (from its opening FEND, when there was one, to its closing FEND, escapes
// intact) and unescaped (command byte first). Empty frames between two
// FENDs are skipped.
class KissStreamDeframer {
public:
    using FrameHandler = std::function<void(std::string_view raw, std::string_view unescaped)>;

    // Bytes of an unfinished frame beyond this are dropped, and the stream
    // picks up again after the next FEND: a sender that never sends FEND
    // must not fill memory. An escaped beacon is at most 2 + 2 * 273 bytes.
    static constexpr std::size_t kMaxFrameBytes = 4096;

    explicit KissStreamDeframer(FrameHandler handler) : handler_(std::move(handler)) {}

    void Feed(std::string_view bytes);
    // Forgets an unfinished frame (a new connection starts afresh).
    void Reset();

    std::size_t droppedBytes() const { return dropped_; }
    std::size_t pendingBytes() const { return pending_.size(); }

private:
    FrameHandler handler_;
    std::string pending_;  // the unfinished frame, with its opening FEND if any
    std::string unescaped_;
    bool discarding_ = false;  // dropping an overlong frame until the next FEND
    std::size_t dropped_ = 0;
};

}  // namespace orva
