/*
 * Works out folders from the environment and from where the executable lies. ExecutableFolder
 * feeds IsPortableCopy, FindConfIni and DayLogFolder, and the XDG helpers build per-user paths
 * from HOME, or else the password entry. UserConfigFolder, UserDataFolder and the folders
 * DayLogFolder builds end with "/", so a file name can be appended directly.
 */
#include "config/program_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace orva {
namespace {

constexpr const char* kOwnFolder = "orva-decoder/";

std::string WithSlash(std::string folder)
{
    // An empty folder stays empty rather than becoming "/", which would be the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Home()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // A service started without HOME still has an entry of its own.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    // With neither HOME nor a password entry, "/" is the last fallback, giving paths such as
    // "/.config/orva-decoder/".
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path (the
// standard says to ignore anything else), else its default under home.
std::string XdgBase(const char* variable, const char* underHome)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return WithSlash(value);
    return WithSlash(Home()) + underHome;
}

bool IsUnderUsr(const std::string& folder)
{
    std::error_code error;
    // weakly_canonical resolves symlinks and ".." for the parts that exist, so "/opt/../usr/bin"
    // counts as under /usr. When it fails, lexically_normal only tidies the text.
    std::filesystem::path path = std::filesystem::weakly_canonical(folder, error);
    if (error)
        path = std::filesystem::path(folder).lexically_normal();
    const std::string text = path.string();
    // The test is for "/usr/" and not "/usr", so "/usrlocal" does not count.
    return text == "/usr" || text.starts_with("/usr/");
}

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::string ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Any failure gives an empty string, which the functions here take as an unknown folder.
    return error ? std::string() : executable.parent_path().string();
}

bool IsPortableCopy(const std::string& executableFolder)
{
    return !executableFolder.empty() && !IsUnderUsr(executableFolder)
        && Exists(WithSlash(executableFolder) + "conf.ini");
}

std::string UserConfigFolder() { return XdgBase("XDG_CONFIG_HOME", ".config/") + kOwnFolder; }

std::string UserDataFolder() { return XdgBase("XDG_DATA_HOME", ".local/share/") + kOwnFolder; }

std::string FindConfIni(const std::string& executableFolder)
{
    const std::string beside = WithSlash(executableFolder) + "conf.ini";
    // Without the empty check, an unknown folder would test a plain "conf.ini" in the working
    // directory.
    if (!executableFolder.empty() && Exists(beside))
        return beside;
    const std::string users = UserConfigFolder() + "conf.ini";
    return Exists(users) ? users : std::string();
}

std::string DayLogFolder(const std::string& executableFolder, const ConfIni& conf)
{
    if (conf.logDir)
        return WithSlash(*conf.logDir);
    if (IsPortableCopy(executableFolder))
        return WithSlash(executableFolder);
    return UserDataFolder();
}

Status MakeFolder(const std::string& folder)
{
    std::error_code error;
    // An empty folder means the working directory; a folder that already exists is no failure.
    std::filesystem::create_directories(folder.empty() ? "." : folder, error);
    return error ? Status::Failure(error.message(), folder) : Status();
}

}  // namespace orva
