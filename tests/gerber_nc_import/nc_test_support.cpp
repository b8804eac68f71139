#include "nc_test_support.h"

#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"

#include <fstream>
#include <iterator>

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

bool NcReaderTest::read_text(const std::string& text, const char* name) {
    result = std::make_unique<CollectingSink>();
    reader = std::make_unique<NCImport>(options, settings);
    return read_nc_program(*reader, text, name, *result);
}

bool NcReaderTest::read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return read_text(text, path.c_str());
}

int NcReaderTest::count_for_tool(int kind, int tool) const {
    int n = 0;
    for (const CollectedObject& o : result->objects) {
        const APERTURE* a = find_dcode_aperture(o.dcode);
        if (o.kind == kind && a && a->shape == k_shape_drill && a->y == tool)
            ++n;
    }
    return n;
}

double NcReaderTest::db_per_inch() {
    return METRIC_UNITS ? RESOLUTION * 25400.0 : RESOLUTION * 10000.0;
}
