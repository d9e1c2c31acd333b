#include "config/conf_ini.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "config/file_content.h"
#include "config/ini_lines.h"

namespace orva {
namespace {

// Only blanks are trimmed: a tab is part of the value.
std::string_view TrimSpaces(std::string_view text)
{
    return TrimBlanks(text, " ");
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
    std::string portText;
    ForEachIniLine(text, [&](const IniLine& line) {
        if (IsCommentLine(line.text))
            return;
        const auto entry = SplitIniEntry(line.text);
        if (!entry)
            return;
        const std::string key = Upper(TrimSpaces(entry->key));
        // A folder name may hold "#" or ";": IMAGE_PATH and LOG_DIR are taken whole.
        const bool folder = key == "IMAGE_PATH" || key == "LOG_DIR";
        const std::string_view value = TrimSpaces(folder ? entry->value : WithoutComment(entry->value));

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
                return;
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
    });
    return conf;
}

ConfIniFile ReadConfIni(const std::string& path)
{
    auto keepDefaults = [](const Status& failure) { return ConfIniFile{{}, UserMessage(failure) + "; using defaults"}; };
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::uint64_t>(info.st_size) > kMaxConfIniBytes)
        return keepDefaults(Status::Failure(
            "too large for a configuration file (" + std::to_string(info.st_size) + " bytes)", path));
    const Result<std::string> content = ReadWholeFile(path);
    if (!content.ok())
        return keepDefaults(content.status());
    return {ParseConfIni(*content), {}};
}

}  // namespace orva
