#include "database/DCODE_TRANSCODER.h"
#include "database/REPORT_FILE.h"
#include "database/current_dcode.h"

#include "platform/MessageSink.h"
#include "support/database_aperture_env.h"
#include "support/foundation_test_folder.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A file being imported defines its D codes one by one into a job that already has some. The
// job's D10 is a 10 mil circle with one flash, D12 a 20 x 10 mil rectangle nothing uses, D14 an
// 8 mil square with a trace.
class ImportDefinition : public ApertureEnv {
protected:
    void SetUp() override {
        ApertureEnv::SetUp();
        ASSERT_TRUE(define_dcode(make(k_shape_circle, 10 * k_mil, 0), 10));
        find_dcode(10)->flashes = 1;
        ASSERT_TRUE(define_dcode(make(k_shape_rectangle, 20 * k_mil, 10 * k_mil), 12));
        ASSERT_TRUE(define_dcode(make(k_shape_square, 8 * k_mil, 0), 14));
        find_dcode(14)->traces = 1;
        g_dcode_transcoder.begin_file("board.gbr");
    }
    void TearDown() override {
        g_dcode_transcoder.begin_file(CString());
        g_active_dcode = DcodePair();
        ApertureEnv::TearDown();
    }

    // The file's definition of `number`; the job's D-code number its elements then use (0 when
    // the definition failed).
    static int define(int number, const APERTURE& aperture, bool auto_transcode = true) {
        g_active_dcode = {number, k_no_dcode_slot};
        IMPORT_DCODE_DEFINITION how;
        how.auto_transcode = auto_transcode;
        if (!set_current_dcode_aperture(aperture, how))
            return 0;
        EXPECT_EQ(g_dcode_transcoder.slot_for(number), g_active_dcode.slot);
        return g_dcode_table.entries[g_active_dcode.slot].number;
    }
};

struct DefinitionCase {
    const char* name;
    int number;
    int shape;
    int32_t x, y; // mils
    int job_number;
    // The job's D code of the file's number afterwards (shape and X in mils).
    int own_shape;
    int32_t own_x;
};

class ImportDefinitionCases : public ImportDefinition,
                              public ::testing::WithParamInterface<DefinitionCase> {};

TEST_P(ImportDefinitionCases, MapsTheFileNumberWithoutChangingAnApertureInUse) {
    const DefinitionCase& c = GetParam();
    EXPECT_EQ(define(c.number, make(c.shape, c.x * k_mil, c.y * k_mil)), c.job_number);
    const DIX_DESC* own = find_dcode(c.number);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->aperture.shape, c.own_shape);
    EXPECT_EQ(own->aperture.x, c.own_x * k_mil);
    const DIX_DESC* mapped = find_dcode(c.job_number);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->aperture.shape, c.shape);
    EXPECT_EQ(mapped->aperture.x, c.x * k_mil);
    // Only a changed number is reported.
    EXPECT_EQ(g_dcode_transcoder.renumbered().size(), c.job_number == c.number ? 0u : 1u);
    EXPECT_TRUE(error_codes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportDefinitionCases,
    ::testing::Values(DefinitionCase{"same_aperture_keeps_the_number", 10, k_shape_circle, 10, 0,
                                     10, k_shape_circle, 10},
                      DefinitionCase{"unused_dcode_takes_the_aperture", 12, k_shape_circle, 30, 0,
                                     12, k_shape_circle, 30},
                      DefinitionCase{"new_number_is_created", 11, k_shape_circle, 30, 0, 11,
                                     k_shape_circle, 30},
                      DefinitionCase{"used_dcode_maps_to_a_matching_one", 10, k_shape_square, 8, 0,
                                     14, k_shape_circle, 10},
                      DefinitionCase{"used_dcode_maps_to_an_unused_matching_one", 14,
                                     k_shape_rectangle, 20, 10, 12, k_shape_square, 8},
                      DefinitionCase{"used_dcode_maps_to_a_new_number_from_100", 10, k_shape_circle,
                                     100, 0, 100, k_shape_circle, 10}),
    [](const ::testing::TestParamInfo<DefinitionCase>& info) { return info.param.name; });

// Each step asks for the slot of the number just asked, so that a remembered answer that
// outlives a new mapping or a new file shows.
TEST(DcodeTranscoderSlots, EachLookUpSeesTheLatestMapping) {
    DCODE_TRANSCODER t;
    t.begin_file("a.gbr");
    const struct {
        const char* step;
        int assign_slot; // -1: no assignment before the look-up
        bool new_file;
        int expected;
    } steps[] = {
        {"unknown number", -1, false, k_no_dcode_slot},
        {"first mapping", 3, false, 3},
        {"asked again", -1, false, 3},
        {"mapped again elsewhere", 7, false, 7},
        {"the next file", -1, true, k_no_dcode_slot},
        {"mapped in the next file", 5, false, 5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.new_file)
            t.begin_file("b.gbr");
        if (s.assign_slot >= 0)
            t.assign(11, s.assign_slot, 11);
        EXPECT_EQ(t.slot_for(11), s.expected);
        EXPECT_EQ(t.slot_for(12), k_no_dcode_slot);
        EXPECT_EQ(t.slot_for(11), s.expected);
    }
}

TEST_F(ImportDefinition, AWithinToleranceSizeKeepsTheJobsAperture) {
    // 0.04 % larger: the same aperture for the import's 0.05 % tolerance.
    EXPECT_EQ(define(10, make(k_shape_circle, 10 * k_mil + 40, 0)), 10);
    EXPECT_EQ(find_dcode(10)->aperture.x, 10 * k_mil);
    // 0.1 % larger is another aperture.
    EXPECT_EQ(define(10, make(k_shape_circle, 10 * k_mil + 100, 0)), 100);
}

TEST_F(ImportDefinition, AnUnusedDcodeTheFileMappedToIsNotRedefinedLater) {
    // The file's D14 draws with the job's unused D12; the file's own D12 must not change it.
    EXPECT_EQ(define(14, make(k_shape_rectangle, 20 * k_mil, 10 * k_mil)), 12);
    EXPECT_EQ(define(12, make(k_shape_circle, 40 * k_mil, 0)), 100);
    EXPECT_EQ(find_dcode(12)->aperture.shape, k_shape_rectangle);
    EXPECT_EQ(g_dcode_transcoder.slot_for(14), dcode_slot_of(12));
    EXPECT_EQ(g_dcode_transcoder.slot_for(12), dcode_slot_of(100));
    // Another file number of the same aperture whose own D code is in use shares the slot; a
    // free number keeps its own.
    EXPECT_EQ(define(10, make(k_shape_rectangle, 20 * k_mil, 10 * k_mil)), 12);
    EXPECT_EQ(define(16, make(k_shape_rectangle, 20 * k_mil, 10 * k_mil)), 16);
}

TEST_F(ImportDefinition, TheReportListsEachRenumberingOfTheFile) {
    define(10, make(k_shape_circle, 100, 0) /* too small: a new D code */);
    define(14, make(k_shape_rectangle, 20 * k_mil, 10 * k_mil));
    define(12, make(k_shape_circle, 10 * k_mil, 0)); // D12 is taken by the file's D14
    define(13, make(k_shape_circle, 50 * k_mil, 0)); // a free number keeps it
    EXPECT_STREQ(g_dcode_transcoder.report_text().GetString(), "Transcoding 'board.gbr'\n"
                                                               "D10   --> D100\n"
                                                               "D14   --> D12\n"
                                                               "D12   --> D10\n");
    g_dcode_transcoder.add_tool_lines("T300 --> T4\n");
    EXPECT_STREQ(g_dcode_transcoder.end_file().GetString(), "Transcoding 'board.gbr'\n"
                                                            "D10   --> D100\n"
                                                            "D14   --> D12\n"
                                                            "D12   --> D10\n"
                                                            "T300 --> T4\n");
    // A file that keeps its numbers reports nothing.
    g_dcode_transcoder.begin_file("other.gbr");
    define(10, make(k_shape_circle, 10 * k_mil, 0));
    EXPECT_TRUE(g_dcode_transcoder.end_file().IsEmpty());
}

TEST_F(ImportDefinition, WithoutAutoTranscodeAChangeOfAUsedDcodeIsAskedFirst) {
    // No: the definition is refused and D10 keeps the aperture its flash was drawn with.
    sink.next_answer = IDNO;
    EXPECT_EQ(define(10, make(k_shape_square, 30 * k_mil, 0), false), 0);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("D10 is used and will be changed"), std::string::npos);
    EXPECT_EQ(find_dcode(10)->aperture.shape, k_shape_circle);
    EXPECT_EQ(find_dcode(10)->aperture.x, 10 * k_mil);
    EXPECT_EQ(g_dcode_transcoder.slot_for(10), k_no_dcode_slot);

    // Yes: the user agreed to the change, which is made in place.
    sink.next_answer = IDYES;
    EXPECT_EQ(define(10, make(k_shape_square, 30 * k_mil, 0), false), 10);
    EXPECT_EQ(box_texts().size(), 2u);
    EXPECT_EQ(find_dcode(10)->aperture.shape, k_shape_square);
    EXPECT_TRUE(g_dcode_transcoder.renumbered().empty());

    // Unused and same D codes need no question.
    EXPECT_EQ(define(12, make(k_shape_circle, 5 * k_mil, 0), false), 12);
    EXPECT_EQ(define(14, make(k_shape_square, 8 * k_mil, 0), false), 14);
    EXPECT_EQ(box_texts().size(), 2u);
}

TEST_F(ImportDefinition, AFullTableIsReportedAndChangesNothing) {
    // Fill every slot: the file's D10 needs a new D code and finds none.
    for (int n = 100; g_dcode_table.count < k_dcode_slots; ++n)
        ASSERT_TRUE(define_dcode(make(k_shape_circle, k_mil, 0), n));
    g_active_dcode = {10, 1234};
    IMPORT_DCODE_DEFINITION how;
    EXPECT_FALSE(set_current_dcode_aperture(make(k_shape_circle, 77 * k_mil, 0), how));
    EXPECT_EQ(error_codes(), std::vector<int>{7});
    EXPECT_EQ(g_active_dcode.slot, 1234);
    EXPECT_EQ(find_dcode(10)->aperture.x, 10 * k_mil);
    EXPECT_EQ(g_dcode_transcoder.slot_for(10), k_no_dcode_slot);
}

// Where the reports of a file go, by the Transcode Report setting.
class TranscodeReportFile : public ImportDefinition {
protected:
    void TearDown() override {
        keep_reports_out_of_test_data();
        ImportDefinition::TearDown();
    }
    // Ends a file with one renumbering inside a scope on the test folder.
    void import_one(int mode, const char* file) {
        g_app_settings.set(settings_field::transcode_report_mode, uint8_t(mode));
        TRANSCODE_REPORT_SCOPE scope(folder.path().c_str());
        g_dcode_transcoder.begin_file(file);
        define(10, make(k_shape_circle, 70 * k_mil, 0));
        g_dcode_transcoder.end_file();
    }
    TestFolder folder;
};

TEST_F(TranscodeReportFile, ToTheImportFolderAppendsEachFilesReport) {
    import_one(1, "a.gbr");
    import_one(1, "b.gbr");
    const std::string text = folder.read(k_transcode_report_file);
    const size_t a = text.find("---- Transcoding 'a.gbr' ----");
    const size_t b = text.find("---- Transcoding 'b.gbr' ----");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    EXPECT_LT(a, b) << "the second import appends";
    EXPECT_NE(text.find("D10   --> D100\r\n", a), std::string::npos) << text;
    EXPECT_NE(text.find("D10   --> D100\r\n", b), std::string::npos) << text;
    EXPECT_TRUE(TRANSCODE_REPORT_SCOPE::report_path().IsEmpty());
}

// Neither "None" nor "In Report File" writes into the folder imported.
TEST_F(TranscodeReportFile, NoneAndTheReportFileWriteNothingIntoTheImportFolder) {
    import_one(0, "a.gbr");
    EXPECT_FALSE(std::filesystem::exists(folder.file(k_transcode_report_file)));
    const CString saved = g_report_file;
    g_report_file = folder.file("job report.txt").c_str();
    import_one(2, "a.gbr");
    g_report_file = saved;
    EXPECT_FALSE(std::filesystem::exists(folder.file(k_transcode_report_file)));
    EXPECT_NE(folder.read("job report.txt").find("---- Transcoding 'a.gbr' ----"),
              std::string::npos);
}

// A held report is written later, not lost and not reordered: by the next import that ends
// with no hold left (before its own report), or when the holder writes it.
TEST_F(TranscodeReportFile, AHeldReportIsWrittenLaterInItsOrder) {
    const auto order = [this] {
        const std::string text = std::filesystem::exists(folder.file(k_transcode_report_file))
                                     ? folder.read(k_transcode_report_file)
                                     : std::string();
        std::string names;
        for (const char* name : {"a", "b", "c"}) {
            const size_t at = text.find(std::string("---- Transcoding '") + name + ".gbr' ----");
            if (at != std::string::npos)
                names += name;
        }
        return names;
    };
    {
        IMPORT_REPORT_HOLD hold;
        import_one(1, "a.gbr");
        {
            IMPORT_REPORT_HOLD nested;
            import_one(1, "b.gbr");
        }
        EXPECT_EQ(order(), "") << "nothing is written while a hold lives";
        EXPECT_EQ(held_import_reports(), 2);
    }
    {
        // An import that reports nothing writes them too.
        g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
        TRANSCODE_REPORT_SCOPE quiet(folder.path().c_str());
    }
    EXPECT_EQ(order(), "ab");
    import_one(1, "c.gbr");
    EXPECT_EQ(order(), "abc");
    const std::string text = folder.read(k_transcode_report_file);
    EXPECT_LT(text.find("'a.gbr'"), text.find("'b.gbr'"));
    EXPECT_LT(text.find("'b.gbr'"), text.find("'c.gbr'"));
    EXPECT_EQ(held_import_reports(), 0);

    std::filesystem::remove(folder.file(k_transcode_report_file));
    {
        IMPORT_REPORT_HOLD hold;
        import_one(1, "a.gbr");
    }
    EXPECT_EQ(order(), "");
    write_held_import_reports();
    EXPECT_EQ(order(), "a");
    EXPECT_EQ(held_import_reports(), 0);
}

TEST_F(TranscodeReportFile, InnerScopesKeepTheOutermostFolder) {
    g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
    TRANSCODE_REPORT_SCOPE outer(folder.path().c_str());
    {
        TRANSCODE_REPORT_SCOPE inner("/nonexistent/elsewhere");
        EXPECT_EQ(std::string(TRANSCODE_REPORT_SCOPE::report_path().GetString()),
                  folder.file(k_transcode_report_file));
    }
    EXPECT_FALSE(TRANSCODE_REPORT_SCOPE::report_path().IsEmpty());
}

} // namespace
