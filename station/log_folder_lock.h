#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "base/status.h"

namespace orva {

// One live writer per log folder: the day's log and the outboxes beside it
// belong to whoever holds this lock, a receiver or a window. Two writers
// would log every beacon twice and send every item twice. The lock is an
// flock on `<folder>/.orva-lock`, so the kernel lets it go when the holder
// dies, however it dies; a stale file never blocks. The holder writes its
// pid into the file, so that the one refused can say who holds it.
class LogFolderLock {
public:
    LogFolderLock() = default;
    ~LogFolderLock();
    LogFolderLock(const LogFolderLock&) = delete;
    LogFolderLock& operator=(const LogFolderLock&) = delete;

    // Takes the lock, making the folder when missing. Refused while another
    // holds it: the reason names the holder's pid when it is known.
    Status Take(const std::string& folder);
    // Lets the lock go; another may take the folder at once.
    void Release();
    bool held() const { return fd_ >= 0; }
    // True when the last Take failed because another holds the folder,
    // rather than because the folder could not be made or opened.
    bool refused() const { return refused_; }

    static std::string LockPath(const std::string& folder);
    // The pid in the lock file of `folder`, when one is written there.
    static std::optional<pid_t> Holder(const std::string& folder);

private:
    int fd_ = -1;
    std::string folder_;
    bool refused_ = false;
};

}  // namespace orva
