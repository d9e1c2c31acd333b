#include <clocale>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/decode_cli.h"
#include "app/decode_options.h"
#include "export/temporary_files.h"
#ifdef ORVA_HAVE_LIVE
#include "app/station_receiver.h"
#endif

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // our own code picks the separator explicitly
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef ORVA_HAVE_LIVE
    const orva::ParsedOptions parsed = orva::ParseDecodeOptions(args);
    if (parsed.error.empty() && parsed.options.receiver && !parsed.options.help && !parsed.options.version)
        return orva::RunStationReceiver(*parsed.options.receiver, argc, argv);
#endif
    orva::RemoveTemporaryFilesOnSignals();
    return orva::RunDecodeCli(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
