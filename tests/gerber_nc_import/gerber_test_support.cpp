/*
 * Sets up fresh import settings and a scratch folder per test, and keeps the last read's sink and
 * reader for the test to inspect.
 */
#include "gerber_test_support.h"

#include "gerber_nc_import/IMPORT_TRANSFORM.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

void GerberReaderTest::SetUp() {
    FoundationTestEnv::SetUp();
    units = std::make_unique<UnitsScope>(1000, 0);
    init_gerber_options(options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder = ::testing::TempDir() + "gerber_reader_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
}

void GerberReaderTest::TearDown() {
    reader.reset();
    std::error_code ec;
    // Passing `ec` keeps a failed removal from throwing out of the teardown.
    std::filesystem::remove_all(folder, ec);
    units.reset();
    FoundationTestEnv::TearDown();
}

bool GerberReaderTest::read_text(const std::string& text, const char* name) {
    const std::string path = folder + "/" + name;
    // The temporary stream closes when this statement ends, so the text is written out before the
    // reader opens the file.
    std::ofstream(path, std::ios::binary) << text;
    return read_file(path);
}

bool GerberReaderTest::read_file(const std::string& path) {
    file = READER_FILE{};
    file.path = path.c_str();
    result = std::make_unique<CollectingSink>();
    reader = std::make_unique<GerberReader>(*result, options, file);
    return reader->ReadGerber();
}
