#pragma once

#include <ostream>

#include "live/archive_fetch.h"
#include "live/archive_fetch_request.h"

namespace orva {

// Runs `fetch` to its end in an event loop of its own: a progress line on
// `err`, rewritten in place, when it is a terminal, what the fetch says on
// its way, and at the end the summary. 0 when the range was fetched whole,
// else 1.
int RunArchiveFetch(ArchiveFetch& fetch, std::ostream& err, bool terminal);

// orva-decode --satnogs-db: RunArchiveFetch of `request` in an application
// of its own, which SIGINT and SIGTERM stop as Cancel does. The token, when
// the request has none, comes from ORVA_SATNOGS_TOKEN.
int RunArchiveFetchCli(ArchiveFetchRequest request, int& argc, char** argv, std::ostream& err, bool terminal);

}  // namespace orva
