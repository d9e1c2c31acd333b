/*
 * Declares the command-line model of orva-decode: the structures that ParseDecodeOptions fills
 * from the arguments after the program name, and the usage text that describes them. A
 * ParsedOptions carries either a filled DecodeOptions or a usage error. The std::optional members
 * of DecodeOptions pick among the modes the usage text lists: reading FILEs, live reception
 * (--connect), fetching into an archive (--satnogs-db) and playing FILEs back (--serve). Outputs
 * for FILEs, such as the export formats and the --from/--to range, travel together in
 * BatchRequest. The flags and paths beside it hold the options that fit no mode in particular.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "live/archive_fetch_request.h"
#include "live/live_settings.h"
#include "pipeline/batch_request.h"
#include "sources/open_files.h"
#include "station/sids.h"

namespace orva {

// Live reception without a window (--connect): the window's settings too.
using ReceiverSettings = LiveSettings;

// --http [ADDR:]PORT: where the receiver's HTTP face listens.
struct HttpListen {
    // These defaults only matter once --http is given, since DecodeOptions::http stays empty
    // otherwise; on an address other than loopback the usage text asks for a reverse proxy with
    // TLS and a password in front, as the HTTP face has none.
    std::string address = "127.0.0.1";  // an IP address; another than loopback only when given
    int port = 0;  // 0: any free port, named at the start
};

// --serve: FILEs played back to KISS clients instead of decoded.
struct ServeOptions {
    // When a HOST is given, the KISS playback listens there rather than on loopback only.
    std::string host;  // empty: 127.0.0.1, this computer alone
    int port = 0;  // 0: any free port
    // Scales the recorded pace between beacons: at 2, a gap of 10 s between two recorded beacons
    // is played in 5 s, and a value of 0 or below is not allowed.
    double speed = 1;  // above 0
    bool loop = false;
};

// Everything one run was asked for: a field with a default keeps it when its option is absent, and
// each std::optional member stays empty unless the option of its mode was given.
struct DecodeOptions {
    // --kiss or --satnogs, reading every FILE as that kind; empty lets the file name decide, with
    // *.kss taken as a KISS log.
    std::optional<SourceKind> forcedKind;
    // The option of every export format (export/export_formats.h), --record,
    // --frame-log, --passes-csv, --from and --to.
    BatchRequest batch;
    bool jsonKeys = false;  // --json-keys: print the JSON Lines keys and exit
    bool stats = false;  // --stats: print per-field statistics
    // Passes are listed in time order, whatever the order in which the FILEs were given.
    bool passes = false;  // --passes: print a line per pass
    // --limits FILE, empty when not given; --stats, --passes and --check count against it, and
    // with --connect it raises the ALARM lines on standard error.
    std::string limitsPath;
    bool check = false;  // --check: exit 3 when a record is beyond a red limit
    // Whether --record was given at all, kept apart from the record number in batch, whose default
    // of 1 is what --tlm uses otherwise.
    bool recordGiven = false;
    // --help and --version: show kDecodeUsage or the version, then exit.
    bool help = false;
    bool version = false;
    // The FILEs in the order given, loaded into one sequence of records; a folder stands for its
    // *.csv and *.kss files, and with --serve they are played back rather than decoded.
    std::vector<std::string> inputs;
    // --callsign when reading files: our station, which heard the beacons
    // of our KISS logs; empty when not given (conf.ini's CALLSIGN then).
    std::string ownStation;
    std::optional<ReceiverSettings> receiver;  // --connect: receive instead of reading files
    // --influx URL with its token: with --connect the records go through an outbox in DIR/outbox,
    // and from FILEs in requests of 1,000 points, waiting up to 5 minutes in all for a server that
    // is away.
    std::optional<InfluxTarget> influx;
    std::optional<ArchiveFetchRequest> fetch;  // --satnogs-db: fetch into an archive folder
    std::optional<HttpListen> http;  // --http, with --connect
    std::optional<ServeOptions> serve;
};

// The outcome of ParseDecodeOptions; a non-empty error is a usage error, for which the usage text
// names exit status 2.
struct ParsedOptions {
    DecodeOptions options;
    std::string error;  // a usage error, empty when the arguments are fine
};

// Parses the arguments after the program name.
ParsedOptions ParseDecodeOptions(const std::vector<std::string>& args);

// The help text, which also sets out the exit statuses: 0 success, 1 a failed input, output or
// limits file, 2 a usage error, 3 a record beyond a red limit with --check, and, for a fetch, 1
// when the range could not be fetched whole.
inline constexpr const char* kDecodeUsage =
    "Usage: orva-decode [OPTION]... FILE...\n"
    "  or:  orva-decode --connect HOST:PORT [--log-dir DIR] [--reconnect SECONDS]"
    " [--limits FILE [--alarm-persist N]] [--silence-alarm HOURS] [--on-alarm PROGRAM] [--notify URL]\n"
    "  or:  orva-decode --connect HOST:PORT --sids URL [OPTION]...\n"
    "  or:  orva-decode --satnogs-db URL --norad-id N --archive DIR [--since TIME]"
    " [--until TIME] [--satnogs-token T]\n"
    "  or:  orva-decode --serve [HOST:]PORT [--speed X] [--loop] FILE...\n"
    "\n"
    "Decodes ORVA-KX beacon frames from KISS logs (*.kss) and SatNOGS CSV exports.\n"
    "All FILEs are loaded in the order given into one sequence of records; a FILE\n"
    "that is a folder stands for its *.csv and *.kss files, and files named by a\n"
    "day (YYYY-MM-DD_...) are read day by day. The same beacon heard by several\n"
    "stations within 5 seconds is one record.\n"
    "\n"
    "  --kiss, --satnogs   read every FILE as a KISS log / SatNOGS export\n"
    "                      (default: by name, *.kss is a KISS log)\n"
    "  --csv OUT           write all records as semicolon-separated values\n"
    "  --tlm OUT           write the text report of one record\n"
    "  --record N          the record for --tlm, counted from 1 (default 1)\n"
    "  --mag OUT           write the magnetometer file, timestamp;mag_x;mag_y;mag_z;f;dir\n"
    "                      as older tools read it: mag_x, mag_y and mag_z hold fields\n"
    "                      31 IF Board Curr, 32 IF Board Temp and 33 Eclipse State,\n"
    "                      f the length of (x, y, z), dir the direction of (x, y)\n"
    "                      in degrees from the x axis\n"
    "  --jsonl OUT         write every record as a line of JSON (JSON Lines)\n"
    "  --table OUT         write every record as a comma-separated table (RFC 4180:\n"
    "                      \".\" decimals, ISO 8601 UTC times, a header of keys and units)\n"
    "  --json-keys         list the JSON Lines keys, units and state names\n"
    "  --influx URL        send every record to InfluxDB's write endpoint\n"
    "                      (http://HOST:8086/write?db=NAME): with --connect through\n"
    "                      an outbox in DIR/outbox; from FILEs 1,000 points a\n"
    "                      request, waiting up to 5 minutes in all for a server\n"
    "                      that is away\n"
    "  --influx-token TOKEN\n"
    "                      sent as 'Authorization: Token TOKEN'; better in the\n"
    "                      environment as ORVA_INFLUX_TOKEN, out of the process list\n"
    "  --stats             print minimum, maximum, mean and last value of every field,\n"
    "                      with --limits the records beyond a yellow limit (red\n"
    "                      included: >yellow) and beyond a red one (>red)\n"
    "  --passes            print a line per pass: start, end, duration, frames, frames\n"
    "                      per minute, range of bus, battery and board temperature\n"
    "                      values, with --limits the records beyond a yellow limit\n"
    "                      (red included) and beyond a red one; passes in time\n"
    "                      order, whatever the order of the FILEs\n"
    "  --passes-csv OUT    write the same as a comma-separated table (RFC 4180)\n"
    "  --limits FILE       limits.ini: count (and with --stats show) values beyond them;\n"
    "                      with --connect: an alarm (a line \"ALARM ...\" on standard\n"
    "                      error) each time a field goes beyond a yellow or red\n"
    "                      limit, low or high, or back within them\n"
    "  --check             with --limits: exit 3 when any record is beyond a red limit\n"
    "  --from TIME, --to TIME\n"
    "                      only records received in that range: UTC,\n"
    "                      YYYY-MM-DD[ HH:MM[:SS[.fff]]], or as this program\n"
    "                      writes times (2026-12-12T08:14:05.123Z,\n"
    "                      2026-12-12 08:14:05.123 UTC); --to takes in the whole\n"
    "                      day, minute, second or millisecond it names\n"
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
    "                      the longest wait before connecting again after a loss\n"
    "                      (default 10): the first attempt comes after 1 s, each\n"
    "                      further one waits twice as long; 0 ends at the first loss\n"
    "  --sids URL          with --connect: POST every beacon to a SiDS server (the\n"
    "                      SatNOGS DB telemetry endpoint, say) through an outbox in\n"
    "                      DIR/outbox, so that none is lost while it is away;\n"
    "                      needs --norad-id, --callsign, --latitude and --longitude\n"
    "  --norad-id N        the satellite's NORAD catalogue number, for --sids\n"
    "  --callsign CALL     the station's callsign, for --sids, and with --influx the\n"
    "                      tag station=CALL on every point; from FILEs also the\n"
    "                      station that heard the beacons of the KISS logs\n"
    "                      (default: CALLSIGN in conf.ini)\n"
    "  --latitude DEG      the station's latitude, -90 to 90 (north positive)\n"
    "  --longitude DEG     the station's longitude, -180 to 180 (east positive)\n"
    "  --sids-dry-run      print each request (POST URL, then the form) instead of\n"
    "                      sending it\n"
    "  --outbox-limit MB   at most this many MiB wait in each outbox (default 512;\n"
    "                      with --sids, --influx or --notify); beyond it the\n"
    "                      oldest items are dropped and counted\n"
    "  --alarm-persist N\n"
    "                      a field's new state must hold for N records in a row\n"
    "                      before it is an alarm (default 1)\n"
    "  --silence-alarm HOURS\n"
    "                      alarm SILENT when no frame came for HOURS (fractions\n"
    "                      allowed) since the start or the last frame, HEARD at\n"
    "                      the next frame\n"
    "  --on-alarm PROGRAM\n"
    "                      run PROGRAM (an executable file, no shell) for each\n"
    "                      alarm with its line as the one argument and\n"
    "                      ORVA_ALARM_FIELD, _STATE, _VALUE, _UNIT, _LIMIT and _TIME\n"
    "                      in its environment (ours, less ORVA_..._TOKEN); 4 at\n"
    "                      most at once, the others wait, each ended after 30 s\n"
    "                      with all it started. Files never raise alarms\n"
    "  --notify URL        POST each alarm to an ntfy-style URL (headers Title,\n"
    "                      Priority 5 red, 4 yellow or silent, 3 normal or heard,\n"
    "                      and Tags), through an outbox in DIR/outbox\n"
    "  --satnogs-db URL    fetch the satellite's frames from the SatNOGS DB's\n"
    "                      telemetry list (https://db.satnogs.org/api/telemetry/)\n"
    "                      into the archive folder, page after page; a later run\n"
    "                      fetches only what is new and finishes a run that was\n"
    "                      stopped; needs --norad-id and --archive\n"
    "  --archive DIR       the archive folder: a SatNOGS export per UTC day\n"
    "                      (YYYY-MM-DD_satnogs.csv), each upload once; made when\n"
    "                      missing\n"
    "  --since TIME, --until TIME\n"
    "                      with --satnogs-db: the frames from TIME (default: the\n"
    "                      newest frame of the last whole run) until TIME\n"
    "                      (default: now), in the forms --from and --to take;\n"
    "                      --until takes in the whole day, minute or second it names\n"
    "  --satnogs-token T   sent as 'Authorization: Token T'; better in the\n"
    "                      environment as ORVA_SATNOGS_TOKEN, out of the process list\n"
    "  --http [ADDR:]PORT  with --connect: serve /metrics (Prometheus), /status.json\n"
    "                      and a status page at http://ADDR:PORT/ (ADDR an IP\n"
    "                      address, default 127.0.0.1); no password: on another\n"
    "                      address put a reverse proxy with TLS and a password\n"
    "                      in front\n"
    "  --serve PORT, --serve HOST:PORT\n"
    "                      play the FILEs' beacons back as a KISS server (as Dire\n"
    "                      Wolf on port 8001) at their recorded pace, from the\n"
    "                      first client's connection on, to every client; a line\n"
    "                      per beacon sent; exits after the last. On 127.0.0.1\n"
    "                      unless HOST is given; PORT 0 takes a free port, named\n"
    "                      on standard error. Waits are at most 10 s; a client\n"
    "                      with 64 KiB queued misses beacons (said when it leaves)\n"
    "  --speed X, --loop   with --serve: play X times as fast (default 1; above 0);\n"
    "                      --loop: after the last beacon, wait 1 s and start again\n"
    "                      from the first, until SIGINT or SIGTERM\n"
    "  --help, --version   show this help / the version and exit\n"
    "\n"
    "An OUT of - is standard output, written once every FILE was read (for one\n"
    "output at most, and not beside --stats or --passes).\n"
    "Without an output option a short summary is printed.\n"
    "Exit status: 0 success; 1 an input, an output or the limits file failed (when\n"
    "receiving: a frame could not be logged or put in an outbox, the log folder\n"
    "is in use by another receiver or window, or the connection failed and\n"
    "reconnecting is off; serving: no beacon to play or the port is taken);\n"
    "2 usage error; 3 a record beyond a red limit (--check).\n"
    "A fetch (--satnogs-db) exits 0 when its range was fetched whole, 1 when the\n"
    "server refused the token, failed or was away for 5 minutes, sent no JSON or an\n"
    "answer over 64 MiB, or the archive could not be written (what was stored\n"
    "stays, and the next run goes on from there).\n";

}  // namespace orva
