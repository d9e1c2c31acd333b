#include "sources/kiss_framing.h"

namespace orva {
namespace {

// One left-to-right pass replacing the pair (kFesc, second) by `with`;
// pairs never overlap.
void ReplaceEscapePair(std::string_view in, char second, char with, std::string& out)
{
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == kFesc && i + 1 < in.size() && in[i + 1] == second) {
            out.push_back(with);
            ++i;
        } else {
            out.push_back(in[i]);
        }
    }
}

}  // namespace

void UnescapeKiss(std::string_view frame, std::string& out)
{
    if (frame.find(kFesc) == std::string_view::npos) {
        out.assign(frame);
        return;
    }
    std::string firstPass;
    ReplaceEscapePair(frame, kTfend, kFend, firstPass);
    ReplaceEscapePair(firstPass, kTfesc, kFesc, out);
}

std::string EscapeKiss(std::string_view frame)
{
    std::string out;
    out.reserve(frame.size() + 8);
    for (char c : frame) {
        if (c == kFend) {
            out += kFesc;
            out += kTfend;
        } else if (c == kFesc) {
            out += kFesc;
            out += kTfesc;
        } else {
            out += c;
        }
    }
    return out;
}

std::string KissDataFrame(std::string_view payload, char command)
{
    std::string frame(1, kFend);
    frame += EscapeKiss(std::string(1, command));
    frame += EscapeKiss(payload);
    frame += kFend;
    return frame;
}

std::string KissTimestampFrame(std::string_view text)
{
    std::string frame{kFend, kTimestampCommand};
    frame += text;
    frame += kFend;
    return frame;
}

std::string KissMillisecondFrame(std::uint64_t milliseconds)
{
    std::string body;
    for (int shift = 56; shift >= 0; shift -= 8)
        body += static_cast<char>((milliseconds >> shift) & 0xFF);
    return std::string{kFend, kTimestampCommand} + EscapeKiss(body) + kFend;
}

}  // namespace orva
