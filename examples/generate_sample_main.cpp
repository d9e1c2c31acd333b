// Writes a plausible day of ORVA-KX beacons as a KISS log and as a SatNOGS
// export, for demos, tests and benchmarks.
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "examples/sample_data.h"

namespace {

constexpr const char* kUsage =
    "Usage: orva-sample-gen [--frames N] [--start \"YYYY-MM-DD HH:MM:SS\"] [--kiss OUT] [--satnogs OUT]\n"
    "                       [--raw OUT [--header HEX]]\n"
    "  --raw OUT     the bare 272-byte beacons back to back, for feeding a modem\n"
    "  --header HEX  16 bytes (32 hex digits) to put in front of each raw beacon's\n"
    "                own bytes 17-272, such as an AX.25 address a modem accepts\n";

// Reads pairs of hex digits; an odd last digit would be ignored. The caller has already checked
// for 32 digits, so the result is 16 bytes.
std::string HexBytes(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

bool ParseStart(const std::string& text, std::chrono::sys_seconds& start)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // All six numbers must be read, or the text is rejected.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return false;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                           std::chrono::day{static_cast<unsigned>(d)}};
    // The date must exist: month 13 or day 31 of a 30-day month fails. Hours, minutes and seconds
    // are not range-checked and simply add on.
    if (!date.ok())
        return false;
    start = std::chrono::sys_days{date} + std::chrono::hours{h} + std::chrono::minutes{mi} + std::chrono::seconds{s};
    return true;
}

bool WriteFile(const std::string& path, const std::string& content)
{
    // Binary mode writes the bytes unchanged, and an existing file is truncated.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    // The stream is checked after close, so a failed final flush also counts as an error.
    if (!out) {
        std::cerr << "orva-sample-gen: " << path << ": " << std::strerror(errno) << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    orva::samples::SampleShape shape;
    std::string kissPath, satnogsPath, rawPath, header;
    // Every option except --help takes the following argument as its value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        // An option given without a value prints the usage and exits with 2.
        if (i + 1 >= argc) {
            std::cerr << kUsage;
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--frames") {
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), shape.frames);
            // from_chars accepts a leading '-', so negative counts are rejected here.
            if (ec != std::errc{} || shape.frames < 0) {
                std::cerr << "orva-sample-gen: bad frame count '" << value << "'\n";
                return 2;
            }
        } else if (arg == "--start") {
            if (!ParseStart(value, shape.start)) {
                std::cerr << "orva-sample-gen: bad start time '" << value << "'\n";
                return 2;
            }
        } else if (arg == "--kiss") {
            kissPath = value;
        } else if (arg == "--satnogs") {
            satnogsPath = value;
        } else if (arg == "--raw") {
            rawPath = value;
        } else if (arg == "--header") {
            // The header must be exactly 32 hex digits.
            if (value.size() != 32 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                std::cerr << "orva-sample-gen: --header needs 32 hex digits\n";
                return 2;
            }
            header = HexBytes(value);
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    // At least one output path is required.
    if (kissPath.empty() && satnogsPath.empty() && rawPath.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    bool ok = true;
    if (!kissPath.empty())
        ok = WriteFile(kissPath, orva::samples::SampleKissLog(shape)) && ok;
    if (!satnogsPath.empty())
        ok = WriteFile(satnogsPath, orva::samples::SampleSatnogsExport(shape)) && ok;
    if (!rawPath.empty()) {
        std::string raw;
        for (int i = 0; i < shape.frames; ++i) {
            // The raw beacons use the same times as the logs, so all outputs of one run describe
            // the same frames.
            std::string beacon = orva::samples::SampleBeacon(i, orva::samples::SampleTime(shape, i));
            if (!header.empty())
                beacon.replace(0, header.size(), header);
            raw += beacon;
        }
        ok = WriteFile(rawPath, raw) && ok;
    }
    // The exit code is 0 for success and 1 for a write failure; usage errors have already returned
    // 2.
    return ok ? 0 : 1;
}
