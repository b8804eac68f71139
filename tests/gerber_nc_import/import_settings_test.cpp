// The import options of the settings file: their defaults give the readers' standard options, a
// round trip through the record keeps every value, damaged values fall back to the default; the
// automation texts of the drill options and zip imports; the text code reaches the reader.
#include "gerber_nc_import/import_settings.h"

#include "automation/import_automation.h"
#include "foundation/TEXT_STREAM.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"

#include "gerber_test_support.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"

#include <cstring>
#include <fstream>
#include <functional>

namespace {

// Checks that the import options survive the way from the reader's global settings into a settings
// record and back, and that the automation texts act on those same globals. Keeping copies the
// globals into a record, and applying writes a record over them, replacing a damaged value with
// its default. As the tests overwrite process-wide settings, the fixture saves three of them
// before a test and restores them after it. The last test goes one step further and reads a real
// Gerber file through the text code option.
class ImportSettings : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        saved_gerber_ = g_gerber_import_settings;
        saved_drill_ = g_nc_drill_settings;
        saved_nc_ = g_nc_import_options;
    }
    void TearDown() override {
        g_gerber_import_settings = saved_gerber_;
        g_nc_drill_settings = saved_drill_;
        g_nc_import_options = saved_nc_;
        FoundationTestEnv::TearDown();
    }
    GERBER_IMPORT_SETTINGS saved_gerber_;
    NC_DRILL_SETTINGS saved_drill_;
    NC_IMPORT_OPTIONS saved_nc_;
};

TEST_F(ImportSettings, DefaultRecordGivesTheReadersStandardOptions) {
    // This and the next line put non-default values in place first; otherwise a call that applied
    // nothing could still pass.
    g_gerber_import_settings.interpretation_flags = 0x07;
    g_nc_drill_settings.first_new_dcode = 77;
    const APP_SETTINGS defaults;
    apply_import_settings(defaults);
    IMPORT_OPTIONS r;
    init_gerber_options(r, false);
    // Only the low 13 bits are compared; higher flag bits are left out of the expectation.
    EXPECT_EQ(r.flags & 0x1FFF, 0x524u);
    EXPECT_EQ(r.zero_length_draws, 2u);
    EXPECT_EQ(r.rotation_centre, 1);
    EXPECT_EQ(r.negative_layer_start, 2);
    EXPECT_EQ(r.m00_handling, 2);
    EXPECT_EQ(r.format.flags, 3);
    EXPECT_EQ(r.format.integer_digits, 2);
    EXPECT_EQ(r.format.decimal_digits, 4);
    EXPECT_EQ(g_nc_drill_settings.first_new_dcode, 501);
    EXPECT_EQ(DrillImportOptions().str(),
              "IgnoreG92=False, BlockDelete=Follow, M00=End, Format2=False");
    // These three are read straight from the record, as the calls above do not bring them into a
    // structure that this test looks at.
    EXPECT_EQ(defaults.get(settings_field::hpgl_flags), 0x1A);
    EXPECT_EQ(defaults.get(settings_field::hpgl_first_new_dcode), 101);
    EXPECT_EQ(defaults.get(settings_field::bitmap_white_threshold), 20.0);
}

// The values are chosen to differ from the defaults where possible, since a field missing from the
// record comes back as its default and would go unnoticed if the two were equal.
TEST_F(ImportSettings, EveryValueSurvivesTheRecord) {
    GERBER_IMPORT_SETTINGS& g = g_gerber_import_settings;
    g.format = GERBER_FORMAT{0x0C, 3, 5};
    g.text_code = 1;
    g.interpretation_flags = 0x07;
    g.zero_length_setting = 1;
    g.end_of_block = 2;
    g.assume_d2_after_dcode = 0;
    g.data_after_m02 = 2;
    g.rs274x_flags = 3;
    g.rotation_centre = 0;
    g.negative_layer_start = 1;
    g.aperture_import_flags = 5;
    g.correct_self_intersections = 1;
    g.autoload_apertures = 1;
    g.pick_and_load_flags = 0;
    g.map_c_to_n_on_drill = 0;
    g.m00_handling = 1;
    g_nc_drill_settings = NC_DRILL_SETTINGS{12345, 1, 2, 1, 1};
    g_nc_import_options.language = k_nc_language_sieb_meyer;
    g_nc_import_options.zero_flags = k_nc_explicit_point;
    g_nc_import_options.format = GERBER_FORMAT{4, 3, 3};
    // Must be a copy, because g is a reference to the global that is wiped below.
    const GERBER_IMPORT_SETTINGS kept = g;

    APP_SETTINGS record;
    keep_import_settings(record);
    // Wiping the globals between keeping and applying means the values compared afterwards can
    // only have come from the record.
    g = GERBER_IMPORT_SETTINGS{};
    g_nc_drill_settings = NC_DRILL_SETTINGS{};
    g_nc_import_options = NC_IMPORT_OPTIONS{};
    apply_import_settings(record);
    // Compares the whole structure at once, so a field that does not make the round trip fails
    // here without a check of its own.
    EXPECT_EQ(std::memcmp(&g, &kept, sizeof g), 0);
    EXPECT_EQ(g_nc_drill_settings.first_new_dcode, 12345);
    EXPECT_EQ(DrillImportOptions().str(),
              "IgnoreG92=True, BlockDelete=Delete, M00=Ignore, Format2=True");
    EXPECT_EQ(g_nc_import_options.language, k_nc_language_sieb_meyer);
    EXPECT_EQ(g_nc_import_options.zero_flags, k_nc_explicit_point);
    EXPECT_EQ(g_nc_import_options.format.integer_digits, 3);
    // This test sets 12345 only in the drill settings, never in g_nc_import_options; applying the
    // record has to pass the number on to both.
    EXPECT_EQ(g_nc_import_options.first_new_dcode, 12345);
}

// A settings file with a value outside its field's range brings the default, not the value.
struct DamagedCase {
    const char* name;
    // Byte position in the record's raw image, so a row depends on the record's layout and must
    // follow it if a field moves.
    uint32_t offset;
    uint8_t bad;
    // A function and not a value, because the global has to be read after the damaged record has
    // been applied.
    std::function<int()> read;
    int expected;
};

class DamagedField : public ImportSettings, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedField, FallsBackToTheDefault) {
    APP_SETTINGS record;
    // Writes the byte directly into the image, as a damaged file would deliver it, bypassing any
    // typed access to the field.
    record.image()[GetParam().offset] = GetParam().bad;
    apply_import_settings(record);
    EXPECT_EQ(GetParam().read(), GetParam().expected);
}

// Several defaults are 0, but the rows expecting 2 and 501 show that a bad value is replaced by
// its field's default and not merely cleared. The first new D code takes more than one byte, 501
// being over 255, so spoiling a single byte of it is enough.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedField,
    ::testing::Values(
        DamagedCase{"zero_length", 3365, 7,
                    [] { return int(g_gerber_import_settings.zero_length_setting); }, 0},
        DamagedCase{"end_of_block", 3366, 3,
                    [] { return int(g_gerber_import_settings.end_of_block); }, 0},
        DamagedCase{"data_after_m02", 3368, 9,
                    [] { return int(g_gerber_import_settings.data_after_m02); }, 0},
        DamagedCase{"negative_start", 3374, 200,
                    [] { return int(g_gerber_import_settings.negative_layer_start); }, 2},
        DamagedCase{"text_code", 3363, 5, [] { return int(g_gerber_import_settings.text_code); },
                    0},
        DamagedCase{"format_digits", 3361, 40,
                    [] { return int(g_gerber_import_settings.format.integer_digits); }, 2},
        DamagedCase{"nc_m00", 3386, 3, [] { return int(g_nc_drill_settings.m00); }, 0},
        DamagedCase{"nc_first_dcode", 3382, 0xFF,
                    [] { return int(g_nc_drill_settings.first_new_dcode); }, 501}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportSettings, DrillOptionsTextChangesOnlyTheNamedItems) {
    g_nc_drill_settings = NC_DRILL_SETTINGS{};
    ASSERT_TRUE(SetDrillImportOptions("M00=Tool"));
    EXPECT_EQ(DrillImportOptions().str(),
              "IgnoreG92=False, BlockDelete=Follow, M00=Tool, Format2=False");
    // The list is taken whole or not at all. The error names only the second item, yet IgnoreG92
    // is still False afterwards, so items ahead of the faulty one are not applied either.
    EXPECT_FALSE(SetDrillImportOptions("IgnoreG92=Yes, BlockDelete=Sometimes"));
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_NE(g_last_error_text.str().find("\"BlockDelete=Sometimes\""), std::string::npos)
        << g_last_error_text.str();
    EXPECT_EQ(DrillImportOptions().str(),
              "IgnoreG92=False, BlockDelete=Follow, M00=Tool, Format2=False");
}

TEST_F(ImportSettings, DxfUnitsTextAndOverrideFlag) {
    SetImportDXFUnits("2.5 mm");
    EXPECT_EQ(ImportDXFUnits().str(), "2.5 mm");
    EXPECT_EQ(g_app_settings.parse_scale_text().factor, 2.5);
    SetImportDXFOverrideUnits(true);
    EXPECT_TRUE(ImportDXFOverrideUnits());
    // Set back by hand, since the fixture's own TearDown restores the Gerber, drill and NC options
    // but not the DXF ones.
    SetImportDXFOverrideUnits(false);
    SetImportDXFUnits("1 inch");
}

struct ZipTextCase {
    const char* name;
    const char* text;
    const char* item;
};

class ZipText : public ImportSettings, public ::testing::WithParamInterface<ZipTextCase> {};

TEST_P(ZipText, BecomesTheZipItem) {
    EXPECT_EQ(import_zip_text(GetParam().text).str(), GetParam().item);
}

// A text with neither an equals sign nor a comma is taken as a bare archive name and gets "Zip="
// in front. Anything else passes unchanged: a key keeps its case, and "a,b.zip" is left as a list
// because the comma could separate items.
INSTANTIATE_TEST_SUITE_P(
    Texts, ZipText,
    ::testing::Values(ZipTextCase{"plain_archive", "board.zip", "Zip=board.zip"},
                      ZipTextCase{"zip_key_any_case", "zip=board.zip", "zip=board.zip"},
                      ZipTextCase{"item_list", "Zip=a.zip, Verbose=True",
                                  "Zip=a.zip, Verbose=True"},
                      ZipTextCase{"comma_in_text", "a,b.zip", "a,b.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportSettings, ZipKeyAndItem) {
    EXPECT_EQ(zip_key(true).str(), "Zip");
    EXPECT_EQ(zip_key(false).str(), "Directory");
    EXPECT_EQ(zip_item(false, "/tmp/x").str(), "Directory=/tmp/x");
}

// A real file punched in EBCDIC reads as the ASCII file does only when the text code says so.
class TextCodeRead : public GerberReaderTest {};

TEST_F(TextCodeRead, EbcdicFileReadsThroughTheStream) {
    const std::string source =
        QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno/arduino-uno.gko";
    const std::string text = read_whole_file(source);
    ASSERT_FALSE(text.empty()) << source;
    ASSERT_TRUE(read_file(source));
    const int ascii_draws = result->count(1);
    // The baseline has to hold some draws, or the comparison with the EBCDIC read would be
    // satisfied by two empty results.
    ASSERT_GT(ascii_draws, 0);

    // Used here in the encoding direction: indexed by the ASCII byte, it gives the EBCDIC one.
    const uint8_t* table = text_code_table(k_text_ebcdic, false);
    std::string ebcdic = text;
    // The index is cast to uint8_t because a plain char can be negative and would reach in front
    // of the table.
    for (char& c : ebcdic)
        c = char(table[uint8_t(c)]);
    const std::string path = folder + "/board.gko";
    // Binary mode keeps the translated bytes from being altered as line ends; the temporary stream
    // is closed at the end of the statement, so the file is complete before it is read.
    std::ofstream(path, std::ios::binary) << ebcdic;
    options.text_code = k_text_ebcdic;
    ASSERT_TRUE(read_file(path));
    EXPECT_EQ(result->count(1), ascii_draws);
    options.text_code = k_text_ascii;
    // The return value is not checked: what matters is that the EBCDIC bytes, read as ASCII, yield
    // no draws, whether or not the read reports failure.
    read_file(path);
    EXPECT_EQ(result->count(1), 0);
}

} // namespace
