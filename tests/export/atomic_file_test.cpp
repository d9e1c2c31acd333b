#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "export/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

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

TEST(WriteFileAtomically, AFailureMidwayKeepsTheOldFileAndLeavesNoTemporary)
{
    test::TempDir dir;
    const std::string path = dir.Write("out.csv", "old");
    const WriteResult thrown = WriteFileAtomically(path, [](std::ostream& o) {
        o << "half";
        throw std::runtime_error("disk full");
    });
    EXPECT_EQ(thrown.error, "disk full");
    const WriteResult failedStream = WriteFileAtomically(path, [](std::ostream& o) {
        o << "half";
        o.setstate(std::ios::badbit);
    });
    EXPECT_FALSE(failedStream.ok());
    EXPECT_EQ(test::ReadFile(path), "old");
    EXPECT_TRUE(OnlyFileIn(dir.path(), "out.csv"));
}

TEST(WriteFileAtomically, ReportsFoldersThatCannotTakeTheFile)
{
    test::TempDir dir;
    EXPECT_FALSE(WriteFileAtomically(dir.File("no/such/folder/out.csv"), [](std::ostream&) {}).ok());
    EXPECT_EQ(WriteFileAtomically(dir.path(), [](std::ostream&) {}).error, "is a directory");
    if (::geteuid() != 0) {  // root writes anywhere
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(WriteFileAtomically(dir.File("out.csv"), [](std::ostream&) {}).ok());
    }
    EXPECT_FALSE(WriteFileAtomically("/proc/version", [](std::ostream& o) { o << "x"; }).ok());
}

TEST(WriteFileAtomically, DiskFullIsAFailure)
{
    // /dev/full's folder cannot take a temporary file either, so fake the
    // full disk with a stream that refuses the write.
    test::TempDir dir;
    const std::string path = dir.Write("out.tlm", "old");
    const WriteResult result = WriteFileAtomically(path, [](std::ostream& o) {
        o.exceptions(std::ios::badbit);
        o.setstate(std::ios::badbit);
    });
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(test::ReadFile(path), "old");
}

}  // namespace
}  // namespace orva
