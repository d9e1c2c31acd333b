/*
 * Turns the SatNOGS DB's telemetry answers into uploads and builds the requests that ask for them.
 * SatnogsDbQueryUrl and SatnogsDbRequest make the first GET of a range. Each answer's status goes
 * through JudgeSatnogsDbStatus and its body through ReadSatnogsDbPage. The next page's address
 * comes from the body's "next" or from NextLink on a Link header. Each listed object passes
 * Upload, which keeps it only when its time, frame and observer all read; the rest are counted as
 * skipped. The helpers share no state.
 */
#include "station/satnogs_db_page.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace orva {
namespace {

using Json = nlohmann::json;

// Upper-case hex digits, or nothing when the text is no whole bytes of hex.
std::optional<std::string> FrameHex(const std::string& text)
{
    // Empty or odd lengths are refused first, so every kept result is whole bytes; e.g. "0a1B"
    // becomes "0A1B", and "0a1" gives nothing.
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    std::string upper = text;
    for (char& c : upper) {
        // The cast keeps bytes above 0x7f from reaching isxdigit and toupper as negative values,
        // which those C functions do not accept.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// "2026-12-12T08:14:55Z", with 0 to 9 fraction digits and "Z", "+00:00" or
// no zone (the DB's times are UTC).
std::optional<UtcMilliseconds> UploadTime(const std::string& text)
{
    constexpr std::size_t kDateLength = 10;
    // The 'T' must sit right after the ten-character date, so a bare date or another separator is
    // refused before any parsing.
    if (text.size() <= kDateLength || text[kDateLength] != 'T')
        return std::nullopt;
    const std::string usual = WithoutIsoMarks(text);
    // After WithoutIsoMarks the date must be followed by a space and nothing later may hold
    // another, so only one date-time reaches ParseReceiveTime.
    if (usual.size() <= kDateLength || usual[kDateLength] != ' '
        || usual.find(' ', kDateLength + 1) != std::string::npos)
        return std::nullopt;
    return ParseReceiveTime(usual);
}

// An observer goes into a '|'-separated line: it may not hold a '|' or a
// control character.
bool FitsALine(const std::string& observer)
{
    // Empty observers are refused as well; 0x7f (DEL) counts as a control character here.
    return !observer.empty() && std::none_of(observer.begin(), observer.end(), [](char c) {
        return c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

std::optional<SatnogsDbUpload> Upload(const Json& item)
{
    if (!item.is_object())
        return std::nullopt;
    // Gives a pointer into the JSON for a string-valued key and null for a missing or non-string
    // one, so nothing is copied until the upload is built.
    const auto text = [&item](const char* key) -> const std::string* {
        const auto found = item.find(key);
        return found != item.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* timestamp = text("timestamp");
    const std::string* frame = text("frame");
    const std::string* observer = text("observer");
    // Every field must be present and a string; the observer is checked before the time and hex
    // are parsed.
    if (!timestamp || !frame || !observer || !FitsALine(*observer))
        return std::nullopt;
    const auto time = UploadTime(*timestamp);
    auto hex = FrameHex(*frame);
    if (!time || !hex)
        return std::nullopt;
    return SatnogsDbUpload{*time, std::move(*hex), *observer};
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Whether a link's parameters ("; rel=\"next last\"; title=...") give it
// the relation "next" (RFC 8288: names and relations are case-blind).
bool NamesNext(std::string_view parameters)
{
    while (!parameters.empty()) {
        const std::size_t semicolon = parameters.find(';');
        // Name and value are lowered together, so REL="Next" matches too; a parameter with no '='
        // is skipped.
        std::string parameter = Lower(Trimmed(parameters.substr(0, semicolon)));
        parameters = semicolon == std::string_view::npos ? std::string_view{} : parameters.substr(semicolon + 1);
        const std::size_t equals = parameter.find('=');
        if (equals == std::string::npos || Trimmed(std::string_view(parameter).substr(0, equals)) != "rel")
            continue;
        std::string_view relations = Trimmed(std::string_view(parameter).substr(equals + 1));
        // Quotes are stripped only when both ends have one; the relations inside are
        // space-separated, so "next last" yields "next" at once.
        if (relations.size() >= 2 && relations.front() == '"' && relations.back() == '"')
            relations = relations.substr(1, relations.size() - 2);
        while (!(relations = Trimmed(relations)).empty()) {
            const std::size_t space = relations.find(' ');
            if (relations.substr(0, space) == "next")
                return true;
            // Keeping the space is harmless: the loop head trims it before the next relation is
            // tested.
            relations = space == std::string_view::npos ? std::string_view{} : relations.substr(space);
        }
    }
    return false;
}

}  // namespace

std::string SatnogsDbTime(UtcMilliseconds time, bool up)
{
    using namespace std::chrono;
    // Example: 08:14:55.250 gives 08:14:55Z rounded down and 08:14:56Z rounded up; a time already
    // on a whole second is the same either way.
    auto seconds = floor<std::chrono::seconds>(time);
    if (up && seconds < time)
        seconds += std::chrono::seconds{1};
    std::string text = FormatTimestamp(seconds);
    // FormatTimestamp's separator at index 10 becomes the ISO 'T'.
    text[10] = 'T';
    return text + "Z";
}

std::string SatnogsDbQueryUrl(std::string url, std::string_view noradId, std::optional<UtcMilliseconds> since,
                              std::optional<UtcMilliseconds> until)
{
    // A URL that already carries a query gets '&', so its own parameters stay valid.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += "satellite=";
    url += noradId;
    // The start rounds down and the end up, so the seconds holding `since` and `until` both fall
    // inside the filtered range.
    if (since)
        url += "&start=" + SatnogsDbTime(*since, false);
    if (until)
        url += "&end=" + SatnogsDbTime(*until, true);
    return url;
}

HttpRequest SatnogsDbRequest(std::string url, const std::string& token)
{
    HttpRequest request;
    request.method = "GET";
    request.url = std::move(url);
    request.headers.emplace_back("Accept", "application/json");
    // An empty token sends no Authorization header at all.
    if (!token.empty())
        request.headers.emplace_back("Authorization", "Token " + token);
    return request;
}

std::optional<std::string> NextLink(std::string_view linkHeader)
{
    // Link: <URL>; rel="next", <URL>; rel="prev"
    std::size_t at = 0;
    // Example: for <a>; rel="prev", <b>; rel="next" the first link's parameters run to the second
    // '<' and lose the comma. NamesNext refuses them, and the search resumes from the '>' and
    // returns "b".
    while ((at = linkHeader.find('<', at)) != std::string_view::npos) {
        const std::size_t close = linkHeader.find('>', at);
        // An unclosed '<' ends the search with no link.
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view target = linkHeader.substr(at + 1, close - at - 1);
        // Its parameters run to the next link, less the comma between the two.
        std::string_view parameters = linkHeader.substr(close + 1);
        parameters = Trimmed(parameters.substr(0, parameters.find('<')));
        if (!parameters.empty() && parameters.back() == ',')
            parameters.remove_suffix(1);
        if (NamesNext(parameters))
            return std::string(Trimmed(target));
        at = close;
    }
    return std::nullopt;
}

Result<SatnogsDbPage> ReadSatnogsDbPage(std::string_view body)
{
    // Parsing without exceptions yields a discarded value on bad input, turned here into a failure
    // instead of a throw.
    Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded())
        return Status::Failure("the server's answer is not JSON");
    SatnogsDbPage page;
    const Json* list = &json;
    // An object must hold "results"; its "next" is kept only when it is a string, so a null "next"
    // leaves no next page. A bare array never has one.
    if (json.is_object()) {
        const auto results = json.find("results");
        if (results == json.end())
            return Status::Failure("the server's answer holds no list of frames");
        list = &*results;
        if (const auto next = json.find("next"); next != json.end() && next->is_string())
            page.next = next->get<std::string>();
    }
    if (!list->is_array())
        return Status::Failure("the server's answer holds no list of frames");
    page.uploads.reserve(list->size());
    // One bad object never fails the page: it only raises skipped.
    for (const Json& item : *list) {
        if (auto upload = Upload(item))
            page.uploads.push_back(std::move(*upload));
        else
            ++page.skipped;
    }
    return page;
}

// Example: 204 is Use, 403 Refused, 429 Pause, 503 Retry, and 404 or any 3xx Fail; 0 means no
// answer and is retried.
SatnogsDbVerdict JudgeSatnogsDbStatus(int status)
{
    if (status >= 200 && status < 300)
        return SatnogsDbVerdict::Use;
    if (status == 401 || status == 403)
        return SatnogsDbVerdict::Refused;
    if (status == 429)
        return SatnogsDbVerdict::Pause;
    if (status == 0 || status >= 500)
        return SatnogsDbVerdict::Retry;
    return SatnogsDbVerdict::Fail;
}

}  // namespace orva
