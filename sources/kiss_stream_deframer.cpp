/*
 * Buffers a KISS stream across Feed() calls and hands each finished frame to the handler, raw and
 * unescaped, at every FEND, while capping what an unfinished frame may hold.
 */
#include "sources/kiss_stream_deframer.h"

#include "sources/kiss_framing.h"

namespace orva {

void KissStreamDeframer::Feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t fend = bytes.find(kFend);
        const std::string_view body = bytes.substr(0, fend);

        if (discarding_) {
            dropped_ += body.size();
        } else if (pending_.size() + body.size() > kMaxFrameBytes) {
            dropped_ += pending_.size() + body.size();
            pending_.clear();
            discarding_ = true;
        } else {
            pending_ += body;
        }
        if (fend == std::string_view::npos)
            return;

        // A FEND closes the frame in hand and opens the next one.
        const bool hasContent = !pending_.empty() && !(pending_.size() == 1 && pending_[0] == kFend);
        if (!discarding_ && hasContent) {
            pending_ += kFend;
            const std::string_view raw = pending_;
            // Only the very first frame can lack an opening FEND; the unescaped copy drops both
            // delimiters.
            const std::string_view inner = raw.substr(raw.front() == kFend ? 1 : 0);
            UnescapeKiss(inner.substr(0, inner.size() - 1), unescaped_);
            handler_(raw, unescaped_);
        }
        discarding_ = false;
        pending_.assign(1, kFend);
        bytes.remove_prefix(fend + 1);
    }
}

void KissStreamDeframer::Reset()
{
    // dropped_ is left alone, so droppedBytes() stays a running total across resets.
    pending_.clear();
    discarding_ = false;
}

}  // namespace orva
