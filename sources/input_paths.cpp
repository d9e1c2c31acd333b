/*
 * ExpandInputs turns the inputs into the list of files to read. A path that is not a folder passes
 * through as given. A folder is listed for its .csv and .kss files, hidden names excepted, sorted
 * by the day in their names and then by name. OrderByDay then reorders the dated files of all
 * inputs by day, while undated files keep their places. Folders that cannot be listed and empty
 * folders are reported beside the list rather than stopping it.
 */
#include "sources/input_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace orva {
namespace {

bool EndsWithNoCase(std::string_view name, std::string_view suffix)
{
    // Only the name's characters are lowered, so `suffix` must be given in lower case; "LOG.CSV"
    // matches ".csv".
    return name.size() >= suffix.size()
        && std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool ReadsFrames(std::string_view name)
{
    // Names starting with a dot are skipped.
    return !name.empty() && name.front() != '.' && (EndsWithNoCase(name, ".csv") || EndsWithNoCase(name, ".kss"));
}

// The folder's files to read, by the day in their names, then by name.
Result<std::vector<std::string>> FolderFiles(const std::string& folder)
{
    std::error_code failed;
    // The error_code overload, so a folder that cannot be opened becomes a Status about that
    // folder.
    std::filesystem::directory_iterator entries(folder, failed);
    if (failed)
        return Status::Failure(failed.message(), folder);
    std::vector<std::pair<std::string, std::string>> found;  // file name, path
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        std::error_code notFile;
        // An entry whose type cannot be read counts as not a regular file and is skipped.
        if (ReadsFrames(name) && entry.is_regular_file(notFile))
            found.emplace_back(name, entry.path().string());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // An undated name sorts with the empty day, so such files come before every dated one.
        const auto dayA = DayOfFileName(a.first).value_or("");
        const auto dayB = DayOfFileName(b.first).value_or("");
        return dayA != dayB ? dayA < dayB : a.first < b.first;
    });
    std::vector<std::string> files;
    for (auto& [name, path] : found)
        files.push_back(std::move(path));
    return files;
}

// Files with a day in their name take the places such files held, day by
// day; a day's files keep the order they came in.
void OrderByDay(std::vector<std::string>& files)
{
    // The indices that dated files hold; only these places are refilled, so undated files stay
    // put.
    std::vector<std::size_t> places;
    std::vector<std::pair<std::string, std::string>> dated;  // day, path
    for (std::size_t i = 0; i < files.size(); ++i)
        if (auto day = DayOfFileName(files[i])) {
            places.push_back(i);
            dated.emplace_back(std::move(*day), files[i]);
        }
    // Stable, so files of one day keep their input order; if a later day's file sits at place 1
    // and an earlier day's at place 3, the two swap.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < places.size(); ++k)
        files[places[k]] = std::move(dated[k].second);
}

}  // namespace

std::optional<std::string> DayOfFileName(std::string_view path)
{
    // Only '/' separates the folder from the name.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view kLayout = "dddd-dd-dd";
    if (name.size() < kLayout.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        // A digit where the layout has 'd', the same character elsewhere.
        if (kLayout[i] == 'd' ? !digit : name[i] != kLayout[i])
            return std::nullopt;
    }
    // "2026-12-123.csv" and "2026-12-12x.csv" are no day.
    if (name.size() > kLayout.size() && std::isalnum(static_cast<unsigned char>(name[kLayout.size()])))
        return std::nullopt;
    // The day is the first ten characters of the name.
    return std::string(name.substr(0, kLayout.size()));
}

InputPaths ExpandInputs(const std::vector<std::string>& inputs)
{
    InputPaths expanded;
    for (const std::string& input : inputs) {
        std::error_code notFolder;
        // Anything that is not a folder, including a path that does not exist, is kept as a file.
        if (!std::filesystem::is_directory(input, notFolder)) {
            expanded.files.push_back(input);
            continue;
        }
        Result<std::vector<std::string>> listed = FolderFiles(input);
        if (!listed.ok()) {
            expanded.failures.push_back(listed.status());
            continue;
        }
        // An empty folder is noted, but it is not a failure.
        if (listed->empty())
            expanded.emptyFolders.push_back(input);
        for (std::string& file : *listed)
            expanded.files.push_back(std::move(file));
    }
    // Applied across all inputs, so dated files from different folders are interleaved by day.
    OrderByDay(expanded.files);
    return expanded;
}

}  // namespace orva
