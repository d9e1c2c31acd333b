/*
 * Reads the files of an open command with one KissLogReader or the SatNOGS reader, and counts
 * files, unreadable files and beacons on their way to the caller's observer. Read puts a Counting
 * wrapper around the observer for one file. ReadAll checks for cancellation between files.
 * FindsFrames takes the same path with an observer that cancels at its first beacon, so decoding
 * ends there.
 */
#include "sources/open_files.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "sources/byte_source.h"
#include "sources/satnogs_csv_reader.h"

namespace orva {

// Passes everything on, counting the beacons.
class FileReading::Counting final : public FrameObserver {
public:
    Counting(FrameObserver& observer, std::int64_t& beacons) : observer_(observer), beacons_(beacons) {}

    // Only Beacon adds anything here; every other call is passed on unchanged, so the wrapped
    // observer sees the same beacons.
    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override
    {
        ++beacons_;
        observer_.Beacon(receiveTime, beacon, heardBy);
    }
    bool WantsFrameLog() const override { return observer_.WantsFrameLog(); }
    void FrameLog(std::string_view line) override { observer_.FrameLog(line); }
    void ProgressMaximum(std::int32_t maximum) override { observer_.ProgressMaximum(maximum); }
    void Progress(std::int32_t value) override { observer_.Progress(value); }
    bool Cancelled() const override { return observer_.Cancelled(); }

private:
    FrameObserver& observer_;
    std::int64_t& beacons_;
};

namespace {

// Takes the first beacon and ends the reading there.
class FirstBeacon final : public FrameObserver {
public:
    void Beacon(std::string_view, BeaconBytes, HeardBy) override { found_ = true; }
    // Both readers' decoding loops check Cancelled, so decoding goes no further than the first
    // beacon.
    bool Cancelled() const override { return found_; }

private:
    bool found_ = false;
};

}  // namespace

SourceKind SourceKindForPath(const std::string& path)
{
    constexpr std::string_view kKissExtension = ".kss";
    // A path shorter than ".kss" cannot end in it, and this check also keeps path.end() minus four
    // inside the string.
    if (path.size() < kKissExtension.size())
        return SourceKind::Satnogs;
    // Only the path's characters are lowered, so "LOG.KSS" matches the lower-case pattern.
    const bool kiss = std::equal(kKissExtension.begin(), kKissExtension.end(),
                                 path.end() - static_cast<std::ptrdiff_t>(kKissExtension.size()),
                                 [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return kiss ? SourceKind::Kiss : SourceKind::Satnogs;
}

void FileReading::Read(const std::string& path, SourceKind kind)
{
    observer_.FileStarting(path);
    ++counts_.files;
    if (kind == SourceKind::Satnogs) {
        // A SatNOGS file starts with an empty progress range and a file line in the frame log,
        // while the KISS reader sets its own maximum once it has counted FENDs.
        observer_.ProgressMaximum(0);
        observer_.FrameLog("file: " + path);
        observer_.Progress(0);
    }
    // The wrapper lasts for this file only, but it adds to counts_.beacons, which keeps growing
    // from file to file.
    Counting counting(observer_, counts_.beacons);
    const auto read = [&](ByteSource& bytes) {
        if (kind == SourceKind::Kiss)
            kiss_.Read(bytes, counting);
        else
            ReadSatnogs(bytes, counting);
    };
    Result<std::unique_ptr<FileBytes>> file = FileBytes::Open(path);
    if (file.ok()) {
        read(**file);
        if (const Status& cutShort = (*file)->status(); !cutShort.ok()) {
            observer_.ReadFailed(cutShort);
            ++counts_.unreadable;
        }
    } else {
        // A file that cannot be opened is still read as zero bytes, so the reader's own log lines
        // appear for every path.
        observer_.ReadFailed(file.status());
        ++counts_.unreadable;
        MemoryBytes nothing({});
        read(nothing);
    }
    observer_.FileFinished(path);
}

void FileReading::ReadAll(const std::vector<std::string>& entries, SourceKind kind)
{
    for (const std::string& path : entries) {
        // Checked before each file; within a file, the readers check it themselves.
        if (observer_.Cancelled())
            return;
        Read(path, kind);
    }
}

bool FindsFrames(const std::string& path, SourceKind kind)
{
    FirstBeacon first;
    // A fresh FileReading with no station, so it carries no timestamp or counts from any earlier
    // run.
    FileReading reading(first);
    reading.Read(path, kind);
    // Counting adds the beacon before FirstBeacon cancels, so one beacon found gives a count of 1.
    return reading.counts().beacons > 0;
}

}  // namespace orva
