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
    EXPECT_EQ(ReadWholeFile(dir.Write("frames.kss", bytes)).bytes, bytes);

    EXPECT_EQ(ReadWholeFile(dir.path()).error, "is a directory");
    EXPECT_EQ(ReadWholeFile("/dev/null").error, "not a regular file");
    EXPECT_FALSE(ReadWholeFile(dir.File("missing")).ok());

    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadWholeFile(fifo).error, "not a regular file");  // and does not hang
}

TEST(ReadWholeFile, RefusesHugeFilesWithoutReadingThem)
{
    test::TempDir dir;
    const std::string path = dir.Write("huge.kss", "");
    ASSERT_EQ(::truncate(path.c_str(), 2LL * 1024 * 1024 * 1024), 0);  // sparse: costs no disk
    const FileContent content = ReadWholeFile(path);
    EXPECT_FALSE(content.ok());
    EXPECT_NE(content.error.find("too large"), std::string::npos);
    EXPECT_TRUE(content.bytes.empty());
}

TEST(ReadWholeFile, AFileOfExactlyTheBoundIsRead)
{
    test::TempDir dir;
    const std::uint64_t bound = 65536;
    const std::string exact(bound, 'x');
    EXPECT_EQ(ReadWholeFile(dir.Write("exact.kss", exact), bound).bytes, exact);
    EXPECT_EQ(ReadWholeFile(dir.Write("short.kss", exact.substr(1)), bound).bytes.size(), bound - 1);
    EXPECT_NE(ReadWholeFile(dir.Write("over.kss", exact + "x"), bound).error.find("too large"), std::string::npos);
}

}  // namespace
}  // namespace orva
