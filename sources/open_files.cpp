#include "sources/open_files.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "sources/kiss_file_reader.h"
#include "sources/satnogs_csv_reader.h"

namespace orva {
namespace {

// Takes the first record and ends the load there.
class FirstRecord final : public LoadObserver, public RecordStream {
public:
    void Take(const TelemetryRecord&, const FrameBuffer&) override { found_ = true; }
    bool Cancelled() const override { return found_; }

private:
    bool found_ = false;
};

}  // namespace

SourceKind SourceKindForPath(const std::string& path)
{
    constexpr std::string_view kKissExtension = ".kss";
    if (path.size() < kKissExtension.size())
        return SourceKind::Satnogs;
    const bool kiss = std::equal(kKissExtension.begin(), kKissExtension.end(),
                                 path.end() - static_cast<std::ptrdiff_t>(kKissExtension.size()),
                                 [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return kiss ? SourceKind::Kiss : SourceKind::Satnogs;
}

void LoadFile(const std::string& path, SourceKind kind, LoadRun& run)
{
    run.observer.FileStarting(path);
    if (kind == SourceKind::Kiss)
        LoadKissFile(path, run);
    else
        LoadSatnogsCsv(path, run);
}

void LoadEntries(const std::vector<std::string>& entries, SourceKind kind, LoadRun& run)
{
    for (const std::string& path : entries) {
        if (run.observer.Cancelled())
            return;
        LoadFile(path, kind, run);
    }
}

bool FindsFrames(const std::string& path, SourceKind kind)
{
    const auto session = std::make_unique<DecoderSession>();
    NullDecodeSink sink;
    FirstRecord first;
    LoadRun run{*session, sink, first, {}, {}, &first};
    LoadFile(path, kind, run);
    return run.counts.decoded > 0;
}

}  // namespace orva
