#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/startup_paths.h"
#include "config/conf_ini.h"
#include "config/limits_file.h"
#include "config/program_folders.h"
#include "export/temporary_files.h"
#include "ui/main_window.h"

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Without a display the window cannot open; help, version and unattended
// loads still work on the offscreen platform.
bool WorksWithoutDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "--version" || arg == "-v" || arg == "--quit-after-load")
            return true;
    }
    return false;
}

// The files named on the command line with the bytes given. Qt decodes the
// arguments as UTF-8, so a name that is not UTF-8 comes back as another name;
// such a positional argument is taken from argv, matched by its decoded text
// from the end, where the files stand after the options.
std::vector<std::filesystem::path> NativeFileArguments(const QStringList& positional, int argc, char** argv)
{
    std::vector<std::filesystem::path> paths(static_cast<std::size_t>(positional.size()));
    int next = argc - 1;
    for (qsizetype p = positional.size() - 1; p >= 0; --p) {
        QByteArray bytes = QFile::encodeName(positional[p]);
        for (int i = next; i >= 1; --i)
            if (QFile::decodeName(argv[i]) == positional[p]) {
                bytes = argv[i];
                next = i - 1;
                break;
            }
        paths[static_cast<std::size_t>(p)] = bytes.toStdString();
    }
    return paths;
}

// Without XDG_RUNTIME_DIR (a root shell, a service, a container) Qt warns
// at every start, --help included, and falls back to a folder of its own.
// The program takes that same folder outright and has nothing to warn about.
void ChooseRuntimeFolderWhereNoneIsSet()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const passwd* user = getpwuid(geteuid());
    const QByteArray name = user ? QByteArray(user->pw_name) : QByteArray::number(geteuid());
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" + name;
    ::mkdir(folder.constData(), 0700);  // Qt says so should it be unusable
    qputenv("XDG_RUNTIME_DIR", folder);
}

}  // namespace

int main(int argc, char** argv)
{
    ChooseRuntimeFolderWhereNoneIsSet();
    if (!HasDisplay()) {
        if (!WorksWithoutDisplay(argc, argv)) {
            std::fprintf(stderr,
                         "orva-decoder: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                         "To decode without a window use orva-decode; see orva-decode --help.\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("orva-decoder");
    QApplication::setApplicationVersion(ORVA_VERSION);
    std::setlocale(LC_NUMERIC, "C");  // separators are chosen explicitly
    orva::RemoveTemporaryFilesOnSignals();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "ORVA-KX Telemetry Decoder\n"
        "\n"
        "Files written without a name given (the Info tab shows the folders in use):\n"
        "  day's KISS logs  LOG_DIR in conf.ini; else beside the program when a conf.ini\n"
        "                   sits there (a portable copy, never under /usr); else\n"
        "                   $XDG_DATA_HOME/orva-decoder (~/.local/share/orva-decoder)\n"
        "  screenshots      IMAGE_PATH in conf.ini; else beside a portable copy; else\n"
        "                   orva-decoder in the pictures folder (~/Pictures/orva-decoder);\n"
        "                   exports made before any input go there too");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption quitAfterLoad("quit-after-load", "Exit once the FILEs are loaded and shown.");
    const QCommandLineOption config("config", "Read settings from FILE instead of conf.ini.", "FILE");
    const QCommandLineOption connectAtStart("connect", "Tick \"TCP client\" at start: receive from the KISS server.");
    const QCommandLineOption limitsFile("limits", "Read value limits from FILE instead of limits.ini.", "FILE");
    parser.addOption(limitsFile);
    parser.addOption(quitAfterLoad);
    parser.addOption(connectAtStart);
    parser.addOption(config);
    parser.addPositionalArgument("FILE", "KISS logs (*.kss) or SatNOGS exports to open at start.", "[FILE...]");
    // A usage error exits 2, as orva-decode's does; QCommandLineParser::process would exit 1.
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "orva-decoder: %s\nTry 'orva-decoder --help'.\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet("help"))
        parser.showHelp(0);
    if (parser.isSet("version"))
        parser.showVersion();

    const orva::app::StartupPaths paths = orva::app::FindStartupPaths(QApplication::applicationDirPath(),
                                                                      parser.value(config), parser.value(limitsFile));
    orva::ConfIni conf;
    if (!paths.confIni.isEmpty()) {
        // A file we cannot use leaves the defaults; say so where an
        // administrator looks, not in the operator's window.
        const orva::ConfIniFile file = orva::ReadConfIni(paths.confIni.toStdString());
        if (!file.problem.empty())
            std::fprintf(stderr, "orva-decoder: %s\n", file.problem.c_str());
        conf = file.conf;
    }

    const orva::app::OutputFolders folders = orva::app::ChooseOutputFolders(QApplication::applicationDirPath(), conf);
    // What the window remembers between runs sits beside conf.ini's usual
    // place, in a file of its own: conf.ini is the station's and never written.
    QSettings remembered(QString::fromStdString(orva::UserConfigFolder()) + "window.conf", QSettings::IniFormat);
    orva::ui::MainWindow window;
    window.SetSettings(&remembered);
    window.ApplySettings(conf, folders.dayLogs, folders.pictures);
    if (!paths.limitsIni.isEmpty()) {
        orva::LimitsFile limits = orva::ReadLimits(paths.limitsIni.toStdString());
        for (const std::string& problem : limits.problems)
            std::fprintf(stderr, "orva-decoder: %s\n", problem.c_str());
        window.SetLimits(limits);
    }
    window.show();
    if (parser.isSet(connectAtStart))
        window.StartReceiving();

    const std::vector<std::filesystem::path> files = NativeFileArguments(parser.positionalArguments(), argc, argv);
    const bool quit = parser.isSet(quitAfterLoad);
    // Unattended: once the files are in (a load reads on a worker), say
    // which could not be read, and fail; warn of files without a frame, as
    // orva-decode does.
    const auto quitWithReport = [&] {
        for (const QString& failure : window.readFailures())
            std::fprintf(stderr, "orva-decoder: %s\n", qPrintable(failure));
        for (const QString& warning : window.filesWithoutFrames())
            std::fprintf(stderr, "orva-decoder: warning: %s\n", qPrintable(warning));
        QApplication::exit(window.readFailures().isEmpty() ? 0 : 1);
    };
    if (quit)
        QObject::connect(&window, &orva::ui::MainWindow::LoadFinished, &window, quitWithReport);
    if (!files.empty() || quit)
        QTimer::singleShot(0, &window, [&] {
            if (!files.empty())
                window.OpenAtStart(files);
            else if (quit)
                quitWithReport();
        });
    return QApplication::exec();
}
