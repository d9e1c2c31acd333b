/*
 * Entry point of orva-decode: it parses the arguments once, then hands the run to the first mode
 * that applies. In builds with live support, the receiver, archive fetch or replay server takes
 * the run over whole, each only when parsing succeeded and neither help nor version was asked.
 * Otherwise the batch decoder runs, after temporary files are set to be removed on signals, with a
 * default-constructed Influx sender in builds without live support. The conf.ini found from the
 * executable's folder supplies the own callsign and the default log folder when the options leave
 * them out.
 */
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/decode_cli.h"
#include "app/decode_options.h"
#include "config/conf_ini.h"
#include "config/program_folders.h"
#include "export/temporary_files.h"
#ifdef ORVA_HAVE_LIVE
#include "app/archive_fetch_cli.h"
#include "app/influx_sender.h"
#include "app/replay_server.h"
#include "app/station_receiver.h"
#endif

namespace {

// The window's conf.ini, when there is one.
orva::ConfIni StationConf()
{
    orva::ConfIni conf;
    // A missing conf.ini is no error and leaves the defaults; a file with a problem is reported on
    // stderr, and its conf is assigned all the same.
    if (const std::string path = orva::FindConfIni(orva::ExecutableFolder()); !path.empty()) {
        const orva::ConfIniFile file = orva::ReadConfIni(path);
        if (!file.problem.empty())
            std::cerr << "orva-decode: " << file.problem << '\n';
        conf = file.conf;
    }
    return conf;
}

#ifdef ORVA_HAVE_LIVE
// Without --log-dir the day's logs go where the window would put them.
std::string DefaultLogDir() { return orva::DayLogFolder(orva::ExecutableFolder(), StationConf()); }
#endif

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // our own code picks the separator explicitly
    // argv[0] is left out; a parse error is kept in parsed.error rather than ending the run here,
    // so RunDecodeCli is the one that reports it.
    orva::ParsedOptions parsed = orva::ParseDecodeOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Our own logs' beacons were heard by our station: --callsign, else conf.ini's.
    if (parsed.error.empty() && !parsed.options.inputs.empty() && parsed.options.ownStation.empty())
        parsed.options.ownStation = StationConf().callsign;
#ifdef ORVA_HAVE_LIVE
    // The checks run in this order, so receiver wins over fetch and fetch over serve; help and
    // version fall through to RunDecodeCli.
    if (parsed.error.empty() && parsed.options.receiver && !parsed.options.help && !parsed.options.version) {
        orva::ReceiverSettings settings = *parsed.options.receiver;
        if (settings.logDir.empty())
            settings.logDir = DefaultLogDir();
        return orva::RunStationReceiver(settings, parsed.options.http, argc, argv);
    }
    if (parsed.error.empty() && parsed.options.fetch && !parsed.options.help && !parsed.options.version)
        return orva::RunArchiveFetchCli(*parsed.options.fetch, argc, argv, std::cerr, ::isatty(STDERR_FILENO) != 0);
    if (parsed.error.empty() && parsed.options.serve && !parsed.options.help && !parsed.options.version)
        return orva::RunReplayServer(*parsed.options.serve, parsed.options.inputs, parsed.options.forcedKind, argc,
                                     argv);
#endif
    // Reached only by the batch run, so the live modes never set this up.
    orva::RemoveTemporaryFilesOnSignals();
#ifdef ORVA_HAVE_LIVE
    const orva::InfluxSender sendInflux = [](const orva::InfluxTarget& target, const std::string& points,
                                             std::ostream& err) { return orva::SendInfluxLines(target, points, err); };
#else
    const orva::InfluxSender sendInflux;
#endif
    return orva::RunDecodeCli(parsed, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0, sendInflux);
}
