#include "app/decode_options.h"

#include <charconv>

namespace orva {
namespace {

bool TakesValue(const std::string& option)
{
    return option == "--csv" || option == "--tlm" || option == "--mag" || option == "--frame-log" || option == "--jsonl" || option == "--influx"
        || option == "--influx-token" || option == "--callsign"
        || option == "--record" || option == "--connect" || option == "--log-dir" || option == "--reconnect"
        || option == "--limits" || option == "--from" || option == "--to";
}

// The end of the span a --to time names: the day, minute or second it
// writes out is taken in whole.
UtcMilliseconds EndOfSpan(UtcMilliseconds time, std::size_t length)
{
    using namespace std::chrono;
    if (length == 10)
        return time + days{1};
    if (length == 16)
        return time + minutes{1};
    return time + seconds{1};
}

// "host:port", "[v6 address]:port"; the port 1 to 65535.
bool ParseServer(const std::string& text, std::string& host, int& port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false;  // a bare IPv6 address needs its brackets
    }
    const std::string portText = text.substr(colon + 1);
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    return ec == std::errc{} && end == portText.data() + portText.size() && port >= 1 && port <= 65535;
}

}  // namespace

ParsedOptions ParseDecodeOptions(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    DecodeOptions& o = parsed.options;
    auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    bool optionsEnded = false;
    std::string logDir;
    int reconnect = 0;
    bool reconnectGiven = false;
    std::string influxUrl, influxToken;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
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
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        if (TakesValue(arg) && !hasValue) {
            if (i + 1 >= args.size())
                return fail("option " + arg + " needs a value");
            value = args[++i];
        } else if (!TakesValue(arg) && hasValue) {
            return fail("option " + arg + " takes no value");
        }

        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--kiss" || arg == "--satnogs") {
            const SourceKind kind = arg == "--kiss" ? SourceKind::Kiss : SourceKind::Satnogs;
            if (o.forcedKind && *o.forcedKind != kind)
                return fail("--kiss and --satnogs exclude each other");
            o.forcedKind = kind;
        } else if (arg == "--csv") {
            o.batch.csvPath = value;
        } else if (arg == "--tlm") {
            o.batch.tlmPath = value;
        } else if (arg == "--mag") {
            o.batch.magPath = value;
        } else if (arg == "--frame-log") {
            o.batch.frameLogPath = value;
        } else if (arg == "--jsonl") {
            o.batch.jsonlPath = value;
        } else if (arg == "--influx") {
            if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
                return fail("--influx needs an http:// or https:// URL (http://HOST:8086/write?db=NAME), not '"
                            + value + "'");
            influxUrl = value;
        } else if (arg == "--influx-token") {
            if (value.empty())
                return fail("--influx-token needs a token");
            influxToken = value;
        } else if (arg == "--callsign") {
            if (value.empty())
                return fail("--callsign needs a callsign");
            o.callsign = value;
        } else if (arg == "--json-keys") {
            o.jsonKeys = true;
        } else if (arg == "--stats") {
            o.stats = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--limits") {
            o.limitsPath = value;
        } else if (arg == "--from" || arg == "--to") {
            const auto time = ParseUtcTime(value);
            if (!time || (value.size() != 10 && value.size() != 16 && value.size() != 19))
                return fail(arg + " needs a UTC time YYYY-MM-DD[ HH:MM[:SS]], not '" + value + "'");
            if (arg == "--from")
                o.batch.from = time;
            else
                o.batch.until = EndOfSpan(*time, value.size());
        } else if (arg == "--connect") {
            ReceiverSettings& live = o.receiver.emplace();
            if (!ParseServer(value, live.host, live.port))
                return fail("--connect needs HOST:PORT (for example localhost:8001), not '" + value + "'");
        } else if (arg == "--log-dir") {
            logDir = value;
        } else if (arg == "--reconnect") {
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), reconnect);
            if (ec != std::errc{} || end != value.data() + value.size() || reconnect < 0)
                return fail("--reconnect needs a number of seconds, 0 or more, not '" + value + "'");
            reconnectGiven = true;
        } else if (arg == "--record") {
            int n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc{} || end != value.data() + value.size() || n < 1)
                return fail("--record needs a record number from 1, not '" + value + "'");
            o.batch.tlmRecord = n;
            o.recordGiven = true;
        } else {
            return fail("unknown option " + arg);
        }
        if ((arg == "--csv" || arg == "--tlm" || arg == "--mag" || arg == "--frame-log" || arg == "--jsonl"
             || arg == "--log-dir" || arg == "--limits")
            && value.empty())
            return fail("option " + arg + " needs a file name");
    }

    if (o.help || o.version || o.jsonKeys)
        return parsed;
    if (!influxUrl.empty()) {
        o.influx = InfluxTarget{influxUrl, influxToken};
        o.batch.influxStation = o.callsign;
    } else if (!influxToken.empty() || !o.callsign.empty()) {
        return fail(std::string(influxToken.empty() ? "--callsign" : "--influx-token") + " only goes with --influx");
    }
    if (o.receiver) {
        if (!o.inputs.empty() || o.batch.WritesFiles() || o.forcedKind || o.stats || o.check
            || !o.limitsPath.empty() || o.batch.from || o.batch.until)
            return fail("--connect receives live: it takes no FILE and no file options");
        if (o.influx)
            return fail("--influx sends the records of FILEs; with --connect it is not available yet");
        o.receiver->logDir = logDir;
        if (reconnectGiven)
            o.receiver->reconnectSeconds = reconnect;
        return parsed;
    }
    if (!logDir.empty() || reconnectGiven)
        return fail("--log-dir and --reconnect only go with --connect");
    if (o.check && o.limitsPath.empty())
        return fail("--check needs --limits FILE");
    if (o.batch.from && o.batch.until && *o.batch.until <= *o.batch.from)
        return fail("--to is before --from");
    if (o.recordGiven && o.batch.tlmPath.empty())
        return fail("--record only goes with --tlm");
    if (o.inputs.empty())
        return fail("no input FILE given");
    return parsed;
}

}  // namespace orva
