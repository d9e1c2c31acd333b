#pragma once

#include <string>
#include <vector>

#include "sources/load_run.h"

namespace orva {

enum class SourceKind { Kiss, Satnogs };

// The reader a file name suggests: ".kss" in any case is a KISS log,
// everything else a SatNOGS export.
SourceKind SourceKindForPath(const std::string& path);

// Loads the entries one after the other with the reader of `kind`, all into
// the run's one sequence of records. The caller has reset the count.
void LoadEntries(const std::vector<std::string>& entries, SourceKind kind, LoadRun& run);

// Loads one file with the given reader.
void LoadFile(const std::string& path, SourceKind kind, LoadRun& run);

// True when the reader of `kind` finds at least one frame in the file; it
// stops reading at the first. For telling a file forced to the wrong
// reader from one without frames.
bool FindsFrames(const std::string& path, SourceKind kind);

}  // namespace orva
