/*
 * Looks for a folder that holds the regular file matrix/matrix, testing the given folder first and
 * then the levels below it, and hands back the first match.
 */
#include "gerber_nc_import/odb_job_root.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

fs::path find_odb_job_root(const fs::path& folder) {
    std::error_code ec;
    const auto has_matrix = [&ec](const fs::path& p) {
        return fs::is_regular_file(fs::symlink_status(p / "matrix" / "matrix", ec));
    };
    if (has_matrix(folder))
        return folder;
    // The first pass tests the direct subfolders and the second tests theirs, so root/job is found
    // before root/a/job.
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<fs::path> level{folder};
        if (depth == 1) {
            level.clear();
            for (const auto& e : fs::directory_iterator(folder, ec))
                if (e.is_directory(ec) && !e.is_symlink(ec))
                    level.push_back(e.path());
        }
        for (const fs::path& parent : level)
            for (const auto& e : fs::directory_iterator(parent, ec))
                if (e.is_directory(ec) && !e.is_symlink(ec) && has_matrix(e.path()))
                    return e.path();
    }
    return {};
}
