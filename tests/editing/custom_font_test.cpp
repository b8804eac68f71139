// The custom font as layers: Show then Change gives back the font it read (written as the user's
// copy in the settings folder), and the layer checks of Change run as a table of damaged layers,
// each leaving the written font as it was.

#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/font_file.h"
#include "editing/custom_font.h"
#include "foundation/exceptions.h"
#include "platform/settings_folder.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Takes the custom font through its round trip: show_custom_font lays the glyphs out as layers of
// an empty database, and update_custom_font reads those layers back and writes the user's font
// file. Show has to come first, since Change works on the layers it leaves. The settings folder is
// redirected to a temporary one, so the written copy never touches real settings. The damage cases
// alter one layer between two Changes and check both the error text and that the file kept its
// bytes.
class CustomFont : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        saved_cfg_ = g_cfg_folder;
        // The user's copy is written under this folder, which is why it is redirected before any
        // test body runs. The path is given its closing slash here.
        g_cfg_folder = (folder_.path().string() + "/").c_str();
    }
    void TearDown() override {
        // Restored before the base class tears down, in the reverse order of SetUp; folder_ is a
        // member, so it still exists at this point.
        g_cfg_folder = saved_cfg_;
        DatabaseTestEnv::TearDown();
    }

    // A glyph's strokes sorted, with an advance of 0 read as the cell width.
    static FONT_GLYPH normal(FONT_GLYPH g, int cell_width) {
        if (g.advance == 0)
            g.advance = cell_width;
        // Change may write strokes in another order than the shipped file, which draws the same
        // glyph. Only the order is evened out: a stroke with its two ends swapped still counts as
        // a difference.
        std::sort(g.strokes.begin(), g.strokes.end(), [](const auto& a, const auto& b) {
            return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
        });
        return g;
    }

    // Turns the outcome into one string, so a test can compare success and failure alike. Only
    // KRV_EXCEPTION is caught; anything else escapes and fails the test.
    static std::string change_error() {
        try {
            update_custom_font(k_custom_font_style);
        } catch (const KRV_EXCEPTION& e) {
            return e.message().GetString();
        }
        return "written";
    }

    TestFolder folder_;
    CString saved_cfg_;
};

TEST_F(CustomFont, ShowThenChangeWritesTheFontItRead) {
    // Has to be loaded before Change: afterwards the same style name resolves to the user's copy,
    // and the font would be compared with itself.
    const FONT_DATA shipped = load_font_data(k_custom_font_style);
    show_custom_font(k_custom_font_style);
    // Layers follow the character codes from the space onwards, layer = code - 31: "$" is 36 and
    // sits on layer 5, "/" is 47 and sits on layer 16. Space and slash carry words as layer names
    // instead of the character.
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "space");
    EXPECT_EQ(std::string(layer_desc(5).name.GetString()), "$");
    EXPECT_EQ(std::string(layer_desc(16).name.GetString()), "slash");
    const CString written = update_custom_font(k_custom_font_style);
    EXPECT_EQ(written, custom_font_user_path());
    // The user's copy now takes the place of the shipped file.
    EXPECT_EQ(font_file_path(k_custom_font_style), written);
    const FONT_DATA back = load_font_data(k_custom_font_style);
    EXPECT_FALSE(back.compact);
    EXPECT_EQ(back.cell_width, shipped.cell_width);
    EXPECT_EQ(back.cell_height, shipped.cell_height);
    // One glyph for each printable ASCII character, codes 32 to 126. The trace gives the index of
    // a glyph that differs, so its layer is that index plus one.
    for (int i = 0; i < 95; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(normal(back.glyphs[i], back.cell_width),
                  normal(shipped.glyphs[i], shipped.cell_width));
    }
}

TEST_F(CustomFont, ShowRefusesWhileDataIsLoaded) {
    // A single pad is enough to count as loaded data.
    pad(0, 40, 1, find_or_add_dcode_slot(10), 0, 0);
    try {
        show_custom_font(k_custom_font_style);
        FAIL() << "shown over data";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_EQ(std::string(e.message().GetString()),
                  "This operation can only be done when no data is loaded. Do \"File > New\"");
    }
}

// The damage is a plain function pointer, so its lambdas cannot capture anything; the slot they
// may need is found at run time and passed in.
struct LAYER_DAMAGE {
    const char* name;
    void (*damage)(int reference_slot);
    const char* message;
};

void PrintTo(const LAYER_DAMAGE& d, std::ostream* os) {
    *os << d.name;
}

class CustomFontLayers : public CustomFont, public ::testing::WithParamInterface<LAYER_DAMAGE> {};

TEST_P(CustomFontLayers, AFailingLayerIsNamedAndTheFontFileIsLeftAlone) {
    show_custom_font(k_custom_font_style);
    // The undamaged layers must pass first. This proves that the later error comes from the
    // damage, and it creates the file whose bytes are compared at the end.
    ASSERT_EQ(change_error(), "written");
    const std::string before = read_whole_file(custom_font_user_path().GetString());
    int reference_slot = NO_SLOT;
    // Reference pads are recognised by their fill aperture, which sets them apart from the pads
    // and traces that draw the glyph. Their slot is looked up because Show assigns it.
    for (const REGION* r = ELEMENT_TABLES[0].layers[5].head->first; r; r = r->next)
        if (r->kind == KIND_PAD && aperture_of_slot(r->slot)->shape == k_shape_fill)
            reference_slot = r->slot;
    ASSERT_NE(reference_slot, NO_SLOT);
    GetParam().damage(reference_slot);
    // The whole message is compared, including the layer number, so an error naming the wrong
    // layer fails too.
    EXPECT_EQ(change_error(), GetParam().message);
    EXPECT_EQ(read_whole_file(custom_font_user_path().GetString()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CustomFontLayers,
    ::testing::Values(LAYER_DAMAGE{"FourthReferencePadOnDollar",
                                   [](int slot) {
                                       // Uses the same slot as the real reference pads, so the
                                       // extra pad counts as a fourth one and not as part of the
                                       // "$" glyph.
                                       EL_PLACE{0, 5, 1}.add_region(KIND_PAD, slot);
                                       add_pad_item({777, 999});
                                   },
                                   "Layer 5 must contain only 3 pads"},
                      LAYER_DAMAGE{"MissingReferencePad",
                                   [](int) {
                                       // Layer 7 ("&") loses its reference pads.
                                       for (REGION* r = ELEMENT_TABLES[0].layers[7].head->first; r;)
                                           r = r->kind == KIND_PAD &&
                                                       aperture_of_slot(r->slot)->shape ==
                                                           k_shape_fill
                                                   ? delete_region_whole(r)
                                                   : r->next;
                                   },
                                   "Layer 7 must contain exactly 3 pads. Have found 0"},
                      LAYER_DAMAGE{"AdvanceBeyondTheCellWidth",
                                   [](int) {
                                       // Layer 34 ("A"): the advance pad moves far right, past the
                                       // top pad.
                                       for (REGION* r = ELEMENT_TABLES[0].layers[34].head->first; r;
                                            r = r->next)
                                           if (r->kind == KIND_PAD &&
                                               aperture_of_slot(r->slot)->shape == k_shape_fill)
                                               for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                                                   if (auto* p = static_cast<PAD_ITEM*>(i);
                                                       p->pos.y == 0 && p->pos.x != 0)
                                                       p->pos.x = 100000000;
                                   },
                                   "Horizontal pads have different Y coordinates in layer 34"},
                      LAYER_DAMAGE{"ACircle",
                                   [](int slot) {
                                       lARC arc = lARC::make_circle({0, 0}, 1000);
                                       // The region is added first because add_arc_item is given
                                       // no place or aperture of its own. The slot only supplies
                                       // an aperture here; it is the arc itself that Change must
                                       // refuse.
                                       EL_PLACE{0, 9, 1}.add_region(KIND_ARC, slot);
                                       add_arc_item(arc);
                                   },
                                   "Layer 9 must contain only pads and linear traces"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
