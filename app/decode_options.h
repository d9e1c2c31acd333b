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

// --influx: every record as a point in InfluxDB, through the write endpoint
// of InfluxDB 1.x that 2.x and 3.x also take (http://HOST:8086/write?db=NAME).
struct InfluxTarget {
    std::string url;
    // --influx-token; empty: ORVA_INFLUX_TOKEN from the environment, where a
    // token stays out of the process list. Never printed.
    std::string token;
};

struct DecodeOptions {
    std::optional<SourceKind> forcedKind;
    // --csv, --tlm, --record, --mag, --frame-log, --jsonl, --from and --to.
    BatchRequest batch;
    bool jsonKeys = false;  // --json-keys: print the JSON Lines keys and exit
    bool stats = false;     // --stats: print per-field statistics
    std::string limitsPath;
    bool check = false;     // --check: exit 3 when a record is beyond a red limit
    bool recordGiven = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;
    std::optional<ReceiverSettings> receiver;  // --connect: receive instead of reading files
    std::optional<InfluxTarget> influx;
    std::string callsign;  // --callsign: the station, a tag on every InfluxDB point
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
    "  --json-keys         list the JSON Lines keys, units and state names\n"
    "  --influx URL        send every record to InfluxDB's write endpoint\n"
    "                      (http://HOST:8086/write?db=NAME), 1,000 points a request;\n"
    "                      waits up to 5 minutes in all for a server that is away\n"
    "  --influx-token TOKEN\n"
    "                      sent as 'Authorization: Token TOKEN'; better in the\n"
    "                      environment as ORVA_INFLUX_TOKEN, out of the process list\n"
    "  --callsign CALL     the station: the tag station=CALL on every point\n"
    "  --stats             print minimum, maximum, mean and last value of every field\n"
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
