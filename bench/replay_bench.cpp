// How closely orva-decode --serve keeps to the recording's pace: a client
// timestamps each frame as it arrives, and the waits between arrivals are
// set against the waits asked for (the recorded gap divided by --speed).
// A log of beacons 1 s apart: 10 of them at --speed 1, 200 at --speed 100.
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "sources/kiss_framing.h"
#include "tests/support/marked_beacon.h"
#include "tests/support/timed_recordings.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// `count` beacons a second apart.
std::string LogOfBeaconsASecondApart(int count)
{
    std::vector<orva::test::Timed> beacons;
    for (int i = 0; i < count; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2026-12-12 10:%02d:%02d.000", i / 60, i % 60);
        beacons.push_back({time, orva::test::MarkedBeacon(i % 256)});
    }
    return orva::test::KissLogOf(beacons);
}

struct Served {
    pid_t pid = -1;
    int port = 0;
};

// Starts orva-decode --serve on a free port and reads the port from its
// standard error.
Served Serve(const std::string& program, const std::string& log, double speed)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string speedText = std::to_string(speed);
    std::vector<std::string> args = {program, "--serve", "0", "--speed", speedText, log};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    Served served;
    const int spawned = ::posix_spawn(&served.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return {};
    }
    static const std::regex kServing(R"(serving \d+ beacons on 127\.0\.0\.1:(\d+))");
    std::string said;
    char buffer[512];
    std::smatch found;
    while (!std::regex_search(said, found, kServing)) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);  // what it says later goes nowhere; it ignores SIGPIPE
    if (std::regex_search(said, found, kServing))
        served.port = std::stoi(found[1].str());
    return served;
}

// The arrival of each frame, as a client that reads at once sees it.
std::vector<Clock::time_point> Arrivals(int port, int frames)
{
    std::vector<Clock::time_point> arrivals;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return arrivals;
    }
    long fends = 0;
    char buffer[4096];
    while (static_cast<int>(arrivals.size()) < frames) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        const auto now = Clock::now();
        for (ssize_t k = 0; k < n; ++k)
            if (buffer[k] == orva::kFend && ++fends % 2 == 0)
                arrivals.push_back(now);  // a frame ends at every second FEND
    }
    ::close(fd);
    return arrivals;
}

void Measure(const std::string& program, const std::string& log, int frames, double speed)
{
    const double askedMs = 1000.0 / speed;
    const Served served = Serve(program, log, speed);
    if (served.port == 0) {
        std::printf("  --speed %-4g  orva-decode --serve did not start\n", speed);
        return;
    }
    const std::vector<Clock::time_point> arrivals = Arrivals(served.port, frames);
    int status = 0;
    ::waitpid(served.pid, &status, 0);
    if (static_cast<int>(arrivals.size()) != frames) {
        std::printf("  --speed %-4g  %zu of %d frames arrived\n", speed, arrivals.size(), frames);
        return;
    }
    double sum = 0, worst = 0;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const double waited = std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count();
        const double error = std::abs(waited - askedMs);
        sum += error;
        worst = std::max(worst, error);
    }
    const double span = std::chrono::duration<double, std::milli>(arrivals.back() - arrivals.front()).count();
    const double drift = span - askedMs * (frames - 1);
    std::printf("  --speed %-4g  %3d frames, %7.1f ms asked a wait: error mean %.3f ms, max %.3f ms; "
                "last frame %+.3f ms off the schedule%s\n",
                speed, frames, askedMs, sum / (frames - 1), worst, drift,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (orva-decode FAILED)");
}

}  // namespace

// An orva-decode other than the one built beside it may be named, to
// compare one build with another.
int main(int argc, char** argv)
{
    const std::string program = argc > 1 ? argv[1] : ORVA_DECODE_PATH;
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("orva-replay-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string shortLog = (folder / "ten.kss").string();
    const std::string longLog = (folder / "two-hundred.kss").string();
    std::ofstream(shortLog, std::ios::binary) << LogOfBeaconsASecondApart(10);
    std::ofstream(longLog, std::ios::binary) << LogOfBeaconsASecondApart(200);

    std::printf("orva-decode --serve: waits between frames as a client sees them, against the waits asked for\n");
    Measure(program, shortLog, 10, 1);
    Measure(program, longLog, 200, 100);
    std::filesystem::remove_all(folder);
    return 0;
}
