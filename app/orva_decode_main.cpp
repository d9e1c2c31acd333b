#include <chrono>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/decode_cli.h"
#include "app/decode_options.h"
#include "export/temporary_files.h"
#ifdef ORVA_HAVE_LIVE
#include "app/influx_sender.h"
#include "app/replay_server.h"
#include "app/station_receiver.h"
#include "config/conf_ini.h"
#include "config/program_folders.h"
#endif

#ifdef ORVA_HAVE_LIVE
namespace {

// Without --log-dir the day's logs go where the window would put them.
std::string DefaultLogDir()
{
    const std::string executable = orva::ExecutableFolder();
    orva::ConfIni conf;
    if (const std::string path = orva::FindConfIni(executable); !path.empty()) {
        const orva::ConfIniFile file = orva::ReadConfIni(path);
        if (!file.problem.empty())
            std::cerr << "orva-decode: " << file.problem << '\n';
        conf = file.conf;
    }
    return orva::DayLogFolder(executable, conf);
}

}  // namespace
#endif

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // our own code picks the separator explicitly
    const orva::ParsedOptions parsed = orva::ParseDecodeOptions(std::vector<std::string>(argv + 1, argv + argc));
#ifdef ORVA_HAVE_LIVE
    if (parsed.error.empty() && parsed.options.receiver && !parsed.options.help && !parsed.options.version) {
        orva::ReceiverSettings settings = *parsed.options.receiver;
        if (settings.logDir.empty())
            settings.logDir = DefaultLogDir();
        return orva::RunStationReceiver(settings, argc, argv);
    }
    if (parsed.error.empty() && parsed.options.serve && !parsed.options.help && !parsed.options.version)
        return orva::RunReplayServer(*parsed.options.serve, parsed.options.inputs, parsed.options.forcedKind, argc,
                                     argv);
#endif
    orva::RemoveTemporaryFilesOnSignals();
#ifdef ORVA_HAVE_LIVE
    const orva::InfluxSender sendInflux = [](const orva::InfluxTarget& target, const std::string& points,
                                             std::ostream& err) { return orva::SendInfluxLines(target, points, err); };
#else
    const orva::InfluxSender sendInflux;
#endif
    return orva::RunDecodeCli(parsed, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0, sendInflux);
}
