/*
 * Turns the command line into ParsedOptions. ParseDecodeOptions walks the arguments once: it
 * splits --name=value, or takes the next argument for the options TakesValue lists, and parses
 * each value with small helpers that refuse any text not read whole. Values are first gathered in
 * locals and in the options, then checked against each other mode by mode: help, version and
 * json-keys return at once, then --satnogs-db, --serve, --connect, and finally plain file
 * decoding, each refusing the options of the others. The first problem ends the parse, leaving its
 * message in parsed.error.
 */
#include "app/decode_options.h"

#include "config/conf_ini.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "base/quoted_input.h"
#include "decoder/record_search.h"
#include "export/export_formats.h"

namespace orva {
namespace {

// The export whose option this is, or nothing.
const ExportFormat* ExportOption(std::string_view option)
{
    // ExportFormats() holds each format's option name. A match returns the address of that entry,
    // which PathOf later uses to find the format's path.
    for (const ExportFormat& format : ExportFormats())
        if (format.option == option)
            return &format;
    return nullptr;
}

// Every option that needs a value must be listed here. Otherwise "--name value" would read the
// value as an input file, and "--name=value" would be refused as taking no value.
bool TakesValue(const std::string& option)
{
    return ExportOption(option) || option == "--frame-log" || option == "--passes-csv" || option == "--record"
        || option == "--connect" || option == "--log-dir" || option == "--reconnect" || option == "--limits"
        || option == "--from" || option == "--to" || option == "--sids" || option == "--norad-id"
        || option == "--callsign" || option == "--latitude" || option == "--longitude" || option == "--outbox-limit"
        || option == "--alarm-persist" || option == "--on-alarm" || option == "--silence-alarm" || option == "--notify"
        || option == "--influx" || option == "--influx-token" || option == "--satnogs-db" || option == "--archive"
        || option == "--since" || option == "--until" || option == "--satnogs-token" || option == "--http"
        || option == "--serve" || option == "--speed";
}

// A program to run without a shell: an executable regular file, named by a
// path that still holds once the working folder is forgotten.
std::optional<std::string> ExecutableFile(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to an executable regular file passes. access tests
    // execute permission for the real user and group.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return std::nullopt;
    std::error_code failed;
    // absolute puts the working folder in front of a relative path. lexically_normal then drops
    // "." and "x/.." pieces without touching the disk: "bin/../run.sh" in /srv becomes
    // /srv/run.sh.
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    if (failed)
        return std::nullopt;
    return absolute.lexically_normal().string();
}

// Hours with a fraction, "0.5", as milliseconds; at least one.
std::optional<std::chrono::milliseconds> Hours(const std::string& text)
{
    double hours = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), hours);
    // from_chars takes no leading "+" or spaces, and the text must be read to its end. Capping at
    // one hundred years keeps the millisecond product far inside long long. For example, "0.5"
    // gives 1800000 ms.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(hours) || hours <= 0
        || hours > 24.0 * 365 * 100)
        return std::nullopt;
    const auto milliseconds = std::llround(hours * 3600 * 1000);
    // A tiny positive value such as 1e-9 hours rounds to 0 ms and is refused.
    if (milliseconds < 1)
        return std::nullopt;
    return std::chrono::milliseconds{milliseconds};
}

// "host:port", "[v6 address]:port"; the port 1 to 65535.
bool ParseServer(const std::string& text, std::string& host, int& port)
{
    // The last colon is the port's, so "[::1]:8001" splits just before 8001.
    const auto colon = text.rfind(':');
    // A colon at 0 means there is no host: ":8001" is refused.
    if (colon == std::string::npos || colon == 0)
        return false;
    host = text.substr(0, colon);
    if (host.front() == '[') {
        // "[]" is only 2 characters and is refused. The brackets are then stripped, so "[::1]"
        // gives "::1".
        if (host.size() < 3 || host.back() != ']')
            return false;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false;  // a bare IPv6 address needs its brackets
    }
    const std::string portText = text.substr(colon + 1);
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // "65536" parses but fails the range, "80x" fails the whole-text test, and an empty port fails
    // in from_chars.
    return ec == std::errc{} && end == portText.data() + portText.size() && port >= 1 && port <= 65535;
}

// "PORT", "ADDR:PORT", "[v6 address]:PORT"; the port 0 (any free one) to
// 65535. Whether ADDR is an address is for the listening to find out.
std::optional<HttpListen> ParseHttpListen(const std::string& text)
{
    HttpListen listen;
    // Without a colon the whole text is the port, and the address is left empty.
    const auto colon = text.rfind(':');
    std::string portText = text;
    if (colon != std::string::npos) {
        // The port checked below: a stand-in one lets ParseServer read the address.
        int port = 0;
        if (!ParseServer(text.substr(0, colon) + ":1", listen.address, port))
            return std::nullopt;
        // The port is taken from after the same last colon that ParseServer split on.
        portText = text.substr(colon + 1);
    }
    int port = -1;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc{} || end != portText.data() + portText.size() || port < 0 || port > 65535)
        return std::nullopt;
    listen.port = port;
    return listen;
}

// A whole number or a decimal in [low, high]; nothing else, NaN included.
std::optional<double> ParseDegrees(const std::string& text, double low, double high)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". The bounds refuse inf, and nan fails both
    // comparisons.
    if (ec != std::errc{} || end != text.data() + text.size() || !(value >= low && value <= high))
        return std::nullopt;
    return value;
}

// The whole text as a whole number of at least `least` that fits Number.
template <typename Number>
std::optional<Number> WholeNumber(const std::string& text, Number least)
{
    Number value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow gives errc::result_out_of_range and is refused. For signed types a leading "-" is
    // read, and least then decides: "-5" fails a least of 0.
    if (ec != std::errc{} || end != text.data() + text.size() || value < least)
        return std::nullopt;
    return value;
}

// "[host:]port", "[v6 address]:port"; the port 0 (any free one) to 65535.
bool ParseListenAddress(const std::string& text, std::string& host, int& port)
{
    const auto colon = text.rfind(':');
    // With no colon the whole text is the port: "8001" gives an empty host. "localhost:" leaves
    // empty port text, which fails.
    const auto number = WholeNumber(colon == std::string::npos ? text : text.substr(colon + 1), 0);
    if (!number || *number > 65535)
        return false;
    port = *number;
    if (colon == std::string::npos) {
        host.clear();
        return true;
    }
    // The host's rules are --connect's, whatever the port.
    int anyPort = 0;
    // Only the host comes from ParseServer; anyPort is thrown away.
    return ParseServer(text.substr(0, colon) + ":1", host, anyPort);
}

// The SiDS station in the options, all of it or none.
struct SidsOptions {
    std::optional<std::string> url;
    std::optional<long long> noradId;
    std::optional<std::string> callsign;
    std::optional<double> latitude;
    std::optional<double> longitude;
    bool dryRun = false;

    // --sids-dry-run counts as well, so given alone without --sids it is refused.
    bool any() const { return url || noradId || callsign || latitude || longitude || dryRun; }
};

// An empty text, or why the SiDS options do not fit together.
std::string CompleteSids(const SidsOptions& given, ReceiverSettings& receiver)
{
    if (!given.url) {
        if (given.any())
            return "--norad-id, --callsign, --latitude, --longitude and --sids-dry-run only go with --sids URL";
        return {};
    }
    if (!given.noradId || !given.callsign || !given.latitude || !given.longitude)
        return "--sids needs --norad-id, --callsign, --latitude and --longitude";
    // The receiver gets a station only when the set is complete; otherwise it is left as it was.
    receiver.sids = SidsStation{*given.url, *given.noradId, *given.callsign, *given.latitude, *given.longitude};
    receiver.sidsDryRun = given.dryRun;
    return {};
}

}  // namespace

ParsedOptions ParseDecodeOptions(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    DecodeOptions& o = parsed.options;
    // fail returns a copy of parsed that carries the message, so each "return fail(...)" ends the
    // parse at the first problem.
    auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    bool optionsEnded = false;
    std::string logDir;
    int reconnect = 0;
    bool reconnectGiven = false;
    SidsOptions sids;
    AlarmSettings alarms;
    bool persistGiven = false;
    std::string influxUrl, influxToken;
    std::optional<long long> outboxLimitMb;
    ArchiveFetchRequest fetch;
    bool fetchOptions = false;  // --archive, --since, --until or --satnogs-token given
    std::optional<double> serveSpeed;
    bool serveLoop = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // "-", any argument that does not start with "-", and every argument after "--" are
        // inputs.
        if (optionsEnded || arg == "-" || arg.rfind("-", 0) != 0) {
            o.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Only long options split at "=". find takes the first one, so "--limits=a=b" gives the
        // value "a=b". A short option such as "-h=x" stays whole and ends as an unknown option.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        // A value given with "=" may be empty, as in "--limits=". The check after the chain
        // refuses empty file names whichever way they came.
        if (TakesValue(arg) && !hasValue) {
            if (i + 1 >= args.size())
                return fail("option " + QuotedInput(arg) + " needs a value");
            value = args[++i];
        } else if (!TakesValue(arg) && hasValue) {
            return fail("option " + QuotedInput(arg) + " takes no value");
        }

        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--kiss" || arg == "--satnogs") {
            // Repeating the same one is allowed; only giving the other one fails.
            const SourceKind kind = arg == "--kiss" ? SourceKind::Kiss : SourceKind::Satnogs;
            if (o.forcedKind && *o.forcedKind != kind)
                return fail("--kiss and --satnogs exclude each other");
            o.forcedKind = kind;
        } else if (const ExportFormat* format = ExportOption(arg)) {
            // PathOf returns a reference to the format's path in the batch, so this assignment
            // sets that output.
            o.batch.PathOf(*format) = value;
        } else if (arg == "--frame-log") {
            o.batch.frameLogPath = value;
        } else if (arg == "--passes-csv") {
            o.batch.passesCsvPath = value;
        } else if (arg == "--passes") {
            o.passes = true;
        } else if (arg == "--influx") {
            // Only the scheme is checked here; the rest of the URL is left to the sending.
            if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
                return fail("--influx needs an http:// or https:// URL (http://HOST:8086/write?db=NAME), not '"
                            + QuotedInput(value) + "'");
            influxUrl = value;
        } else if (arg == "--http") {
            o.http = ParseHttpListen(value);
            if (!o.http)
                return fail("--http needs [ADDR:]PORT (for example 127.0.0.1:9100), not '" + QuotedInput(value) + "'");
        } else if (arg == "--influx-token") {
            if (value.empty())
                return fail("--influx-token needs a token");
            influxToken = value;
        } else if (arg == "--json-keys") {
            o.jsonKeys = true;
        } else if (arg == "--stats") {
            o.stats = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--limits") {
            o.limitsPath = value;
        } else if (arg == "--from" || arg == "--to") {
            // Every form the window's go-to box takes, and so every form this program writes.
            const auto time = ParseTypedTime(value);
            if (!time)
                return fail(arg + " needs a UTC time YYYY-MM-DD[ HH:MM[:SS[.fff]]] (or 2026-12-12T08:14:05Z), not '"
                            + QuotedInput(value) + "'");
            // --to and --until add time->span to the start they parse, so the end takes in the
            // whole span ParseTypedTime gives for the text. --from and --since use the start
            // alone.
            if (arg == "--from")
                o.batch.from = time->time;
            else
                o.batch.until = time->time + time->span;
        } else if (arg == "--satnogs-db") {
            if (!IsHttpUrl(value))
                return fail(
                    "--satnogs-db needs an http:// or https:// URL (https://db.satnogs.org/api/telemetry/), not '"
                    + QuotedInput(value) + "'");
            // The URL alone selects fetch mode below. It does not set fetchOptions, since those
            // flag fetch options given without --satnogs-db.
            fetch.url = value;
        } else if (arg == "--archive") {
            if (value.empty())
                return fail("--archive needs a folder");
            fetch.archive = value;
            fetchOptions = true;
        } else if (arg == "--since" || arg == "--until") {
            const auto time = ParseTypedTime(value);
            if (!time)
                return fail(arg + " needs a UTC time YYYY-MM-DD[ HH:MM[:SS[.fff]]] (or 2026-12-12T08:14:05Z), not '"
                            + QuotedInput(value) + "'");
            if (arg == "--since")
                fetch.since = time->time;
            else
                fetch.until = time->time + time->span;
            fetchOptions = true;
        } else if (arg == "--satnogs-token") {
            if (value.empty())
                return fail("--satnogs-token needs a token");
            fetch.token = value;
            fetchOptions = true;
        } else if (arg == "--connect") {
            // emplace replaces any earlier settings, so of repeated --connect options the last one
            // wins.
            ReceiverSettings& live = o.receiver.emplace();
            if (!ParseServer(value, live.host, live.port))
                return fail("--connect needs HOST:PORT (for example localhost:8001), not '" + QuotedInput(value) + "'");
        } else if (arg == "--serve") {
            ServeOptions& serve = o.serve.emplace();
            if (!ParseListenAddress(value, serve.host, serve.port))
                return fail("--serve needs [HOST:]PORT (for example 8001 or 0.0.0.0:8001), not '" + QuotedInput(value)
                            + "'");
        } else if (arg == "--speed") {
            // ParseDegrees serves here only as a number reader. The bound of the largest double
            // refuses inf, and the test below refuses 0.
            const auto speed = ParseDegrees(value, 0, std::numeric_limits<double>::max());
            if (!speed || *speed <= 0)
                return fail("--speed needs a number above 0 (60 plays an hour in a minute), not '" + QuotedInput(value)
                            + "'");
            serveSpeed = *speed;
        } else if (arg == "--loop") {
            serveLoop = true;
        } else if (arg == "--log-dir") {
            logDir = value;
        } else if (arg == "--reconnect") {
            const auto seconds = WholeNumber(value, 0);
            if (!seconds)
                return fail("--reconnect needs a number of seconds, 0 or more, not '" + QuotedInput(value) + "'");
            reconnect = *seconds;
            reconnectGiven = true;
        } else if (arg == "--sids") {
            if (!IsHttpUrl(value))
                return fail("--sids needs an http:// or https:// URL, not '" + QuotedInput(value) + "'");
            sids.url = value;
        } else if (arg == "--norad-id") {
            // The catalogue number is kept with the SiDS options, and --satnogs-db also takes it
            // from there.
            sids.noradId = WholeNumber(value, 1LL);
            if (!sids.noradId)
                return fail("--norad-id needs the satellite's catalogue number, a whole number from 1, not '"
                            + QuotedInput(value) + "'");
        } else if (arg == "--callsign") {
            if (value.empty())
                return fail("--callsign needs the station's callsign");
            sids.callsign = value;
        } else if (arg == "--latitude") {
            sids.latitude = ParseDegrees(value, -90, 90);
            if (!sids.latitude)
                return fail("--latitude needs degrees from -90 to 90 (north positive), not '" + QuotedInput(value)
                            + "'");
        } else if (arg == "--longitude") {
            sids.longitude = ParseDegrees(value, -180, 180);
            if (!sids.longitude)
                return fail("--longitude needs degrees from -180 to 180 (east positive), not '" + QuotedInput(value)
                            + "'");
        } else if (arg == "--sids-dry-run") {
            sids.dryRun = true;
        } else if (arg == "--outbox-limit") {
            outboxLimitMb = WholeNumber(value, 1LL);
            // Values above kMaxOutboxLimitMb are refused too.
            if (!outboxLimitMb || *outboxLimitMb > kMaxOutboxLimitMb)
                return fail("--outbox-limit needs a number of MB from 1, not '" + value + "'");
        } else if (arg == "--alarm-persist") {
            const auto records = WholeNumber(value, 1);
            if (!records)
                return fail("--alarm-persist needs a number of records, 1 or more, not '" + QuotedInput(value) + "'");
            alarms.persist = *records;
            persistGiven = true;
        } else if (arg == "--notify") {
            if (!IsHttpUrl(value))
                return fail("--notify needs an http:// or https:// URL, not '" + QuotedInput(value) + "'");
            alarms.notifyUrl = value;
        } else if (arg == "--on-alarm") {
            // The path is checked now and stored in the absolute form ExecutableFile gives it.
            const auto program = ExecutableFile(value);
            if (!program)
                return fail("--on-alarm needs an executable file (a path, no arguments), not '" + QuotedInput(value)
                            + "'");
            alarms.program = *program;
        } else if (arg == "--silence-alarm") {
            alarms.silence = Hours(value);
            if (!alarms.silence)
                return fail("--silence-alarm needs a number of hours above 0 (0.5 is half an hour), not '"
                            + QuotedInput(value) + "'");
        } else if (arg == "--record") {
            const auto record = WholeNumber(value, 1);
            if (!record)
                return fail("--record needs a record number from 1, not '" + QuotedInput(value) + "'");
            o.batch.tlmRecord = *record;
            // recordGiven remembers that --record was typed, which tlmRecord by itself cannot
            // show.
            o.recordGiven = true;
        } else {
            return fail("unknown option " + QuotedInput(arg));
        }
        // The file options take no empty name, whether the value came after "=" or as the next
        // argument.
        if ((ExportOption(arg) || arg == "--frame-log" || arg == "--passes-csv" || arg == "--log-dir"
             || arg == "--limits")
            && value.empty())
            return fail("option " + arg + " needs a file name");
    }

    // These return before any cross-check, so "--help --serve 1" still shows the help.
    if (o.help || o.version || o.jsonKeys)
        return parsed;
    // Fetch mode is tested first. Its list refuses every other option that the loop above could
    // have set.
    if (!fetch.url.empty()) {
        if (o.receiver || !o.inputs.empty() || o.batch.WritesFiles() || o.forcedKind || o.stats || o.passes || o.check
            || o.batch.from || o.batch.until || !influxUrl.empty() || !influxToken.empty() || !o.limitsPath.empty()
            || sids.url || sids.callsign || sids.latitude || sids.longitude || sids.dryRun || outboxLimitMb
            || !logDir.empty() || reconnectGiven || persistGiven || !alarms.program.empty() || alarms.silence
            || !alarms.notifyUrl.empty())
            return fail("--satnogs-db fetches into an archive folder: it takes no FILE and no options but --norad-id,"
                        " --archive, --since, --until and --satnogs-token");
        if (!sids.noradId || fetch.archive.empty())
            return fail("--satnogs-db needs --norad-id and --archive");
        // Equal times are refused as well: --until must be later than --since.
        if (fetch.since && fetch.until && *fetch.until <= *fetch.since)
            return fail("--until is before --since");
        // The catalogue number goes into the request as decimal text.
        fetch.noradId = std::to_string(*sids.noradId);
        o.fetch = std::move(fetch);
        return parsed;
    }
    if (fetchOptions)
        return fail("--archive, --since, --until and --satnogs-token only go with --satnogs-db");
    if (!influxUrl.empty()) {
        // The station's callsign tags the points, as it names the SiDS source.
        o.influx = InfluxTarget{influxUrl, influxToken};
        // Without --callsign the points carry an empty station.
        o.batch.influxStation = sids.callsign.value_or("");
    } else if (!influxToken.empty()) {
        return fail("--influx-token only goes with --influx");
    }
    // Unlike --connect, --serve falls through to the file-mode checks below. Those refuse
    // --log-dir, --reconnect, --http, the SiDS options and the alarm options for it as well, and
    // it returns before the test for inputs.
    if (o.serve) {
        if (o.receiver)
            return fail("--serve and --connect exclude each other");
        if (o.batch.WritesFiles() || o.stats || o.passes || o.check || o.batch.from || o.batch.until || o.influx
            || !o.limitsPath.empty() || o.recordGiven)
            return fail("--serve plays FILEs back: it takes only --speed, --loop, --kiss and --satnogs");
        // Without --speed the replay runs at speed 1.
        o.serve->speed = serveSpeed.value_or(1);
        o.serve->loop = serveLoop;
    } else if (serveSpeed || serveLoop) {
        return fail("--speed and --loop only go with --serve");
    }
    if (o.receiver) {
        if (!o.inputs.empty() || o.batch.WritesFiles() || o.forcedKind || o.stats || o.passes || o.check || o.batch.from
            || o.batch.until)
            return fail("--connect receives live: it takes no FILE and no file options");
        // Alarms need something to fire on. --alarm-persist needs --limits; --on-alarm and
        // --notify take --limits or --silence-alarm.
        if (persistGiven && o.limitsPath.empty())
            return fail("--alarm-persist needs --limits FILE");
        if (!alarms.program.empty() && o.limitsPath.empty() && !alarms.silence)
            return fail("--on-alarm needs --limits FILE or --silence-alarm HOURS");
        if (!alarms.notifyUrl.empty() && o.limitsPath.empty() && !alarms.silence)
            return fail("--notify needs --limits FILE or --silence-alarm HOURS");
        alarms.limitsPath = o.limitsPath;
        o.receiver->alarms = alarms;
        o.receiver->influx = o.influx;
        o.receiver->influxStation = o.batch.influxStation;
        o.receiver->station = sids.callsign.value_or("");
        if (o.influx && !sids.url)
            sids.callsign.reset();  // it tags the points; without --sids it is no SiDS option
        o.receiver->logDir = logDir;
        if (reconnectGiven)
            o.receiver->reconnectSeconds = reconnect;
        if (std::string wrong = CompleteSids(sids, *o.receiver); !wrong.empty())
            return fail(wrong);
        if (outboxLimitMb) {
            // An outbox exists only for a SiDS upload that is not a dry run, for InfluxDB, or for
            // --notify. MB are shifted by 20 into bytes, so 5 becomes 5242880.
            const bool outboxes = (o.receiver->sids && !o.receiver->sidsDryRun) || o.receiver->influx
                || !alarms.notifyUrl.empty();
            if (!outboxes)
                return fail("--outbox-limit only goes with --sids, --influx or --notify");
            o.receiver->outboxLimitBytes = static_cast<std::uint64_t>(*outboxLimitMb) << 20;
        }
        return parsed;
    }
    if (!logDir.empty() || reconnectGiven)
        return fail("--log-dir and --reconnect only go with --connect");
    if (o.http)
        return fail("--http only goes with --connect");
    if (sids.url || sids.noradId || sids.latitude || sids.longitude || sids.dryRun || outboxLimitMb)
        return fail("--sids and its options only go with --connect");
    // Here --callsign on its own names the station's own uploads when files are read.
    o.ownStation = sids.callsign.value_or("");
    if (persistGiven || !alarms.program.empty() || alarms.silence || !alarms.notifyUrl.empty())
        return fail("--alarm-persist, --on-alarm, --silence-alarm and --notify only go with --connect: records from"
                    " files raise no alarm");
    // --check without limits would have nothing to check against.
    if (o.check && o.limitsPath.empty())
        return fail("--check needs --limits FILE");
    if (o.batch.from && o.batch.until && *o.batch.until <= *o.batch.from)
        return fail("--to is before --from");
    // --record picks the record for the --tlm report and means nothing without it.
    if (o.recordGiven && !o.batch.WritesReport())
        return fail("--record only goes with --tlm");
    if (o.serve)
        return parsed;  // the replay itself says when there is nothing to play
    // Only file decoding needs an input; --serve has already returned above.
    if (o.inputs.empty())
        return fail("no input FILE given");
    return parsed;
}

}  // namespace orva
