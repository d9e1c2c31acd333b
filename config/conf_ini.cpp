#include "sources/conf_ini.h"

#include <sys/stat.h>

#include "sources/file_content.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orva {
namespace {

// Only blanks are trimmed: a tab is part of the value.
std::string_view TrimSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A "#" or ";" after a blank starts a comment at the end of a value; the
// blanks before it (tabs too) only separate it from the value.
std::string_view WithoutComment(std::string_view value)
{
    for (std::size_t at = value.find_first_of("#;"); at != std::string_view::npos;
         at = value.find_first_of("#;", at + 1)) {
        if (at > 0 && (value[at - 1] == ' ' || value[at - 1] == '\t')) {
            const auto last = value.find_last_not_of(" \t", at - 1);
            return value.substr(0, last == std::string_view::npos ? 0 : last + 1);
        }
    }
    return value;
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    std::int32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return port;
}

}  // namespace

ConfIni ParseConfIni(std::string_view text)
{
    ConfIni conf;
    text = WithoutByteOrderMark(text);
    std::string portText;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + ((text.substr(end, 2) == "\r\n") ? 2 : 1);

        if (line.empty() || line.front() == '#')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string key = Upper(TrimSpaces(line.substr(0, equals)));
        // A folder name may hold "#" or ";": IMAGE_PATH and LOG_DIR are taken whole.
        const bool folder = key == "IMAGE_PATH" || key == "LOG_DIR";
        const std::string_view written = line.substr(equals + 1);
        const std::string_view value = TrimSpaces(folder ? written : WithoutComment(written));

        if (key == "IMAGE_PATH") {
            conf.imagePath = std::string(value);
        } else if (key == "LOG_DIR") {
            if (!value.empty())
                conf.logDir = std::string(value);
        } else if (key == "TCP_SERVER") {
            conf.server = value;
            conf.serverCaption = "[" + conf.server + ":" + portText + "]";
        } else if (key == "TCP_PORT") {
            const auto port = ParseInteger(value);
            if (!port)
                continue;
            conf.port = *port;
            portText = value;
            conf.serverCaption = "[" + conf.server + ":" + portText + "]";
        } else if (key == "RECONNECT") {
            if (const auto seconds = ParseInteger(value); seconds && *seconds > 0 && *seconds <= 86400)
                conf.reconnectSeconds = *seconds;
        } else if (key == "CHART_AXIS") {
            conf.chartAxisTime = Upper(value) == "TIME";
        } else if (key == "SCREENSHOT") {
            conf.screenshotButton = Upper(value) == "YES";
        }
    }
    return conf;
}

ConfIniFile ReadConfIni(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::uint64_t>(info.st_size) > kMaxConfIniBytes)
        return {{}, path + ": too large for a configuration file (" + std::to_string(info.st_size) + " bytes); using defaults"};
    const FileContent content = ReadWholeFile(path);
    if (!content.ok())
        return {{}, path + ": " + content.error + "; using defaults"};
    return {ParseConfIni(content.bytes), {}};
}

}  // namespace orva
