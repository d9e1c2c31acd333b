#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace orva {

// The pieces conf.ini and limits.ini are made of. Both are "key = value"
// lines with comments; each parser decides what its keys and values mean.

// Text editors on other systems start UTF-8 files with a byte-order mark;
// it is not part of the first line.
std::string_view WithoutByteOrderMark(std::string_view text);

// `text` without the blanks around it. conf.ini keeps a tab as part of a
// value, so its parser passes " " alone.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " \t");

// A line whose first character after blanks is "#" or ";" is a comment.
bool IsCommentLine(std::string_view line);

// A "#" or ";" after a blank starts a comment to the end of the line; the
// blanks before it only separate it. One inside a word is left alone: it is
// more likely part of a name (or a slip to be reported) than a comment.
std::string_view WithoutComment(std::string_view text);

struct IniEntry {
    std::string_view key;  // as written: blanks and all
    std::string_view value;  // everything after the first "="
};

// Splits a line at its first "="; nothing for a line without one.
std::optional<IniEntry> SplitIniEntry(std::string_view line);

struct IniLine {
    int number = 0;  // counted from 1
    std::string_view text;  // without its line end; empty when overlong
    bool overlong = false;  // longer than the reader keeps
};

// Cuts INI text into lines, whole or as it arrives in pieces. CR LF, CR and
// LF each end a line; a byte-order mark before the first line is dropped.
// A line longer than `maxLineBytes` is passed on as overlong instead, so
// that a file of any size is read in bounded memory.
class IniLineReader {
public:
    explicit IniLineReader(std::size_t maxLineBytes = std::numeric_limits<std::size_t>::max())
        : maxLineBytes_(maxLineBytes)
    {
    }

    // `onLine(const IniLine&)` for every line that ends in `piece`.
    template <typename OnLine>
    void Feed(std::string_view piece, OnLine&& onLine);
    // `onLine` for the last line, when the text does not end with a line end.
    template <typename OnLine>
    void Finish(OnLine&& onLine);

private:
    template <typename OnLine>
    void FeedText(std::string_view piece, OnLine& onLine);
    template <typename OnLine>
    void End(std::string_view text, OnLine& onLine);

    std::size_t maxLineBytes_;
    std::string pending_;  // the start of a line that a piece cut off
    bool overlong_ = false;
    bool afterCr_ = false;  // a CR ended the last piece: an LF may follow
    std::string head_;  // the first bytes, until a byte-order mark can be told
    bool started_ = false;  // past the byte-order mark
    int number_ = 0;
};

// Every line of `text`, as IniLineReader cuts it.
template <typename OnLine>
void ForEachIniLine(std::string_view text, OnLine&& onLine)
{
    IniLineReader reader;
    reader.Feed(text, onLine);
    reader.Finish(onLine);
}

template <typename OnLine>
void IniLineReader::Feed(std::string_view piece, OnLine&& onLine)
{
    if (!started_) {
        constexpr std::size_t kMarkBytes = 3;
        const std::size_t taken = std::min(piece.size(), kMarkBytes - head_.size());
        head_.append(piece.substr(0, taken));
        piece.remove_prefix(taken);
        if (head_.size() < kMarkBytes)
            return;
        started_ = true;
        const std::string head = std::move(head_);
        FeedText(WithoutByteOrderMark(head), onLine);
    }
    FeedText(piece, onLine);
}

template <typename OnLine>
void IniLineReader::FeedText(std::string_view piece, OnLine& onLine)
{
    if (afterCr_ && !piece.empty()) {
        if (piece.front() == '\n')
            piece.remove_prefix(1);
        afterCr_ = false;
    }
    while (!piece.empty()) {
        const auto end = piece.find_first_of("\r\n");
        const std::string_view part = piece.substr(0, end);
        if (end == std::string_view::npos) {
            // The line goes on in the next piece; only its start is kept.
            if (pending_.size() + part.size() > maxLineBytes_)
                overlong_ = true;
            else
                pending_.append(part);
            return;
        }
        End(part, onLine);
        const bool crLf = piece[end] == '\r' && end + 1 < piece.size() && piece[end + 1] == '\n';
        afterCr_ = piece[end] == '\r' && end + 1 == piece.size();
        piece.remove_prefix(end + (crLf ? 2 : 1));
    }
}

template <typename OnLine>
void IniLineReader::Finish(OnLine&& onLine)
{
    if (!started_) {
        started_ = true;
        const std::string head = std::move(head_);
        FeedText(WithoutByteOrderMark(head), onLine);
    }
    if (!pending_.empty() || overlong_)
        End({}, onLine);
}

template <typename OnLine>
void IniLineReader::End(std::string_view text, OnLine& onLine)
{
    IniLine line;
    line.number = ++number_;
    if (pending_.empty() && !overlong_) {
        line.overlong = text.size() > maxLineBytes_;
        line.text = line.overlong ? std::string_view() : text;
        onLine(static_cast<const IniLine&>(line));
        return;
    }
    if (pending_.size() + text.size() > maxLineBytes_)
        overlong_ = true;
    else
        pending_.append(text);
    line.overlong = overlong_;
    line.text = overlong_ ? std::string_view() : std::string_view(pending_);
    onLine(static_cast<const IniLine&>(line));
    pending_.clear();
    overlong_ = false;
}

}  // namespace orva
