#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "config/file_content.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

TEST(ReadWholeFile, ReadsRegularFilesAndRefusesEverythingElse)
{
    test::TempDir dir;
    const std::string bytes("a\0b\xC0", 4);
    EXPECT_EQ(ReadWholeFile(dir.Write("frames.kss", bytes)).value(), bytes);

    EXPECT_EQ(ReadWholeFile(dir.path()).status().reason(), "is a directory");
    EXPECT_EQ(ReadWholeFile("/dev/null").status().reason(), "not a regular file");
    EXPECT_FALSE(ReadWholeFile(dir.File("missing")).ok());

    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadWholeFile(fifo).status().reason(), "not a regular file");  // and does not hang
}

// A file up to the bound is read whole; a larger one is refused before a
// byte of it is read, and the failure names the file, never its bytes.
TEST(ReadWholeFile, ReadsUpToTheBoundAndRefusesLargerFilesWithoutReadingThem)
{
    struct Case {
        const char* name;
        std::uint64_t bytes;
        std::optional<std::uint64_t> bound;  // nothing: the bound every input has
        bool read;
    };
    const Case cases[] = {
        {"exactly the bound", 65536, 65536, true},
        {"one byte short of the bound", 65535, 65536, true},
        {"one byte over the bound", 65537, 65536, false},
        {"2 GiB, far over the bound of every input", 2ULL * 1024 * 1024 * 1024, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const bool sparse = c.bytes > kMaxInputBytes;  // costs no disk
        const std::string path = dir.Write("input.kss", sparse ? std::string() : std::string(c.bytes, 'x'));
        if (sparse) {
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.bytes)), 0);
        }
        const Result<std::string> content = c.bound ? ReadWholeFile(path, *c.bound) : ReadWholeFile(path);
        ASSERT_EQ(content.ok(), c.read) << Describe(content.status());
        if (c.read) {
            EXPECT_EQ(*content, std::string(c.bytes, 'x'));
            continue;
        }
        EXPECT_NE(content.status().reason().find("too large"), std::string::npos) << content.status().reason();
        EXPECT_EQ(content.status().subject(), path);
    }
}

}  // namespace
}  // namespace orva
