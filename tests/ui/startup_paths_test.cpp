/*
 * Checks how the program finds its conf.ini and limits.ini, and where it puts day logs and
 * pictures, for portable, built and installed layouts. Each test points HOME, XDG_CONFIG_HOME and
 * XDG_DATA_HOME into a temporary folder through scoped environment variables. Those variables are
 * put back when the test's objects are destroyed, so the lookups stay inside the test's folders.
 */
#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/startup_paths.h"
#include "config/conf_ini.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

// Sets an environment variable, or removes it, for the object's lifetime.
class EnvironmentVariable {
public:
    // The old value, or its absence, is read before anything changes, so the destructor can
    // restore it exactly, unsetting a variable that was unset.
    EnvironmentVariable(const char* name, const std::optional<std::string>& value)
        : name_(name), old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        Set(value ? std::optional(QByteArray::fromStdString(*value)) : std::nullopt);
    }
    ~EnvironmentVariable() { Set(old_); }

private:
    void Set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }

    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<QByteArray> old_;
};

// A home of the test's own, with the XDG folders in the test's folder.
class UserFolders {
public:
    // The members are set up in declaration order and restored in reverse; a null dataHome unsets
    // XDG_DATA_HOME for the test.
    UserFolders(const TempDir& dir, std::optional<std::string> dataHome)
        : home_("HOME", dir.File("home")), config_("XDG_CONFIG_HOME", dir.File("config")),
          data_("XDG_DATA_HOME", dataHome)
    {
    }

private:
    EnvironmentVariable home_, config_, data_;
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

TEST(StartupPaths, ConfigBesideTheProgramThenInTheUsersFolder)
{
    TempDir dir;
    const UserFolders user(dir, dir.File("data"));
    const QString program = Q(dir.path());
    const QString beside = Q(dir.Write("conf.ini", "TCP_PORT = 1"));
    // A conf.ini beside the program is preferred, and a path given explicitly is returned as
    // given.
    EXPECT_EQ(app::FindStartupPaths(program, {}).confIni, beside);
    EXPECT_EQ(app::FindStartupPaths(program, "/etc/other.ini").confIni, "/etc/other.ini");

    QDir().mkpath(Q(dir.File("config/orva-decoder")));
    const QString users = Q(dir.Write("config/orva-decoder/conf.ini", "TCP_PORT = 2"));
    const QString installed = Q(dir.File("no-such-folder"));
    // With no conf.ini beside a program folder that does not exist, the conf.ini in the user's
    // config folder under XDG_CONFIG_HOME is used.
    EXPECT_EQ(app::FindStartupPaths(installed, {}).confIni, users);
    // limitsIni stays empty until a limits.ini exists there, even an empty one.
    EXPECT_EQ(app::FindStartupPaths(installed, {}).limitsIni, "");
    const QString limits = Q(dir.Write("config/orva-decoder/limits.ini", ""));
    EXPECT_EQ(app::FindStartupPaths(installed, {}).limitsIni, limits);
}

// Where the day's logs and the pictures go, for each way the program can
// be installed and set up. "~" is the test's home, "@" its own folder.
TEST(StartupPaths, OutputFoldersFollowTheInstallAndConfIni)
{
    struct Case {
        const char* what;
        std::string program;  // the executable's folder
        std::optional<std::string> besideConf;  // conf.ini beside it
        std::optional<std::string> dataHome;  // $XDG_DATA_HOME
        std::string conf;  // the conf.ini in use
        std::string dayLogs;
        std::string pictures;
    };
    // An empty besideConf still writes a conf.ini, which is enough for the portable-copy outputs.
    // A relative XDG_DATA_HOME is treated as if unset. LOG_DIR gains a trailing slash, while
    // IMAGE_PATH is kept as written.
    const std::vector<Case> cases = {
        {"portable copy", "@program", "", "@data", "", "@program/", "@program/"},
        {"built, not set up", "@program", std::nullopt, "@data", "", "@data/orva-decoder/", "~/Pictures/orva-decoder/"},
        {"XDG_DATA_HOME unset", "@program", std::nullopt, std::nullopt, "", "~/.local/share/orva-decoder/",
         "~/Pictures/orva-decoder/"},
        {"XDG_DATA_HOME relative", "@program", std::nullopt, "data", "", "~/.local/share/orva-decoder/",
         "~/Pictures/orva-decoder/"},
        {"installed, run as root", "/usr/bin", std::nullopt, "@data", "", "@data/orva-decoder/",
         "~/Pictures/orva-decoder/"},
        {"installed locally", "/usr/local/bin", std::nullopt, "@data", "", "@data/orva-decoder/",
         "~/Pictures/orva-decoder/"},
        {"LOG_DIR and IMAGE_PATH", "@program", std::nullopt, "@data", "LOG_DIR = /srv/orva\nIMAGE_PATH = /srv/shots_",
         "/srv/orva/", "/srv/shots_"},
        {"they win in a portable copy too", "@program", "LOG_DIR = /srv/orva/", "@data",
         "LOG_DIR = /srv/orva/\nIMAGE_PATH = /srv/shots/", "/srv/orva/", "/srv/shots/"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // "@name" becomes a path in the test folder and "~" the test's home; anything else, such
        // as /usr/bin or a relative "data", is kept.
        auto expand = [&](std::string text) {
            if (text.starts_with("@"))
                return dir.File(text.substr(1));
            if (text.starts_with("~"))
                return dir.File("home") + text.substr(1);
            return text;
        };
        const UserFolders user(dir, c.dataHome ? std::optional(expand(*c.dataHome)) : std::nullopt);
        const std::string program = expand(c.program);
        // The program folder is made in every case, so the beside conf.ini can be written wherever
        // a case asks for one.
        std::filesystem::create_directories(dir.File("program"));
        if (c.besideConf)
            std::ofstream(program + "/conf.ini") << *c.besideConf;

        const app::OutputFolders folders = app::ChooseOutputFolders(Q(program), ParseConfIni(c.conf));
        EXPECT_EQ(folders.dayLogs.toStdString(), expand(c.dayLogs)) << c.what;
        EXPECT_EQ(folders.pictures.toStdString(), expand(c.pictures)) << c.what;
        // Choosing makes nothing: the first file written makes its folder.
        EXPECT_FALSE(std::filesystem::exists(dir.File("data/orva-decoder"))) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.File("home"))) << c.what;
    }
}

TEST(StartupPaths, PicturesGoWhereTheDesktopKeepsThem)
{
    TempDir dir;
    const UserFolders user(dir, dir.File("data"));
    std::filesystem::create_directories(dir.File("config"));
    // An xdg-user-dirs file in XDG_CONFIG_HOME names the pictures folder; $HOME in it resolves to
    // the test's home, giving home/Bilder/orva-decoder/.
    dir.Write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(app::ChooseOutputFolders(Q(dir.File("program")), {}).pictures.toStdString(),
              dir.File("home/Bilder/orva-decoder/"));
}

}  // namespace
}  // namespace orva::test
