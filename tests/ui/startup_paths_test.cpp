#include <QDir>

#include <gtest/gtest.h>

#include "app/startup_paths.h"
#include "tests/support/temp_dir.h"

namespace orva::test {
namespace {

// Points the XDG folders into the test's own folder for its lifetime.
class XdgFolders {
public:
    explicit XdgFolders(const TempDir& dir)
        : config_(qgetenv("XDG_CONFIG_HOME")), data_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.File("config")));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
    }
    ~XdgFolders()
    {
        qputenv("XDG_CONFIG_HOME", config_);
        qputenv("XDG_DATA_HOME", data_);
    }

private:
    QByteArray config_, data_;
};

TEST(StartupPaths, ConfigBesideTheProgramThenInTheUsersFolder)
{
    TempDir dir;
    const XdgFolders xdg(dir);
    const QString program = QString::fromStdString(dir.path());
    const QString beside = QString::fromStdString(dir.Write("conf.ini", "TCP_PORT = 1"));
    EXPECT_EQ(app::FindStartupPaths(program, {}).confIni, beside);
    EXPECT_EQ(app::FindStartupPaths(program, "/etc/other.ini").confIni, "/etc/other.ini");
    EXPECT_EQ(app::FindStartupPaths(program, {}).dataFolder, program + "/");

    QDir().mkpath(QString::fromStdString(dir.File("config/orva-decoder")));
    const QString users = QString::fromStdString(dir.Write("config/orva-decoder/conf.ini", "TCP_PORT = 2"));
    const QString installed = QString::fromStdString(dir.File("no-such-folder"));  // cannot be written
    EXPECT_EQ(app::FindStartupPaths(installed, {}).confIni, users);
    EXPECT_EQ(app::FindStartupPaths(installed, {}).dataFolder, QString::fromStdString(dir.File("data/orva-decoder/")));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.File("data/orva-decoder"))).exists());
}

}  // namespace
}  // namespace orva::test
