#pragma once

#include <cstdint>
#include <string_view>

namespace orva {

// Where the decoder and the readers report what the window shows: lines of
// the frame log (without line end) and the record browser's new maximum.
class DecodeSink {
public:
    virtual ~DecodeSink() = default;
    virtual void AppendFrameLog(std::string_view line) = 0;
    virtual void SetBrowserMaximum(std::int32_t maximum) = 0;
    // False when nobody reads the frame log: the readers then skip building
    // its texts, which costs more than decoding the frame.
    virtual bool WantsFrameLog() const { return true; }
};

// A sink that drops everything, for callers that only want the records.
class NullDecodeSink final : public DecodeSink {
public:
    void AppendFrameLog(std::string_view) override {}
    void SetBrowserMaximum(std::int32_t) override {}
    bool WantsFrameLog() const override { return false; }
};

}  // namespace orva
