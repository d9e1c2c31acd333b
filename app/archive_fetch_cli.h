#pragma once

#include <ostream>

#include "live/archive_fetch_request.h"

namespace orva {

// orva-decode --satnogs-db: runs a fetch into the archive folder, with a
// progress line on `err` when it is a terminal and the summary at the end.
// The token, when the request has none, comes from ORVA_SATNOGS_TOKEN.
// 0 when the range was fetched whole, else 1.
int RunArchiveFetchCli(ArchiveFetchRequest request, int& argc, char** argv, std::ostream& err, bool terminal);

}  // namespace orva
