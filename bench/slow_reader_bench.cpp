// orva-decode --csv /dev/stdout into a reader slower than the decoding: the
// output holds the run back, and the work waiting to be written must stay
// bounded. Peak memory of orva-decode with a reader that takes 64 KiB every
// 2 ms, against one that reads as fast as it can.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/child_process.h"
#include "examples/sample_data.h"

namespace {

using namespace orva;

constexpr int kFrames = 300000;
constexpr std::size_t kTakeBytes = 64 * 1024;
constexpr auto kTakeEvery = std::chrono::milliseconds(2);
constexpr double kAimMegabytes = 40;

// In a child of its own, as in orva-batch-bench: this process stays small.
void WriteLogAside(const std::string& path, int frames)
{
    const pid_t child = ::fork();
    if (child == 0) {
        samples::SampleShape shape;
        shape.frames = frames;
        std::ofstream(path, std::ios::binary) << samples::SampleKissLog(shape);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

struct Reading {
    bench::ChildRun run;
    std::size_t bytes = 0;
};

// `pause` between takes of at most `take` bytes; zero reads as fast as it can.
Reading DecodeInto(const std::string& program, const std::string& log, std::size_t take,
                   std::chrono::milliseconds pause)
{
    Reading reading;
    reading.run = bench::RunChildReading({program, "--csv", "/dev/stdout", log}, [&](int fd) {
        std::vector<char> buffer(take);
        for (;;) {
            std::size_t taken = 0;
            while (taken < take) {
                const ssize_t n = ::read(fd, buffer.data() + taken, take - taken);
                if (n <= 0)
                    return;
                taken += static_cast<std::size_t>(n);
                reading.bytes += static_cast<std::size_t>(n);
            }
            std::this_thread::sleep_for(pause);
        }
    });
    return reading;
}

void Print(const char* what, const Reading& reading)
{
    std::printf("  %-44s %8.1f MB  (%.1f MB in %.1f s%s)\n", what,
                static_cast<double>(reading.run.peakKilobytes) / 1024, static_cast<double>(reading.bytes) / 1e6,
                reading.run.seconds, reading.run.status == 0 ? "" : ", orva-decode FAILED");
}

}  // namespace

// An orva-decode other than the one built beside it may be named, to
// compare one build with another.
int main(int argc, char** argv)
{
    const std::string program = argc > 1 ? argv[1] : ORVA_DECODE_PATH;
    const auto folder = std::filesystem::temp_directory_path() / "orva-slow-reader-bench";
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "300k.kss").string();
    WriteLogAside(log, kFrames);

    const Reading fast = DecodeInto(program, log, kTakeBytes, std::chrono::milliseconds(0));
    const Reading slow = DecodeInto(program, log, kTakeBytes, kTakeEvery);
    std::printf("peak memory of orva-decode --csv /dev/stdout, %d frames, into a pipe\n", kFrames);
    Print("read as fast as it comes", fast);
    Print("64 KiB taken every 2 ms", slow);
    std::printf("  slow reader %+.1f MB against the fast one (aim: peak below %.0f MB)\n",
                static_cast<double>(slow.run.peakKilobytes - fast.run.peakKilobytes) / 1024, kAimMegabytes);
    std::filesystem::remove_all(folder);
    return 0;
}
