#pragma once
// Imports a copy of a Gerber file of the shared test data: the file (a path below
// ../shared/testdata) is copied into the test's folder and the copy imported into a layer, so
// that nothing is ever written beside the shared file. A missing file or a refused import fails
// the calling test (call it under ASSERT_NO_FATAL_FAILURE).

#include "foundation/messages.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline void import_gerber_test_copy(const TestFolder& folder, const std::string& relative,
                                    int layer) {
    const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + relative;
    ASSERT_TRUE(std::filesystem::is_regular_file(source)) << "missing test file " << source;
    const std::string copy = folder.file(std::filesystem::path(relative).filename().string());
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(import_gerber_file(copy.c_str(), layer)) << g_last_error_text.GetString();
}
