#pragma once

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace orva::test {

// A disk of its own for a test of a full one: a tmpfs of `kib` KiB that
// holds at most `files` files and folders (0: as many as its size allows),
// mounted on a fresh folder. Only root may mount one: a test checks
// mounted() and skips without it.
class SmallDisk {
public:
    explicit SmallDisk(int kib, int files = 0)
    {
        std::string options = "size=" + std::to_string(kib) + "k";
        if (files > 0)
            options += ",nr_inodes=" + std::to_string(files);
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return folder_.path(); }

    // Takes the room that is left with a file of its own.
    void FillRoom() const
    {
        const int fd = ::open((path() + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const std::string block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {}
        for (std::size_t size = 2048; fd >= 0 && size > 0; size /= 2)
            while (::write(fd, block.data(), size) > 0) {}
        if (fd >= 0)
            ::close(fd);
    }
    // Takes every file the disk may still hold with empty ones.
    void FillFiles() const
    {
        for (int n = 0;; ++n) {
            const std::string name = path() + "/empty" + std::to_string(n);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                return;
            ::close(fd);
        }
    }

private:
    TempDir folder_;
    bool mounted_ = false;
};

}  // namespace orva::test
