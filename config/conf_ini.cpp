/*
 * Turns the text of conf.ini into a ConfIni. Each line that is not a comment and splits into key
 * and value is matched by its upper-cased key; unknown keys are ignored. Most values lose a
 * trailing comment and surrounding blanks. The five SiDS keys are only collected while lines are
 * read and are checked together afterwards, and INFLUX_URL is likewise checked after the last
 * line; bad values become problem messages on the ConfIni rather than errors. ReadConfIni rejects
 * an oversized or unreadable file and falls back to default settings with a message.
 */
#include "config/conf_ini.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <vector>

#include "base/quoted_input.h"
#include "config/file_content.h"
#include "config/ini_lines.h"

namespace orva {
namespace {

// Only blanks are trimmed: a tab is part of the value.
std::string_view TrimSpaces(std::string_view text) { return TrimBlanks(text, " "); }

// The cast to unsigned char keeps std::toupper defined for bytes above 127.
std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// The whole text must be a number that fits in 32 bits: '8001' gives 8001, while '80x', ' 80',
// '+80', an empty text or a value past 2147483647 give nullopt.
std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    std::int32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return port;
}

// The negated range test also rejects NaN, which from_chars can parse; with largest 90, '49.73'
// passes while '91' and 'nan' fail.
std::optional<double> ParseDegrees(std::string_view text, double largest)
{
    double degrees = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), degrees);
    if (error != std::errc{} || end != text.data() + text.size() || !(degrees >= -largest && degrees <= largest))
        return std::nullopt;
    return degrees;
}

// The SiDS keys as read, before they are checked together.
struct SidsText {
    // A key given twice keeps its last value.
    std::map<std::string, std::string> values;  // by key, only those given

    // Every invalid key is named, not just the first: with NORAD_ID 0 and LONGITUDE missing the
    // message ends in 'NORAD_ID, LONGITUDE'. A missing key reads as empty text and so fails;
    // conf.sids is set only when all five pass.
    void Check(ConfIni& conf) const
    {
        // CALLSIGN alone names our station for our own logs' beacons.
        if (values.empty() || (values.size() == 1 && values.count("CALLSIGN") == 1))
            return;  // SiDS not asked for: off, nothing to say
        std::vector<std::string> wrong;
        SidsKeys keys;
        const auto value = [&](const char* key) -> std::string_view {
            const auto found = values.find(key);
            return found == values.end() ? std::string_view{} : std::string_view(found->second);
        };
        keys.url = value("SIDS_URL");
        if (!IsHttpUrl(keys.url))
            wrong.push_back("SIDS_URL");
        const auto norad = ParseInteger(value("NORAD_ID"));
        if (!norad || *norad <= 0)
            wrong.push_back("NORAD_ID");
        keys.noradId = norad.value_or(0);
        keys.callsign = value("CALLSIGN");
        if (keys.callsign.empty())
            wrong.push_back("CALLSIGN");
        const auto latitude = ParseDegrees(value("LATITUDE"), 90);
        if (!latitude)
            wrong.push_back("LATITUDE");
        const auto longitude = ParseDegrees(value("LONGITUDE"), 180);
        if (!longitude)
            wrong.push_back("LONGITUDE");
        if (!wrong.empty()) {
            std::string names;
            for (const std::string& name : wrong)
                names += (names.empty() ? "" : ", ") + name;
            conf.sidsProblem = "SiDS forwarding is off: conf.ini lacks a valid " + names;
            return;
        }
        keys.latitude = *latitude;
        keys.longitude = *longitude;
        conf.sids = keys;
    }
};

}  // namespace

bool IsHttpUrl(std::string_view url)
{
    for (const std::string_view scheme : {"http://", "https://"})
        if (url.size() > scheme.size() && Upper(url.substr(0, scheme.size())) == Upper(scheme)
            && url[scheme.size()] != '/')
            return true;
    return false;
}

ConfIni ParseConfIni(std::string_view text)
{
    ConfIni conf;
    std::string portText;
    SidsText sids;
    ForEachIniLine(text, [&](const IniLine& line) {
        if (IsCommentLine(line.text))
            return;
        const auto entry = SplitIniEntry(line.text);
        if (!entry)
            return;
        // Keys are matched without regard to case.
        const std::string key = Upper(TrimSpaces(entry->key));
        // A folder name may hold "#" or ";": IMAGE_PATH and LOG_DIR are taken whole.
        const bool folder = key == "IMAGE_PATH" || key == "LOG_DIR";
        const std::string_view value = TrimSpaces(folder ? entry->value : WithoutComment(entry->value));

        if (key == "IMAGE_PATH") {
            conf.imagePath = std::string(value);
        } else if (key == "LOG_DIR") {
            // An empty LOG_DIR keeps the earlier or default folder, whereas an empty IMAGE_PATH is
            // stored.
            if (!value.empty())
                conf.logDir = std::string(value);
        } else if (key == "TCP_SERVER") {
            conf.server = value;
            // The caption is rebuilt on both TCP_SERVER and TCP_PORT, so it holds both whichever
            // comes last; the port appears as written, so '0080' stays '0080' though conf.port is
            // 80.
            conf.serverCaption = "[" + QuotedInput(conf.server) + ":" + portText + "]";
        } else if (key == "TCP_PORT") {
            const auto port = ParseInteger(value);
            // An invalid port is skipped, keeping any earlier port and caption.
            if (!port)
                return;
            conf.port = *port;
            portText = value;
            conf.serverCaption = "[" + QuotedInput(conf.server) + ":" + portText + "]";
        } else if (key == "RECONNECT") {
            // Only 1 to 86400 seconds is taken; anything else keeps the earlier value.
            if (const auto seconds = ParseInteger(value); seconds && *seconds > 0 && *seconds <= 86400)
                conf.reconnectSeconds = *seconds;
        } else if (key == "CHART_AXIS") {
            // Any value other than TIME, in any case, turns the time axis off.
            conf.chartAxisTime = Upper(value) == "TIME";
        } else if (key == "SCREENSHOT") {
            conf.screenshotButton = Upper(value) == "YES";
        } else if (key == "SIDS_URL" || key == "NORAD_ID" || key == "CALLSIGN" || key == "LATITUDE"
                   || key == "LONGITUDE") {
            sids.values[key] = value;
        } else if (key == "INFLUX_URL") {
            conf.influxUrl = value;
        } else if (key == "OUTBOX_LIMIT") {
            const auto mb = ParseInteger(value);
            // The last OUTBOX_LIMIT line decides: a valid one clears an earlier problem, and an
            // invalid one drops an earlier limit.
            if (mb && *mb >= 1 && *mb <= kMaxOutboxLimitMb) {
                conf.outboxLimitMb = *mb;
                conf.outboxLimitProblem.clear();
            } else {
                conf.outboxLimitMb.reset();
                conf.outboxLimitProblem = "conf.ini's OUTBOX_LIMIT needs a number of MB from 1, not '"
                    + QuotedInput(value) + "'; the outboxes keep orva-decode's default";
            }
        }
    });
    // Anything else would be retried for ever as a protocol nobody knows.
    if (!conf.influxUrl.empty() && !IsHttpUrl(conf.influxUrl)) {
        conf.influxProblem = "InfluxDB forwarding is off: conf.ini's INFLUX_URL needs an http:// or https:// URL"
                             " (http://HOST:8086/write?db=NAME), not '"
            + conf.influxUrl + "'";
        // Cleared so nothing is forwarded; the problem message keeps the text as given.
        conf.influxUrl.clear();
    }
    // Runs after the last line, so the SiDS keys may come in any order.
    sids.Check(conf);
    // CALLSIGN is kept for the station even when SiDS forwarding is off or invalid.
    if (const auto callsign = sids.values.find("CALLSIGN"); callsign != sids.values.end())
        conf.callsign = callsign->second;
    return conf;
}

ConfIniFile ReadConfIni(const std::string& path)
{
    // A failure yields default settings plus the failure's description.
    auto keepDefaults = [](const Status& failure) { return ConfIniFile{{}, Describe(failure) + "; using defaults"}; };
    struct stat info {};
    // Only a regular file is measured before reading; if stat fails, the read below reports the
    // error.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::uint64_t>(info.st_size) > kMaxConfIniBytes)
        return keepDefaults(
            Status::Failure("too large for a configuration file (" + std::to_string(info.st_size) + " bytes)", path));
    const Result<std::string> content = ReadWholeFile(path);
    if (!content.ok())
        return keepDefaults(content.status());
    // Success carries an empty message.
    return {ParseConfIni(*content), {}};
}

}  // namespace orva
