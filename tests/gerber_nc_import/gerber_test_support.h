#pragma once
// Running the Gerber reader on a text or a file into a CollectingSink, for the reader's tests.

#include "gerber_nc_import/GerberReader.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/gerber_collecting_sink.h"

#include <memory>
#include <string>

class GerberReaderTest : public FoundationTestEnv {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads `text` (written to a file named `name` in a private folder); true when the reader
    // ended normally.
    bool read_text(const std::string& text, const char* name = "test.gbr");
    bool read_file(const std::string& path);

    IMPORT_OPTIONS options;
    READER_FILE file;
    std::unique_ptr<CollectingSink> result;
    std::unique_ptr<GerberReader> reader;
    std::unique_ptr<UnitsScope> units;
    std::string folder;
};
