// Frames for the modem end-to-end run: sample beacons behind the AX.25
// address N0CALL>CQ (which Dire Wolf's packet generator can write), with
// FEND and FESC bytes in every payload so the KISS escapes are exercised.
// gen_packets takes a byte 00, 0A or "<" only as a six-character escape,
// and its lines are short: beyond a few of those per frame, such a byte is
// nudged to its neighbour value. The check compares with what was sent.
// Writes FRAMES.bin (the 272-byte frames back to back) and, per frame,
// text/NNNNN.txt: one line of gen_packets input, without a line end.
//
//   orva-modem-frames COUNT OUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "examples/sample_data.h"

namespace {

// N0CALL>CQ as gen_packets encodes it: shifted callsigns, SSID bytes with
// both C bits, UI control and "no layer 3".
constexpr unsigned char kHeader[16] = {0x86, 0xa2, 0x40, 0x40, 0x40, 0x40, 0xe0, 0x9c,
                                       0x60, 0x86, 0x82, 0x98, 0x98, 0xe1, 0x03, 0xf0};
constexpr const char* kAddress = "N0CALL>CQ:";
// gen_packets reads a line of at most 399 characters.
constexpr std::size_t kLongestLine = 399;
constexpr int kEscapesKept = 8;

bool NeedsEscape(unsigned char byte) { return byte == 0x00 || byte == 0x0A || byte == '<'; }

// Keeps the first few bytes that need an escape, nudges the rest.
void FitForGenPackets(std::string& info)
{
    int escapes = 0;
    for (char& c : info)
        if (NeedsEscape(static_cast<unsigned char>(c)) && ++escapes > kEscapesKept)
            c = static_cast<char>(static_cast<unsigned char>(c) + 1);
}

// The info part as gen_packets reads it: raw bytes, except those that
// would end its line or its string, or start an escape.
std::string GenPacketsText(const std::string& info)
{
    std::string text = kAddress;
    for (char c : info) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "<0x%02x>", byte);
            text += escape;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orva-modem-frames COUNT OUT_FOLDER\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder / "text");
    orva::samples::SampleShape shape;
    shape.frames = count;
    std::ofstream frames(folder / "frames.bin", std::ios::binary);
    for (int i = 0; i < count; ++i) {
        std::string beacon = orva::samples::SampleBeacon(i, orva::samples::SampleTime(shape, i));
        beacon.replace(0, sizeof kHeader, reinterpret_cast<const char*>(kHeader), sizeof kHeader);
        // Bytes 100 to 103 carry no field: FEND, FESC and the pairs that
        // look like escapes.
        beacon.replace(99, 4, "\xC0\xDB\xDB\xDC");
        std::string info = beacon.substr(sizeof kHeader);
        FitForGenPackets(info);
        beacon.replace(sizeof kHeader, info.size(), info);
        const std::string text = GenPacketsText(info);
        if (text.size() > kLongestLine) {
            std::fprintf(stderr, "frame %d needs a line of %zu characters; gen_packets reads %zu\n", i, text.size(),
                         kLongestLine);
            return 1;
        }
        frames << beacon;
        char name[32];
        std::snprintf(name, sizeof name, "%05d.txt", i);
        std::ofstream(folder / "text" / name, std::ios::binary) << text;
    }
    return frames ? 0 : 1;
}
