/*
 * Lets an output named "-" be written like any file and copied to standard output afterwards. Take
 * rewrites each "-" among the export, passes CSV and frame log paths to one file in a fresh
 * mkdtemp folder, made on the first match. CopyTo streams that file to the given stream once the
 * batch is done. The destructor releases the temporary-file hold and deletes the folder.
 */
#include "app/standard_output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "export/temporary_files.h"

namespace orva {

StandardOutput::~StandardOutput()
{
    ReleaseTemporaryFile(heldSlot_);
    std::error_code ignored;
    // remove_all with an error_code does not throw, so a failed deletion cannot escape the
    // destructor.
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ignored);
}

Status StandardOutput::Take(BatchRequest& batch)
{
    std::vector<std::string*> paths;
    for (std::string& path : batch.exportPaths)
        paths.push_back(&path);
    paths.insert(paths.end(), {&batch.passesCsvPath, &batch.frameLogPath});
    for (std::string* path : paths) {
        if (*path != kName)
            continue;
        if (file_.empty()) {
            const std::string pattern = (std::filesystem::temp_directory_path() / "orva-decode-XXXXXX").string();
            std::string folder = pattern;
            // mkdtemp replaces the XXXXXX in folder's own buffer, so on success folder holds the
            // name it created; on failure errno gives the cause.
            if (!::mkdtemp(folder.data()))
                return Status::Failure(std::strerror(errno), std::filesystem::temp_directory_path().string());
            folder_ = folder;
            file_ = folder_ + "/standard-output";
            // An interrupted run takes it along, as it does the exports' temporary files.
            heldSlot_ = HoldTemporaryFile(file_);
        }
        *path = file_;
    }
    return {};
}

Status StandardOutput::CopyTo(std::ostream& out) const
{
    if (file_.empty())
        return {};
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return Status::Failure(std::strerror(errno), file_);
    if (in.peek() == std::ifstream::traits_type::eof())
        return {};  // inserting nothing would read as a failure
    out << in.rdbuf();
    if (!out)
        return Status::Failure("could not be written", "standard output");
    return {};
}

}  // namespace orva
