#include "export/temporary_files.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits.h>
#include <unistd.h>

namespace orva {
namespace {

struct Slot {
    std::atomic<bool> taken{false};  // claimed by a writer
    std::atomic<bool> ready{false};  // `path` is complete: the handler may remove it
    char path[PATH_MAX];
};

// Two programs' worth of exports at once is plenty; more are unusual.
std::array<Slot, 16> slots;

void RemoveHeldFilesAndEnd(int signal)
{
    // The signal may have come between a failed call and the reading of
    // its errno: that errno is left as it was.
    const int savedErrno = errno;
    for (Slot& slot : slots)
        if (slot.ready.load())
            ::unlink(slot.path);
    // Folders once the files in them are gone.
    for (Slot& slot : slots)
        if (slot.ready.load())
            ::rmdir(slot.path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    errno = savedErrno;
}

}  // namespace

int HoldTemporaryFile(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        bool expected = false;
        if (!slot.taken.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.ready.store(true);  // only now may a signal act on it
        return static_cast<int>(i);
    }
    return -1;
}

void ReleaseTemporaryFile(int slot)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size())
        return;
    slots[static_cast<std::size_t>(slot)].ready.store(false);
    slots[static_cast<std::size_t>(slot)].taken.store(false);
}

void RemoveTemporaryFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = RemoveHeldFilesAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

}  // namespace orva
