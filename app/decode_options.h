#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pipeline/batch_request.h"
#include "sources/open_files.h"

namespace orva {

// Live reception without a window (--connect).
struct ReceiverSettings {
    std::string host;
    int port = 0;
    std::string logDir;  // empty: not given; orva-decode then takes DayLogFolder (config/program_folders.h)
    int reconnectSeconds = 10;  // doubling after each failed attempt up to 5 minutes; 0 ends at the first loss
};

struct DecodeOptions {
    std::optional<SourceKind> forcedKind;
    // --csv, --tlm, --record, --mag, --frame-log, --jsonl, --table, --from and --to.
    BatchRequest batch;
    bool jsonKeys = false;  // --json-keys: print the JSON Lines keys and exit
    bool stats = false;     // --stats: print per-field statistics
    bool passes = false;    // --passes: print a line per pass
    std::string limitsPath;
    bool check = false;     // --check: exit 3 when a record is beyond a red limit
    bool recordGiven = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;
    std::optional<ReceiverSettings> receiver;  // --connect: receive instead of reading files
};

struct ParsedOptions {
    DecodeOptions options;
    std::string error;  // a usage error, empty when the arguments are fine
};

// Parses the arguments after the program name.
ParsedOptions ParseDecodeOptions(const std::vector<std::string>& args);

inline constexpr const char* kDecodeUsage =
    "Usage: orva-decode [OPTION]... FILE...\n"
    "  or:  orva-decode --connect HOST:PORT [--log-dir DIR] [--reconnect SECONDS]\n"
    "\n"
    "Decodes ORVA-KX beacon frames from KISS logs (*.kss) and SatNOGS CSV exports.\n"
    "All FILEs are loaded in the order given into one sequence of records.\n"
    "\n"
    "  --kiss, --satnogs   read every FILE as a KISS log / SatNOGS export\n"
    "                      (default: by name, *.kss is a KISS log)\n"
    "  --csv OUT           write all records as semicolon-separated values\n"
    "  --tlm OUT           write the text report of one record\n"
    "  --record N          the record for --tlm, counted from 1 (default 1)\n"
    "  --mag OUT           write the magnetometer file\n"
    "  --jsonl OUT         write every record as a line of JSON (JSON Lines)\n"
    "  --table OUT         write every record as a comma-separated table (RFC 4180:\n"
    "                      \".\" decimals, ISO 8601 UTC times, a header of keys and units)\n"
    "  --json-keys         list the JSON Lines keys, units and state names\n"
    "  --stats             print minimum, maximum, mean and last value of every field\n"
    "  --passes            print a line per pass: start, end, duration, frames, frames\n"
    "                      per minute, range of bus, battery and board temperature\n"
    "                      values, with --limits the records beyond yellow and red\n"
    "  --passes-csv OUT    write the same as a comma-separated table (RFC 4180)\n"
    "  --limits FILE       limits.ini: count (and with --stats show) values beyond them\n"
    "  --check             with --limits: exit 3 when any record is beyond a red limit\n"
    "  --from TIME, --to TIME\n"
    "                      only records received in that range (UTC, YYYY-MM-DD[ HH:MM[:SS]];\n"
    "                      --to takes in the whole day, minute or second it names)\n"
    "  --frame-log OUT     write the frame log, one line per decoded frame\n"
    "  --connect HOST:PORT\n"
    "                      receive live from a KISS server (Dire Wolf: localhost:8001),\n"
    "                      append every beacon to DIR/<UTC date>_orva.kss and print a\n"
    "                      line per frame; SIGINT or SIGTERM ends it cleanly\n"
    "  --log-dir DIR       where the day's logs go; the folder is made when missing.\n"
    "                      Default: LOG_DIR in the window's conf.ini (beside the\n"
    "                      program, else in $XDG_CONFIG_HOME/orva-decoder); else\n"
    "                      beside the program when a conf.ini sits there (never\n"
    "                      under /usr); else $XDG_DATA_HOME/orva-decoder\n"
    "                      (~/.local/share/orva-decoder)\n"
    "  --reconnect SECONDS\n"
    "                      wait before connecting again after a loss (default 10,\n"
    "                      doubling up to 300); 0 ends at the first loss\n"
    "  --help, --version   show this help / the version and exit\n"
    "\n"
    "Without an output option a short summary is printed.\n"
    "Exit status: 0 success; 1 an input, an output or the limits file failed (when\n"
    "receiving: a frame could not be logged, or the connection failed and\n"
    "--reconnect is 0); 2 usage error; 3 a record beyond a red limit (--check).\n";

}  // namespace orva
