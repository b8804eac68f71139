#pragma once
// Running the NC reader on a text or a file into a CollectingSink, for the reader's tests.

#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/gerber_collecting_sink.h"

#include <map>
#include <memory>
#include <string>

// The hits, slots and tool diameters of an NC program as a plain block scanner counts them,
// independently of the reader: it knows only what the shared files use (headers, tool lines,
// G00/G05 rout mode, G85 slots, R repeats). Tool 0 is a tool when a tool line gives it a size;
// hits before any tool, or after a T0 without a size, count for tool 1.
struct NcBlockCount {
    std::map<int, int> hits;
    std::map<int, int> slots;
    std::map<int, double> diameter_mm;
    int total_hits = 0;
};
NcBlockCount nc_block_count(const std::string& text);

class NcReaderTest : public FoundationTestEnv {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads `text` with `options` and `settings`; true when the reader ended normally. The
    // reader and the sink stay for inspection.
    bool read_text(const std::string& text, const char* name = "test.drl");
    bool read_file(const std::string& path);
    // The job's number for the file's tool `tool`: the one the reader's transcoding lines
    // ("T0   --> T2") give it, else its own.
    int job_tool(int tool) const;
    // Flashes, draws or arcs (kind 0, 1, 2) under the D code of tool `tool`.
    int count_for_tool(int kind, int tool) const;
    // The database units of one inch in the test's unit setting.
    static double db_per_inch();

    NC_IMPORT_OPTIONS options;
    NC_READER_SETTINGS settings;
    std::unique_ptr<CollectingSink> result;
    std::unique_ptr<NCImport> reader;
    std::unique_ptr<UnitsScope> units;
};
