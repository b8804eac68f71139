/*
 * Gives the reader tests a second opinion on a drill program and the means to run the real reader
 * on one. nc_block_count scans the text line by line without the reader, so its hits, slots and
 * tool sizes can be compared with what the reader emits. The fixture builds a fresh sink and
 * reader for each read, and the lookup methods query what the latest read left, so read_text or
 * read_file must come first.
 */
#include "nc_test_support.h"

#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

bool starts(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

// Without a digit at the position the result is 0, so a bare "T" means tool 0; "T01C.864" read
// from index 1 gives 1.
int leading_number(const std::string& s, size_t at) {
    int n = 0;
    while (at < s.size() && std::isdigit((unsigned char)s[at]))
        n = n * 10 + (s[at++] - '0');
    return n;
}

} // namespace

NcBlockCount nc_block_count(const std::string& text) {
    NcBlockCount c;
    // Sizes are in the first units the file names, also when it names them only after its tool
    // lines (none of the shared files that state their zeros does so).
    bool metric = false;
    {
        std::istringstream first(text);
        std::string line;
        while (std::getline(first, line)) {
            line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
            if (starts(line, "METRIC") || starts(line, "M71") || starts(line, "INCH") ||
                starts(line, "M72")) {
                metric = starts(line, "METRIC") || starts(line, "M71");
                break;
            }
        }
    }
    std::istringstream in(text);
    std::string line;
    bool header = false, rout = false;
    // -1: no tool loaded (before the first, after a T0 that gave tool 0 no size).
    int tool = -1;
    while (std::getline(in, line)) {
        std::string l;
        for (char ch : line)
            if (ch != '\r' && ch != ' ' && ch != '\t')
                l += ch;
        if (l.empty() || l[0] == ';')
            continue;
        if (l == "M48") {
            header = true;
            continue;
        }
        // The line that ends the header is consumed whole. A program without M48 counts as body
        // from its first line.
        if (header && (l[0] == '%' || l[0] == 'G' || starts(l, "M95"))) {
            header = false;
            continue;
        }
        if (starts(l, "METRIC") || starts(l, "M71"))
            metric = true;
        if (starts(l, "INCH") || starts(l, "M72"))
            metric = false;
        if (l[0] == 'T') {
            const int n = leading_number(l, 1);
            const size_t cpos = l.find('C');
            // Only a size with a decimal point is recorded, in millimetres: T1C0.02 in an inch
            // file gives 0.508. stod stops at the next letter, so feed and speed after the size do
            // no harm.
            if (cpos != std::string::npos && l.find('.', cpos) != std::string::npos)
                c.diameter_mm[n] = std::stod(l.substr(cpos + 1)) * (metric ? 1.0 : 25.4);
            // Header tool lines only define sizes; in the body they also load the tool.
            if (!header)
                tool = n == 0 && !c.diameter_mm.count(0) ? -1 : n;
            continue;
        }
        if (header)
            continue;
        if (starts(l, "G00"))
            rout = true;
        if (starts(l, "G05") || starts(l, "G81"))
            rout = false;
        if (l.find_first_of("XY") == std::string::npos || starts(l, "G9"))
            continue;
        // Holes drilled with no tool loaded are booked on tool 1.
        const int t = tool >= 0 ? tool : 1;
        if (rout || starts(l, "G0"))
            continue;
        if (l.find("G85") != std::string::npos) {
            ++c.slots[t];
            continue;
        }
        // A repeat block such as R5X0.1 adds five hits, any other coordinate block one.
        const int n = l[0] == 'R' ? leading_number(l, 1) : 1;
        c.hits[t] += n;
        c.total_hits += n;
    }
    return c;
}

void NcReaderTest::SetUp() {
    FoundationTestEnv::SetUp();
    units = std::make_unique<UnitsScope>(1000, 0);
    g_import_transform = IMPORT_TRANSFORM{};
    clear_aperture_tables();
    init_rout_path_numbering();
    options = NC_IMPORT_OPTIONS{};
    settings = NC_READER_SETTINGS{};
}

void NcReaderTest::TearDown() {
    reader.reset();
    clear_aperture_tables();
    units.reset();
    FoundationTestEnv::TearDown();
}

// Options and settings changed between reads take effect here, and pointers into the previous
// result become invalid.
bool NcReaderTest::read_text(const std::string& text, const char* name) {
    result = std::make_unique<CollectingSink>();
    reader = std::make_unique<NCImport>(options, settings);
    return read_nc_program(*reader, text, name, *result);
}

bool NcReaderTest::read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A failed open marks the test failed but does not stop it; empty text is then read.
    EXPECT_TRUE(in.good()) << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return read_text(text, path.c_str());
}

// A tool missing from the transcoding lines kept its number.
int NcReaderTest::job_tool(int tool) const {
    std::istringstream lines(reader->result.transcoding.GetString());
    std::string line;
    while (std::getline(lines, line)) {
        int from = 0, to = 0;
        if (std::sscanf(line.c_str(), "T%d --> T%d", &from, &to) == 2 && from == tool)
            return to;
    }
    return tool;
}

// Takes the job's tool number, which a drill aperture holds in y.
int NcReaderTest::count_for_tool(int kind, int tool) const {
    int n = 0;
    for (const CollectedObject& o : result->objects) {
        const APERTURE* a = find_dcode_aperture(o.dcode);
        if (o.kind == kind && a && a->shape == k_shape_drill && a->y == tool)
            ++n;
    }
    return n;
}

// With RESOLUTION 1000 and METRIC_UNITS off, an inch is 10,000,000 units.
double NcReaderTest::db_per_inch() {
    return METRIC_UNITS ? RESOLUTION * 25400.0 : RESOLUTION * 10000.0;
}
