// Stencil model files and the model library: a library batch applies an 8-pad component model,
// then a 4-pad one, then a windows model, whatever order the names come in, in one undo step and
// naming each model as it goes; model files larger than 30000 bytes are neither read nor
// written; Load Model From File keeps the current model after Cancel or a text that does not
// read; Save reports the path and keeps the folder; Cancel in a dialog changes nothing.
#include "stencil/stencil_model_files.h"

#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"

#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/HeadlessMessageSink.h"
#include "support/boolean_engine_guard.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/stencil_landings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

// Records every status text, so that the progress lines of a batch can be read back in order.
class RecordingSink : public HeadlessMessageSink {
public:
    void set_status_pane(int pane, const CString& text) override {
        HeadlessMessageSink::set_status_pane(pane, text);
        if (pane == 1 && !text.IsEmpty())
            statuses.push_back(text.str());
    }
    std::vector<std::string> statuses;
};

APERTURE rect(int32_t w, int32_t h) {
    return test_aperture(k_shape_rectangle, w, h);
}

// A component model of n pads of 20 x 10 mil in a row at a pitch of 50 mil (mil = 1000 units).
std::unique_ptr<STENCIL_MODEL> component_model(int n) {
    auto m = std::make_unique<STENCIL_MODEL>(STENCIL_COMPONENT);
    for (int i = 0; i < n; ++i)
        m->pattern.landings.push_back(test_landing({i * 50000, 0}, rect(20000, 10000)));
    EXPECT_EQ(m->options.set_reduce_expand("-1mil"), "");
    return m;
}

std::unique_ptr<STENCIL_MODEL> windows_model(int segments_x) {
    auto m = std::make_unique<STENCIL_MODEL>(STENCIL_WINDOWS);
    m->options.segments_x = segments_x;
    m->options.segments_y = 2;
    m->options.gap = 2000;
    EXPECT_EQ(m->options.set_reduce_expand("0"), "");
    m->model_shape = "R 80 80 mil";
    return m;
}

std::unique_ptr<STENCIL_MODEL> pair_model(int32_t pitch) {
    auto m = std::make_unique<STENCIL_MODEL>(STENCIL_HOMEBASE);
    m->pattern.landings.push_back(test_landing({0, 0}, rect(20000, 10000)));
    m->pattern.landings.push_back(test_landing({pitch, 0}, rect(20000, 10000)));
    return m;
}

class StencilModelFilesTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        units_.emplace(100, k_unit_mil);
        clear_current_stencil_model();
        saved_folder_ = g_stencil_models_folder;
        g_stencil_models_folder.Empty();
        previous_sink_ = set_message_sink(&sink_);
    }
    void TearDown() override {
        set_message_sink(previous_sink_);
        clear_current_stencil_model();
        g_stencil_models_folder = saved_folder_;
        units_.reset();
        UndoTestEnv::TearDown();
    }
    std::string save(const char* name, const STENCIL_MODEL& model) {
        const std::string path = folder_.file(std::string(name) + ".stmod");
        EXPECT_TRUE(write_stencil_model_file(path.c_str(), model.to_text())) << name;
        return path;
    }
    std::string last_box() const {
        return sink_.boxes.empty() ? std::string() : sink_.boxes.back().text.str();
    }
    static int polygons(int layer) {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_POLYGON)
                        n += r->item_count();
        return n;
    }

    TestFolder folder_;
    RecordingSink sink_;
    IMessageSink* previous_sink_ = nullptr;
    std::optional<UnitsScope> units_;
    CString saved_folder_;
    EngineGuard engine_;
};

TEST_F(StencilModelFilesTest, ModelOrderOfTheLibrary) {
    struct CASE {
        const char* what;
        std::unique_ptr<STENCIL_MODEL> a, b;
        int expected; // sign of compare(a, b)
    };
    CASE cases[] = {
        {"more component pads first", component_model(8), component_model(4), -1},
        {"fewer component pads later", component_model(4), component_model(8), 1},
        {"a component before a pair", component_model(2), pair_model(50000), -1},
        {"a pair after a component", pair_model(50000), component_model(2), 1},
        {"windows after a pair", windows_model(2), pair_model(50000), 1},
        {"a pair before windows", pair_model(50000), windows_model(2), -1},
        {"windows after a component", windows_model(9), component_model(2), 1},
        {"more windows segments in x first", windows_model(3), windows_model(2), -1},
        {"equal windows tie", windows_model(2), windows_model(2), 0},
        {"the wider pair first", pair_model(90000), pair_model(50000), -1},
        {"equal component counts: the larger box first", component_model(3),
         [] {
             auto m = component_model(3);
             for (LANDING& l : m->pattern.landings)
                 l.centre.x /= 2;
             return m;
         }(),
         -1},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(compare_stencil_models(*c.a, *c.b), c.expected) << c.what;

    // Read from files in any order, the library comes back sorted and named by file title.
    save("windows", *windows_model(2));
    save("pair", *pair_model(50000));
    save("four", *component_model(4));
    save("eight", *component_model(8));
    const std::vector<NAMED_STENCIL_MODEL> library = read_stencil_model_library(
        folder_.path().string().c_str(), {"windows", "four", "pair", "eight"});
    std::vector<std::string> names;
    for (const NAMED_STENCIL_MODEL& m : library)
        names.push_back(m.name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"eight", "four", "pair", "windows"}));
    EXPECT_EQ(library[0].model->pattern.count(), 8);
    EXPECT_EQ(library[3].model->kind, STENCIL_WINDOWS);
}

TEST_F(StencilModelFilesTest, FilesLargerThanThirtyThousandBytesAreRefused) {
    const std::string text = component_model(3)->to_text().str();
    // The file is written with "\r\n" line ends and reads back to the same model.
    const std::string path = save("three", *component_model(3));
    const std::string bytes = read_whole_file(path);
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\r\r"), std::string::npos);
    CString read;
    ASSERT_TRUE(read_stencil_model_file(path.c_str(), read));
    STENCIL_MODEL back;
    back.from_text(read);
    EXPECT_EQ(back.to_text().str(), text);

    // 30000 bytes are read; 30001 are refused with the file named; so is a folder.
    folder_.write("exact.stmod", std::string(30000, 'x'));
    EXPECT_TRUE(read_stencil_model_file(folder_.file("exact.stmod").c_str(), read));
    EXPECT_EQ(read.GetLength(), 30000);
    folder_.write("big.stmod", text + std::string(30001 - text.size(), ' '));
    const std::string big = folder_.file("big.stmod");
    EXPECT_FALSE(read_stencil_model_file(big.c_str(), read));
    EXPECT_EQ(last_box(), "Can't read stencil model '" + big + "': larger than 30000 bytes");
    std::filesystem::create_directory(folder_.file("dir.stmod"));
    EXPECT_FALSE(read_stencil_model_file(folder_.file("dir.stmod").c_str(), read));
    EXPECT_NE(last_box().find("it is a folder"), std::string::npos) << last_box();

    // In a library the same files stop the batch before anything is applied.
    const CString dir = folder_.path().string().c_str();
    EXPECT_EQ(failure_text([&] {
                  read_stencil_model_library(dir, {"three", "big"});
              }).str(),
              "Cannot read model \"" + big + "\"");
    EXPECT_EQ(failure_text([&] { read_stencil_model_library(dir, {"missing"}); }).str(),
              "Cannot read model \"" + folder_.file("missing.stmod") + "\"");
    EXPECT_EQ(failure_text([&] { read_stencil_model_library(dir, {}); }).str(),
              "No stencil models found");

    // A model whose file would pass 30000 bytes is not written; the old file stays.
    const std::string long_text = std::string(29990, 'a') + "\n\n\n\n\n\n";
    EXPECT_FALSE(write_stencil_model_file(path.c_str(), long_text.c_str()));
    EXPECT_NE(last_box().find("more than 30000"), std::string::npos) << last_box();
    EXPECT_EQ(read_whole_file(path), bytes);
}

TEST_F(StencilModelFilesTest, LoadKeepsTheCurrentModelUntilANewOneIsRead) {
    g_current_stencil_model = pair_model(50000);
    const STENCIL_MODEL* kept = g_current_stencil_model.get();
    std::string answer;
    CString asked_in;
    const auto load = [&](const CString& folder) {
        asked_in = folder;
        return CString(answer.c_str());
    };
    // Cancel: the model stays.
    g_stencil_models_folder = "/somewhere/";
    EXPECT_FALSE(load_model_from_file(load));
    EXPECT_EQ(asked_in.str(), "/somewhere/");
    EXPECT_EQ(g_current_stencil_model.get(), kept);
    EXPECT_EQ(g_stencil_models_folder.str(), "/somewhere/");
    // A text that does not read: reported with the file title, the model stays.
    sink_.boxes.clear();
    answer = folder_.file("broken.stmod") + "\tKorvath Stencil Definition V1\nNoSuchKind\n";
    EXPECT_FALSE(load_model_from_file(load));
    EXPECT_EQ(g_current_stencil_model.get(), kept);
    ASSERT_FALSE(sink_.boxes.empty());
    EXPECT_EQ(last_box().rfind("broken: ", 0), 0u) << last_box();
    // A model that reads replaces it.
    const std::string path = save("eight", *component_model(8));
    answer = path + "\t" + read_whole_file(path);
    EXPECT_TRUE(load_model_from_file(load));
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_NE(g_current_stencil_model.get(), kept);
    EXPECT_EQ(g_current_stencil_model->pattern.count(), 8);
    EXPECT_EQ(g_status_text.str(), "Model loaded from " + path);
    EXPECT_EQ(g_stencil_models_folder, folder_of(path.c_str()));

    // Save: the service gets the model's text and the folder; Cancel says nothing.
    CString saved_text;
    std::string written;
    const auto save_dialog = [&](const CString& text, const CString& folder) {
        saved_text = text;
        asked_in = folder;
        return CString(written.c_str());
    };
    g_status_text = "before";
    g_stencil_models_folder = "/models/";
    EXPECT_EQ(save_existing_model(save_dialog), "");
    EXPECT_EQ(saved_text, g_current_stencil_model->to_text());
    EXPECT_EQ(asked_in.str(), "/models/");
    EXPECT_EQ(g_status_text.str(), "before");
    EXPECT_EQ(g_stencil_models_folder.str(), "/models/");
    written = folder_.file("copy.stmod");
    EXPECT_EQ(save_existing_model(save_dialog).str(), written);
    EXPECT_EQ(g_status_text.str(), "Model saved to " + written);
    EXPECT_EQ(g_stencil_models_folder, folder_of(written.c_str()));
}

TEST_F(StencilModelFilesTest, LibraryBatchAppliesEveryModelInOrderInOneUndoStep) {
    ASSERT_TRUE(define_dcode(rect(20000, 10000), 20));
    ASSERT_TRUE(define_dcode(rect(80000, 80000), 21));
    const int d = slot(20);
    // An eight-pad row, a four-pad row and a big pad, all selected; a lone small pad too.
    for (int i = 0; i < 8; ++i)
        pad(1, 1, 1, d, 100000 + i * 50000, 100000);
    for (int i = 0; i < 4; ++i)
        pad(1, 1, 1, d, 100000 + i * 50000, 400000);
    pad(1, 1, 1, slot(21), 800000, 800000);
    pad(1, 1, 1, d, 900000, 100000);
    clear_undo();
    const auto before = job_signature();
    save("windows", *windows_model(2));
    save("four", *component_model(4));
    save("eight", *component_model(8));
    g_current_stencil_model = pair_model(50000);
    const auto choose = [&](const CString&) {
        return CString((folder_.path().string() + "/\twindows\tfour\teight").c_str());
    };
    sink_.statuses.clear();
    // 8 + 4 component apertures and 2 x 2 windows.
    EXPECT_EQ(convert_from_library(choose), 16);
    EXPECT_EQ(g_status_text.str(), "16 polygons generated");
    EXPECT_EQ(g_current_stencil_model, nullptr) << "the batch clears the current model";
    std::vector<std::string> progress;
    for (const std::string& s : sink_.statuses)
        if (s.rfind("Processing with: ", 0) == 0)
            progress.push_back(s);
    EXPECT_EQ(progress, (std::vector<std::string>{"Processing with: eight...", "Processing with: four...",
                                                  "Processing with: windows..."}));
    EXPECT_EQ(polygons(1), 16);
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].count_elements(), 1) << "the lone pad stays selected";
    EXPECT_EQ(g_stencil_models_folder.str(), folder_.path().string() + "/");
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());

    // A model file that does not read stops the batch before anything is applied.
    folder_.write("bad.stmod", "Korvath Stencil Definition V4\n");
    const auto choose_bad = [&](const CString&) {
        return CString((folder_.path().string() + "/\teight\tbad").c_str());
    };
    EXPECT_EQ(convert_from_library(choose_bad), -1);
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
    // Cancel changes nothing.
    EXPECT_EQ(convert_from_library([](const CString&) { return CString(); }), 0);
    EXPECT_EQ(job_signature(), before);
}

} // namespace
