/*
 * Tests WriteFileAtomically and AtomicFile, which write through a temporary file and put it in
 * place only when the producer finished without error. Each test builds files in a TempDir,
 * writes, then checks the target's content, its mode or link type, and uses OnlyFileIn to check
 * that no temporary was left. Failures come back as a Status, and the reason from the
 * write-at-once form is compared with the streamed form's. Pipes, devices and names under /proc
 * are written in place, and a forked child checks that a signal during the write removes the
 * temporary.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "export/atomic_file.h"
#include "export/temporary_files.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

// True only if the folder holds exactly one entry and that entry has this name; a leftover
// temporary file makes it false.
bool OnlyFileIn(const std::string& folder, const std::string& name)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
        if (entry.path().filename() != name)
            return false;
    }
    return count == 1;
}

TEST(WriteFileAtomically, ReplacesTheFileWhenAllWentWell)
{
    test::TempDir dir;
    const std::string path = dir.Write("out.csv", "old");
    EXPECT_TRUE(WriteFileAtomically(path, [](std::ostream& o) { o << "new"; }).ok());
    EXPECT_EQ(test::ReadFile(path), "new");
    EXPECT_TRUE(OnlyFileIn(dir.path(), "out.csv"));
}

// Whatever stops the writing midway, the old file stays and no temporary
// file is left.
TEST(WriteFileAtomically, AFailureMidwayKeepsTheOldFileAndLeavesNoTemporary)
{
    struct Case {
        const char* name;
        std::function<void(std::ostream&)> produce;
        std::optional<std::string> reason;  // nothing: whatever the stream says
    };
    // Each producer stops the write a different way: by throwing its own exception, by setting the
    // stream bad, or by making the stream itself throw.
    const Case cases[] = {
        {"an exception",
         [](std::ostream& o) {
             o << "half";
             throw std::runtime_error("disk full");
         },
         "disk full"},
        {"a stream gone bad",
         [](std::ostream& o) {
             o << "half";
             o.setstate(std::ios::badbit);
         },
         std::nullopt},
        // /dev/full's folder cannot take a temporary file either, so a full
        // disk is faked with a stream that refuses the write.
        {"a full disk",
         [](std::ostream& o) {
             // With exceptions enabled for badbit, the setstate on the next line throws
             // std::ios_base::failure, so the write fails through an exception raised by the
             // stream.
             o.exceptions(std::ios::badbit);
             o.setstate(std::ios::badbit);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.Write("out.csv", "old");
        const Status written = WriteFileAtomically(path, c.produce);
        EXPECT_FALSE(written.ok());
        // Only the thrown exception has a fixed reason; the stream cases are checked just for
        // failure.
        if (c.reason) {
            EXPECT_EQ(written.reason(), *c.reason);
        }
        EXPECT_EQ(test::ReadFile(path), "old");
        EXPECT_TRUE(OnlyFileIn(dir.path(), "out.csv"));
    }
}

// A path that cannot take the file fails, whether the file is written at
// once or streamed while the inputs are read; a streamed export says at the
// end why it could not be opened, not that the writes to it failed.
TEST(AtomicFile, APathThatCannotTakeTheFileSaysWhyWrittenAtOnceOrStreamed)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("read-only"));
    // Owner read and search only, so creating a temporary file in this folder fails.
    std::filesystem::permissions(dir.File("read-only"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> reason;  // nothing: whatever the system says
        bool evenForRoot = true;  // root writes anywhere
    };
    const std::vector<Case> cases = {
        {"no such folder", dir.File("no/such/out.csv"), "the folder " + dir.File("no/such") + " does not exist"},
        {"a folder", dir.path(), "is a directory"},
        {"a folder that cannot be written", dir.File("read-only/out.csv"), std::nullopt, false},
        {"a file of the kernel's", "/proc/version", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // root can create files in a read-only folder, so that case is skipped when the test runs
        // as root.
        if (!c.evenForRoot && ::geteuid() == 0)
            continue;
        const Status written = WriteFileAtomically(c.path, [](std::ostream& o) { o << "x"; });
        AtomicFile streamed(c.path);
        streamed.stream() << "records";
        const Status committed = streamed.Commit();
        ASSERT_FALSE(written.ok());
        ASSERT_FALSE(committed.ok());
        // A case without a fixed reason takes the reason from the at-once write, so the streamed
        // export must still report the same one.
        const std::string reason = c.reason.value_or(written.reason());
        EXPECT_EQ(written.reason(), reason);
        EXPECT_EQ(committed.reason(), reason);
        // The described status reads "path: could not be written: reason", with the streamed
        // export naming the open failure.
        EXPECT_EQ(Describe(committed.About(c.path), "could not be written"),
                  c.path + ": could not be written: " + reason);
    }
}

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

TEST(WriteFileAtomically, KeepsThePermissionsOfTheFileItReplaces)
{
    test::TempDir dir;
    const mode_t oldMask = ::umask(022);
    // With umask 022 a newly created file would get at most 0644, so 0664 surviving shows the old
    // mode is copied rather than taken from the umask.
    for (mode_t mode : {0600, 0640, 0664}) {
        const std::string path = dir.Write("private.csv", "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(WriteFileAtomically(path, [](std::ostream& o) { o << "new"; }).ok());
        EXPECT_EQ(ModeOf(path) & 07777, mode);
        EXPECT_EQ(test::ReadFile(path), "new");
    }
    ::umask(077);
    // A file that did not exist gets its mode from the umask: 077 leaves 0600.
    ASSERT_TRUE(WriteFileAtomically(dir.File("fresh.csv"), [](std::ostream& o) { o << "new"; }).ok());
    EXPECT_EQ(ModeOf(dir.File("fresh.csv")) & 07777, 0600u);
    ::umask(oldMask);
}

TEST(WriteFileAtomically, ALinkStaysALinkAndItsFileIsReplaced)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    const std::string file = dir.Write("real/out.csv", "old");
    std::filesystem::create_symlink("real/out.csv", dir.File("link.csv"));  // relative
    // chain.csv points to link.csv, which points relatively to real/out.csv; writing through the
    // chain must replace only the final file and leave both links as links.
    std::filesystem::create_symlink(dir.File("link.csv"), dir.File("chain.csv"));  // a link to a link
    std::filesystem::create_symlink("real/new.csv", dir.File("dangling.csv"));

    ASSERT_TRUE(WriteFileAtomically(dir.File("chain.csv"), [](std::ostream& o) { o << "new"; }).ok());
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link.csv"))));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("chain.csv"))));
    EXPECT_EQ(test::ReadFile(file), "new");
    EXPECT_TRUE(OnlyFileIn(dir.File("real"), "out.csv"));

    // A link whose target does not exist yet is followed as well: the file is created at
    // real/new.csv and the link is kept.
    ASSERT_TRUE(WriteFileAtomically(dir.File("dangling.csv"), [](std::ostream& o) { o << "made"; }).ok());
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("dangling.csv"))));
    EXPECT_EQ(test::ReadFile(dir.File("real/new.csv")), "made");

    // A link to itself cannot be resolved, so this write must fail.
    std::filesystem::create_symlink(dir.File("loop.csv"), dir.File("loop.csv"));
    EXPECT_FALSE(WriteFileAtomically(dir.File("loop.csv"), [](std::ostream& o) { o << "x"; }).ok());
}

TEST(WriteFileAtomically, PipesAndDevicesAreWrittenNotReplaced)
{
    test::TempDir dir;
    const std::string fifo = dir.File("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing blocks until a reader opens it, so the reader runs on its own
    // thread before the write starts.
    std::thread reader([&] { received = test::ReadFile(fifo); });
    const Status piped = WriteFileAtomically(fifo, [](std::ostream& o) { o << "through the pipe"; });
    reader.join();
    EXPECT_TRUE(piped.ok()) << Describe(piped);
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_TRUE(OnlyFileIn(dir.path(), "out.fifo"));

    // A link to a device: the device is written, and both stay what they are.
    std::filesystem::remove(fifo);
    // /dev/null is a character device, so it is written in place, and neither the link nor the
    // device is replaced.
    std::filesystem::create_symlink("/dev/null", dir.File("sink.csv"));
    EXPECT_TRUE(WriteFileAtomically(dir.File("sink.csv"), [](std::ostream& o) { o << "gone"; }).ok());
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("sink.csv"))));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
    EXPECT_TRUE(OnlyFileIn(dir.path(), "sink.csv"));
}

TEST(WriteFileAtomically, APipeNamedThroughProcIsWrittenToo)
{
    // /dev/stdout of a program in a pipeline is such a name.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string received;
    std::thread reader([&] {
        char buffer[64];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
    });
    // This names the pipe's write end, which is not a regular file, so it must be written in place
    // rather than replaced.
    const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    // The write end is closed right after this call so the reader's read returns 0 and its loop
    // ends; joining before that close would wait forever.
    const Status result = WriteFileAtomically(name, [](std::ostream& o) { o << "down the pipe"; });
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_TRUE(result.ok()) << Describe(result);
    EXPECT_EQ(received, "down the pipe");
}

// A write interrupted by a signal in a child process: the child ends with
// that signal, the old file is untouched and no temporary file is left.
class InterruptedWrite : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedWrite, LeavesNoTemporaryFile)
{
    test::TempDir dir;
    const std::string path = dir.Write("out.csv", "old");
    const int signal = GetParam();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sets up the signal cleanup, writes 1 MiB and flushes it so the temporary file
    // exists on disk, then signals itself.
    if (child == 0) {
        RemoveTemporaryFilesOnSignals();
        static_cast<void>(WriteFileAtomically(path, [signal](std::ostream& o) {
            o << std::string(1 << 20, 'x') << std::flush;
            ::kill(::getpid(), signal);
        }));
        ::_exit(0);  // not reached: the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // This fails if the child reached _exit(0), which would mean the signal did not end it.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(test::ReadFile(path), "old");
    EXPECT_TRUE(OnlyFileIn(dir.path(), "out.csv"));
}

// Each of the three signals runs as its own test with its own child process.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedWrite, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace orva
