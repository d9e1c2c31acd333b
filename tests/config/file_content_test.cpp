#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(ReadWholeFile, RefusesHugeFilesWithoutReadingThem)
{
    test::TempDir dir;
    const std::string path = dir.Write("huge.kss", "");
    ASSERT_EQ(::truncate(path.c_str(), 2LL * 1024 * 1024 * 1024), 0);  // sparse: costs no disk
    const Result<std::string> content = ReadWholeFile(path);
    EXPECT_FALSE(content.ok());
    EXPECT_NE(content.status().reason().find("too large"), std::string::npos);
    EXPECT_EQ(content.status().subject(), path);  // a failure never carries bytes
}

TEST(ReadWholeFile, AFileOfExactlyTheBoundIsRead)
{
    test::TempDir dir;
    const std::uint64_t bound = 65536;
    const std::string exact(bound, 'x');
    EXPECT_EQ(ReadWholeFile(dir.Write("exact.kss", exact), bound).value(), exact);
    EXPECT_EQ(ReadWholeFile(dir.Write("short.kss", exact.substr(1)), bound).value().size(), bound - 1);
    EXPECT_NE(ReadWholeFile(dir.Write("over.kss", exact + "x"), bound).status().reason().find("too large"),
              std::string::npos);
}

}  // namespace
}  // namespace orva
