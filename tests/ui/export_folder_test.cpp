/*
 * Builds a small tree in a temporary folder: a package doc folder under "usr", a look-alike
 * "usrlocal", and an operator's home with a "docs" link into usr/share/doc. ChooseExportFolder is
 * then checked against a rule made of that "usr" prefix and a documents folder. An input's folder
 * is used, with a trailing slash and no reason, unless it lies under the prefix, even through the
 * link, or cannot be written. In those cases the documents folder is chosen and `why` is the input
 * folder with "/" and the reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/temp_dir.h"
#include "ui/export_folder.h"

namespace orva::test {
namespace {

using ui::ChooseExportFolder;
using ui::ExportFolderRule;

// A stand-in for /usr and a documents folder, inside the test's folder.
class ExportFolderTest : public ::testing::Test {
protected:
    ExportFolderTest()
    {
        for (const char* folder : {"usr/share/doc/orva-decoder/examples", "usrlocal", "home/operator"})
            std::filesystem::create_directories(dir.File(folder));
        // The link makes home/operator/docs/... resolve into usr/share/doc, so the prefix test
        // must follow links and not compare text alone.
        std::filesystem::create_directory_symlink(dir.File("usr/share/doc"), dir.File("home/operator/docs"));
    }
    QString Path(const char* name) const { return QString::fromStdString(dir.File(name)); }
    // The documents folder keeps its trailing slash and is never created here. The chosen folder
    // is only compared, never written.
    ExportFolderRule Rule() const { return {Path("usr"), Path("home/operator/Documents/orva-decoder/")}; }

    TempDir dir;
};

TEST_F(ExportFolderTest, BesideTheInputOnlyWhereThatFolderIsWritableAndNoPackagesOwn)
{
    struct Case {
        const char* input;
        bool beside;
        const char* why;  // the end of the reason, when not beside
    };
    // "home/operator/gone" does not exist, so it counts as a folder that cannot be written.
    const Case cases[] = {
        {"home/operator", true, ""},
        {"usrlocal", true, ""},  // a name that starts like the prefix is not under it
        {"usr/share/doc/orva-decoder/examples", false, " belongs to an installed program"},
        {"usr", false, " belongs to an installed program"},
        {"home/operator/docs/orva-decoder/examples", false, " belongs to an installed program"},  // a link into it
        {"home/operator/gone", false, " cannot be written"},
    };
    for (const Case& c : cases) {
        const auto chosen = ChooseExportFolder(Path(c.input), Rule());
        if (c.beside) {
            EXPECT_EQ(chosen.folder, Path(c.input) + "/") << c.input;
            EXPECT_TRUE(chosen.why.isEmpty()) << c.input;
        } else {
            EXPECT_EQ(chosen.folder, Rule().documentsFolder) << c.input;
            EXPECT_EQ(chosen.why, Path(c.input) + "/" + c.why) << c.input;
        }
    }
}

TEST_F(ExportFolderTest, AFolderTheUserCannotWriteSendsTheExportToTheDocuments)
{
    // Root may write even without the write bit, so the check would not hold.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    // Write permission is removed for the call and restored before any expectation, so a failing
    // check still leaves the folder removable when the test's folder is cleaned up.
    std::filesystem::permissions(dir.File("home/operator"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const auto chosen = ChooseExportFolder(Path("home/operator"), Rule());
    std::filesystem::permissions(dir.File("home/operator"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(chosen.folder, Rule().documentsFolder);
    EXPECT_EQ(chosen.why, Path("home/operator") + "/ cannot be written");
}

}  // namespace
}  // namespace orva::test
