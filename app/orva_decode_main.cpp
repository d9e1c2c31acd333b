#include <clocale>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/decode_cli.h"
#include "export/temporary_files.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // our own code picks the separator explicitly
    orva::RemoveTemporaryFilesOnSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return orva::RunDecodeCli(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
