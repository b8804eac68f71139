// The IPC-2581 reader on small files written by hand (tests/importers/fixtures/ipc2581): layers
// named and typed by LayerDesc, elements with their D codes and nets, padstack holes on their
// drill layers, packages and components against the bill of materials, step-and-repeat blocks
// (a turned panel swaps nx and ny), texts and components of a turned and mirrored step, and the
// errors a broken or hostile file gives (step cycles, negative counts, truncation), with the
// job keeping what it had.
#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/IUserMessages.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "importers/ipc2581/IPC2581_READER.h"
#include "polysets/aperture_outlines.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The path starts at QUILLON_SOURCE_DIR, so the fixtures are read from the source tree itself and
// need no copying next to the test program.
std::string fixture(const char* name) {
    return std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/ipc2581/" + name;
}

// Binary mode keeps the bytes as they stand on disk, so the truncation test cuts at true file
// offsets. A file that does not open gives an empty string; the truncation loop would then run no
// pass, and its final check for errors would fail.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Records what the reader says; an error ends the import as the program's interface does.
class RecordingMessages : public KRV::IUserMessages {
public:
    // Texts are kept in the order they came. The error tests require exactly one entry in errors,
    // so a reader that reported the same failure again while unwinding would be caught.
    std::vector<std::string> errors, progress;
    std::vector<CString> offered;
    // What Choose hands back. import_file and import_text set it before each read, so a step left
    // over from an earlier import cannot be taken by mistake.
    CString answer;
    int asked = 0;

    // Warnings are dropped without a trace, so a test that must see one has to record it here
    // first.
    void Warning(bool, const char*, const char*, ...) override {}
    // The text is stored before the throw, so a test can still read it once the reader has
    // unwound. The type thrown must be the one import_file and import_text catch; any other would
    // leave the test body as an unexpected exception.
    void Error(const char* format, ...) override {
        FORMAT_VARARGS(text, format);
        errors.push_back(text.str());
        throw std::domain_error("domain_error");
    }
    void Progress(const char* format, ...) override {
        FORMAT_VARARGS(text, format);
        progress.push_back(text.str());
    }
    IProgressDialog* ProgressWindow() override { return nullptr; }
    // The answer is returned without a look at whether it is among the choices, so a test can also
    // give a name the file does not have. The last list offered replaces the one before, while
    // asked keeps counting.
    CString Choose(const CString&, const std::vector<CString>& choices) override {
        ++asked;
        offered = choices;
        return answer;
    }
};

// A flat tally of one layer: a counter per kind, and pointers for the kinds whose items the tests
// look into. The pointers lead into the database and own nothing, so after reset_database or
// clear_database only the counters and the sizes of the vectors may be read.
struct CONTENT {
    int pads = 0, traces = 0, arcs = 0, polygons = 0, texts = 0, components = 0, scratch = 0;
    std::vector<const PAD_ITEM*> pad_items;
    std::vector<const TRACE_ITEM*> trace_items;
    std::vector<const POLY_ITEM*> polygon_items;
    std::vector<const TEXT_BLOCK*> text_blocks;
    std::vector<const COMP_ITEM*> component_items;
    std::vector<const SR_BLOCK*> blocks;
};

// Regions are walked in list order, and a step-and-repeat block is entered recursively as a list
// of its own. What lies in a block counts once, however many copies the block stands for: five
// pads in a block of 3 by 1 give 5, not 15.
void collect(const LIST_HOLDER* holder, bool scratch, CONTENT& c) {
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            c.blocks.push_back(r->sr_block());
            collect(r->sr_block(), scratch, c);
            continue;
        }
        // A text is a region of its own with no items to step through, so it is counted here and
        // leaves before the item loop. It therefore adds nothing to the scratch count.
        if (r->kind == KIND_TEXT) {
            ++c.texts;
            c.text_blocks.push_back(r->text_block());
            continue;
        }
        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
            // Counted besides the item's kind and ahead of the switch, so a scratch pad shows in
            // both pads and scratch, and an item of a kind without a case still shows in scratch.
            c.scratch += scratch ? 1 : 0;
            switch (r->kind) {
            case KIND_PAD:
                ++c.pads;
                c.pad_items.push_back(static_cast<PAD_ITEM*>(i));
                break;
            case KIND_TRACE:
                ++c.traces;
                c.trace_items.push_back(static_cast<TRACE_ITEM*>(i));
                break;
            case KIND_ARC:
                ++c.arcs;
                break;
            case KIND_POLYGON:
                ++c.polygons;
                c.polygon_items.push_back(static_cast<POLY_ITEM*>(i));
                break;
            case KIND_COMPONENT:
                ++c.components;
                c.component_items.push_back(static_cast<COMP_ITEM*>(i));
                break;
            default:
                break;
            }
        }
    }
}

// Joins the sublayers of one layer of element table 0, scratch ones included. The layer number is
// the same index LAYER_DESCRIPTORS takes, and a layer without sublayers gives a CONTENT of zeros.
CONTENT content_of(int layer) {
    CONTENT c;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        collect(s, EL_PLACE::of_sublayer(s).is_scratch(), c);
    return c;
}

// Both sides of a net comparison go through tag_id, here for the word stored with an item and in
// named_net for a name, so only the id part of the word decides.
int32_t net_of(int32_t word) {
    return tag_id(word);
}

int32_t named_net(const char* name) {
    int32_t tag = 0;
    tag_id_from_text(tag, name);
    return tag_id(tag);
}

// Shared ground for the tests here. The packages live in a global outside the job, so they are
// cleared before and after each test; otherwise the checks on the number of packages would depend
// on which test ran earlier.
class Ipc2581Import : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        KRV::g_packages.clear();
        // Database units in one millimetre, read once the base set-up has run. It stands at 0
        // until then, and at() would turn every length into 0.
        mm = db_units_per(3);
    }
    void TearDown() override {
        KRV::g_packages.clear();
        NetlistJobEnv::TearDown();
    }
    // The fixture file with the step chosen; true when the import ended normally.
    bool import_file(const char* name, const char* step, int first_layer = 1) {
        // Used only if the reader asks. A document with a single step is imported without a
        // question, whatever stands here.
        messages.answer = step;
        IPC2581_READER reader;
        // Only the exception RecordingMessages::Error throws becomes false. Other exceptions pass
        // through and fail the test, so a crash of another sort is not taken for an orderly
        // refusal.
        try {
            reader.read(fixture(name).c_str(), first_layer, &messages);
        } catch (const std::domain_error&) {
            return false;
        }
        return true;
    }
    // Same as import_file, but from memory. A normal end gives true even when no step was picked
    // and nothing was imported, so callers that care must look at the layers too.
    bool import_text(const std::string& xml, const char* step = "", int first_layer = 1) {
        messages.answer = step;
        IPC2581_READER reader;
        try {
            // The name given here is the prefix of most expected error texts ("inline.xml:" and a
            // line break), so changing it means changing the error table. The length is passed
            // along, so cut or empty buffers need no terminator.
            reader.read_buffer(xml.data(), xml.size(), "inline.xml", first_layer, &messages);
        } catch (const std::domain_error&) {
            return false;
        }
        return true;
    }
    // Rounds to the nearest unit instead of cutting off, so a length that is not exact in binary,
    // such as 0.3, does not land one unit low.
    int32_t at(double v) const { return int32_t(std::lround(v * mm)); }
    // Layers count from 1, which leaves 0 free to say that no descriptor has the name. With two
    // layers of one name the lower number is returned.
    int layer_named(const char* name) const {
        for (int l = 1; l <= 255; ++l)
            if (LAYER_DESCRIPTORS[l].name.str() == name)
                return l;
        return 0;
    }

    RecordingMessages messages;
    double mm = 0;
};

// A document of one step holding what `body` adds; layers from `layers`.
std::string document(const std::string& layers, const std::string& steps,
                     const std::string& content = "", const char* units = "MILLIMETER") {
    // A null pointer leaves the units attribute out altogether, which the reader reports
    // differently from a unit it does not know ("Missing units" against "Unknown units: mm").
    std::string header = units ? std::string("<CadHeader units=\"") + units + "\"/>"
                               : std::string("<CadHeader/>");
    return "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"B\">" + content + "<Ecad>" + header +
           "<CadData><LayerDesc>" + layers + "</LayerDesc><StepList>" + steps +
           "</StepList></CadData></Ecad></IPC-2581>\n";
}

// Both the layer name and the C1 primitive below are fixed by pad_step, which refers to "TOP" and
// "C1" by name.
const char* const k_one_layer = "<Layer name=\"TOP\" layerFunction=\"SIGNAL\" side=\"TOP\"/>";
const char* const k_circle_dictionary =
    "<Content><DictionaryStandard><EntryStandard id=\"C1\"><Circle diameter=\"1\"/>"
    "</EntryStandard></DictionaryStandard></Content>";

// The text in more goes ahead of the step's own pad. The stream writes six significant digits, so
// a coordinate that needs more is rounded before the reader sees it; a NaN is written as the word
// "nan", which one of the error cases uses.
std::string pad_step(const char* name, double x, double y, const std::string& more = "") {
    std::ostringstream s;
    s << "<Step name=\"" << name << "\">" << more
      << "<LayerFeature layerRef=\"TOP\"><Set><Pad><Location x=\"" << x << "\" y=\"" << y
      << "\"/><StandardPrimitiveRef id=\"C1\"/></Pad></Set></LayerFeature></Step>";
    return s.str();
}

TEST_F(Ipc2581Import, BoardStepBringsLayersElementsNetsAndComponents) {
    // The text after << is evaluated only when the check fails. By then Error has stored its
    // message, so front() has an entry to read.
    ASSERT_TRUE(import_file("panel.xml", "board")) << messages.errors.front();
    EXPECT_EQ(messages.asked, 1) << "four steps: the user picks one";
    ASSERT_EQ(messages.offered.size(), 4u);
    EXPECT_EQ(messages.offered[0].str(), "board");

    // The LayerDesc layers in order, the empty ones (SMT, NOTES) gone, then the layers the
    // reader made for the profile, the holes and the components.
    const std::vector<std::pair<std::string, int>> expected = {
        {"TOP", k_lt_cpu},           {"INNER", k_lt_p01},          {"BOTTOM", k_lt_cpl},
        {"Profile", k_lt_bol},       {"Drill Through", k_lt_dri},  {"Via (TOP-INNER)", k_lt_via},
        {"Top Components", k_lt_cmu}, {"Bot Components", k_lt_cml},
    };
    // The highest layer is checked besides the names, because the loop below looks at the expected
    // layers only and would not notice a ninth one.
    EXPECT_EQ(highest_layer_in_use(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(LAYER_DESCRIPTORS[i + 1].name.str(), expected[i].first) << i + 1;
        EXPECT_EQ(LAYER_DESCRIPTORS[i + 1].type, expected[i].second) << expected[i].first;
    }
    EXPECT_TRUE(LAYER_DESCRIPTORS[2].is_negative()) << "INNER is a negative plane";
    EXPECT_EQ(LAYER_DESCRIPTORS[9].name.str(), "") << "SMT and NOTES left no trace";

    const CONTENT top = content_of(1);
    EXPECT_EQ(top.pads, 5);
    EXPECT_EQ(top.traces, 2);
    EXPECT_EQ(top.arcs, 1);
    EXPECT_EQ(top.texts, 1);
    for (const TRACE_ITEM* t : top.trace_items)
        EXPECT_EQ(net_of(t->net), named_net("GND"));
    const CONTENT inner = content_of(2);
    ASSERT_EQ(inner.pads, 1);
    // A net whose name is a number is compared with that number directly, without named_net: the
    // digits are the id.
    EXPECT_EQ(net_of(inner.pad_items[0]->net), 12) << "a numbered net keeps its number";
    const CONTENT bottom = content_of(3);
    ASSERT_EQ(bottom.polygons, 1);
    EXPECT_NE(bottom.polygon_items[0]->group.holes(), nullptr) << "the cutout is a hole";
    EXPECT_EQ(bottom.pads, 1);
    // One polygon and one pad lie on this layer, yet just one item is scratch. So the pad went to
    // a scratch sublayer while the polygon stayed on an ordinary one.
    EXPECT_EQ(bottom.scratch, 1) << "the NEGATIVE set's pad is scratch";
    const CONTENT profile = content_of(4);
    EXPECT_EQ(profile.traces, 4);
    EXPECT_EQ(profile.arcs, 1);
    EXPECT_EQ(content_of(5).pads, 1) << "via TOP-BOTTOM: a through hole";
    EXPECT_EQ(content_of(6).pads, 1) << "via TOP-INNER: its own layer";
    // The single via counted above sits in the first region of the layer, and the slot of that
    // region leads to the aperture that holds the hole's shape and diameter.
    const APERTURE* drill = aperture_of_slot(int32_t(
        ELEMENT_TABLES[0].layers[5].head->first->slot));
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->shape, k_shape_drill);
    // One unit of slack covers the rounding of 0.3 mm to whole database units.
    EXPECT_NEAR(drill->x, 0.3 * mm, 1);

    // Components: U1 on the top copper layer with its package, U2 with a placeholder.
    const CONTENT top_components = content_of(7);
    ASSERT_EQ(top_components.components, 1);
    const KRV::ComponentInfo& u1 = *top_components.component_items[0]->component;
    EXPECT_EQ(u1.refDesignator.str(), "U1");
    EXPECT_EQ(u1.center, lPOINT(at(5), at(4)));
    EXPECT_DOUBLE_EQ(u1.ccwDegrees, 30.0);
    ASSERT_EQ(content_of(8).components, 1);
    ASSERT_EQ(KRV::g_packages.size(), 2u);
    const KRV::Package& r0603 = *KRV::g_packages.packages[0];
    EXPECT_EQ(r0603.name.str(), "R0603");
    EXPECT_EQ(r0603.manufacturerPartNumber.str(), "Resistor 10k") << "the BOM describes it";
    const std::vector<CString> pins = r0603.pin_names();
    ASSERT_EQ(pins.size(), 3u);
    // The three names are checked in the order 2, 10, A1: numbers by value and the name with a
    // letter last. Sorting them as plain text would put "10" ahead of "2".
    EXPECT_EQ(pins[0].str(), "2");
    EXPECT_EQ(pins[1].str(), "10");
    EXPECT_EQ(pins[2].str(), "A1");
    EXPECT_EQ(KRV::g_packages.packages[1]->name.str(), "SOIC8");
}

TEST_F(Ipc2581Import, ComponentsEqualTheBillOfMaterials) {
    ASSERT_TRUE(import_file("panel.xml", "board"));
    // Every package the BOM names is a package of the job with a placed component.
    std::vector<std::string> placed;
    // Layers 7 and 8 are the two component layers the board import creates. The loop runs over a
    // member of a temporary CONTENT, which is sound because binding the range to a member keeps
    // the whole temporary alive; calling a function on it that returns a reference would not.
    for (int layer : {7, 8})
        for (const COMP_ITEM* c : content_of(layer).component_items)
            placed.push_back(c->component->package_name().str());
    // Sorted so that the order of layers and components does not matter. Comparing whole lists,
    // not sets, also catches a component placed twice.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::string>{"R0603", "SOIC8"}));
}

TEST_F(Ipc2581Import, RowOfBoardsIsOneStepAndRepeatBlockPerLayer) {
    ASSERT_TRUE(import_file("panel.xml", "row"));
    const CONTENT top = content_of(layer_named("TOP"));
    // Without this check an import that made no block would skip the loop and pass.
    ASSERT_FALSE(top.blocks.empty());
    for (const SR_BLOCK* b : top.blocks) {
        EXPECT_EQ(b->nx, 3);
        EXPECT_EQ(b->ny, 1);
        // The pitch of 12 mm runs along x only. With a single row there is nothing to space along
        // y, so dy is 0.
        EXPECT_EQ(b->dx, at(12));
        EXPECT_EQ(b->dy, 0);
    }
    // The board alone has five pads on TOP. Fifteen here would mean that the three copies had been
    // written out one by one.
    EXPECT_EQ(top.pads, 5) << "one copy's elements in the block";
}

TEST_F(Ipc2581Import, TurnedPanelSwapsNxAndNy) {
    ASSERT_TRUE(import_file("panel.xml", "turned"));
    const CONTENT top = content_of(layer_named("TOP"));
    ASSERT_FALSE(top.blocks.empty());
    for (const SR_BLOCK* b : top.blocks) {
        EXPECT_EQ(b->nx, 1);
        EXPECT_EQ(b->ny, 4);
        EXPECT_EQ(b->dx, 0);
        EXPECT_EQ(b->dy, at(12)) << "the pitch runs along y";
    }
    // The via pad at (2, 2) of the board, turned by 90 degrees and moved to (100, 0).
    bool found = false;
    // A quarter turn takes (2, 2) to (-2, 2), and the move by (100, 0) takes that to (98, 2). The
    // comparison is exact, with no unit of slack, so the turn by 90 degrees must bring in no
    // rounding error. Positions in a block are those of its first copy.
    for (const PAD_ITEM* p : top.pad_items)
        found = found || p->pos == lPOINT(at(98), at(2));
    EXPECT_TRUE(found);
}

TEST_F(Ipc2581Import, MirroredAndTurnedStepPlacesTextsAndComponentsWhole) {
    // Text, component angle and component place are all uneven (1 and 2, 30 degrees, 4 and 5), so
    // a swapped axis, a lost sign or a wrong order of turn and mirror gives a different number in
    // at least one check.
    const std::string board =
        "<Step name=\"board\"><LayerFeature layerRef=\"TOP\"><Set><Features>"
        "<Text textString=\"AB\" lowerLeftX=\"1\" lowerLeftY=\"2\" upperRightX=\"3\" "
        "upperRightY=\"3\"/></Features></Set></LayerFeature>"
        "<Component refDes=\"U1\" packageRef=\"P\" layerRef=\"TOP\"><Xform rotation=\"30\"/>"
        "<Location x=\"4\" y=\"5\"/></Component></Step>";
    // Zero offsets are accepted here because the counts are 1 and no second copy exists. The same
    // zero with a count of 3 is an error, as the zero_offset case below shows.
    const std::string panel = "<Step name=\"panel\"><StepRepeat stepRef=\"board\" x=\"20\" y=\"0\" "
                              "dx=\"0\" dy=\"0\" nx=\"1\" ny=\"1\" angle=\"90\" mirror=\"true\"/></Step>";
    ASSERT_TRUE(import_text(document(k_one_layer, board + panel), "panel"))
        << messages.errors.front();
    // (x, y) turns first to (-y, x), then mirrors to (y, x), then moves by (20, 0).
    const CONTENT top = content_of(1);
    // The text's corner (1, 2) turns to (-2, 1), mirrors to (2, 1) and moves to (22, 1). Mirroring
    // before turning would give (-2, -1) and end at (18, -1), so the check tells the two orders
    // apart.
    ASSERT_EQ(top.texts, 1);
    const TEXT_BLOCK& text = *top.text_blocks[0];
    EXPECT_NEAR(text.origin.x, at(22), 1) << "the corner goes through the placement";
    EXPECT_NEAR(text.origin.y, at(1), 1);
    // Turned by 90 and then mirrored is mirrored first and then turned by 270.
    EXPECT_DOUBLE_EQ(text.style.angle, 270.0);
    // The mirror is kept in the lowest bit of the flags, so the other bits are masked off before
    // comparing.
    EXPECT_EQ(text.style.flags & 1, 1) << "the mirror flips the text";
    const CONTENT comps = content_of(layer_named("Top Components"));
    ASSERT_EQ(comps.components, 1);
    const KRV::ComponentInfo& u1 = *comps.component_items[0]->component;
    // The component at (4, 5) turns to (-5, 4), mirrors to (5, 4) and moves to (25, 4).
    EXPECT_NEAR(u1.center.x, at(25), 1);
    EXPECT_NEAR(u1.center.y, at(4), 1);
    EXPECT_TRUE(u1.mirrorX) << "the step's mirror";
    EXPECT_DOUBLE_EQ(u1.ccwDegrees, 240.0) << "270 less the component's own 30 under the mirror";
}

TEST_F(Ipc2581Import, OneStepIsTakenWithoutAskingAndCancelImportsNothing) {
    // Calls import_text with its default answer, so a reader that asked and used the reply would
    // find no step "only" and bring in no pad.
    ASSERT_TRUE(import_text(document(k_one_layer, pad_step("only", 1, 1), k_circle_dictionary)));
    EXPECT_EQ(messages.asked, 0);
    EXPECT_EQ(content_of(1).pads, 1);

    // The second half needs a job as empty as the first had. Replacing the recorder also sets
    // asked back to 0, so the 1 expected below belongs to the second import alone.
    NetlistJobEnv::reset_netlist_state();
    reset_database();
    messages = RecordingMessages();
    // An answer that picks no step is a normal end and not an error, so import_text still gives
    // true. The proof that nothing came in is the empty layer table checked afterwards.
    ASSERT_TRUE(import_text(document(k_one_layer, pad_step("a", 1, 1) + pad_step("b", 2, 2) +
                                                      pad_step("c", 3, 3),
                                     k_circle_dictionary),
                            ""));
    EXPECT_EQ(messages.asked, 1);
    EXPECT_EQ(highest_layer_in_use(), 0) << "Cancel imports nothing";
    EXPECT_EQ(LAYER_DESCRIPTORS[1].name.str(), "") << "and names no layer";
}

TEST_F(Ipc2581Import, ShapesShareTheirDcodes) {
    const std::string dictionary =
        "<Content><DictionaryLineDesc><EntryLineDesc id=\"L1\"><LineDesc lineEnd=\"ROUND\" "
        "lineWidth=\"0.1\"/></EntryLineDesc></DictionaryLineDesc><DictionaryStandard>"
        "<EntryStandard id=\"C1\"><Circle diameter=\"1\"/></EntryStandard><EntryStandard "
        "id=\"R1\"><RectCenter width=\"2\" height=\"1\"/></EntryStandard>"
        "</DictionaryStandard></Content>";
    // Pads differ in x so that none is dropped as a repeat of another at the same place, which
    // would leave fewer shapes to compare.
    const auto pad = [](double x, const char* id, double rotation) {
        std::ostringstream s;
        s << "<Pad><Location x=\"" << x << "\" y=\"0\"/><Xform rotation=\"" << rotation
          << "\"/><StandardPrimitiveRef id=\"" << id << "\"/></Pad>";
        return s.str();
    };
    // One line takes its width of 0.1 from the dictionary and another spells it out, so sharing
    // must go by the value and not by the id. The line from (5, 5) to (5, 5) names "NONE", an id
    // that no entry has: the import would stop there if the reader looked it up.
    const std::string step =
        "<Step name=\"s\"><LayerFeature layerRef=\"TOP\"><Set><Features>"
        "<Line startX=\"0\" startY=\"0\" endX=\"1\" endY=\"0\"><LineDescRef id=\"L1\"/></Line>"
        "<Line startX=\"5\" startY=\"5\" endX=\"5\" endY=\"5\"><LineDescRef id=\"NONE\"/></Line>"
        "</Features><Features><Line startX=\"0\" startY=\"1\" endX=\"1\" endY=\"1\">"
        "<LineDesc lineEnd=\"ROUND\" lineWidth=\"0.1\"/></Line></Features>" +
        pad(1, "C1", 0) + pad(2, "C1", 45) + pad(3, "R1", 0) + pad(4, "R1", 90) + pad(5, "R1", 90) +
        "</Set></LayerFeature></Step>";
    ASSERT_TRUE(import_text(document(k_one_layer, step, dictionary))) << messages.errors.front();
    int trace_regions = 0;
    // Regions are gathered by D code slot, so a set of slots counts the different pad shapes and
    // not the pads.
    std::set<int> pad_slots;
    for (SUBLAYER* sl = ELEMENT_TABLES[0].layers[1].head; sl; sl = sl->next)
        for (REGION* r = sl->first; r; r = r->next) {
            trace_regions += r->kind == KIND_TRACE;
            if (r->kind == KIND_PAD)
                pad_slots.insert(r->slot);
        }
    EXPECT_EQ(trace_regions, 1) << "equal widths share one D code and one trace region; the "
                                   "line of equal ends reads no line description";
    // Three lines are written and two traces arrive: the line of equal ends leaves no trace.
    EXPECT_EQ(content_of(1).traces, 2);
    // Five pads use three slots: C1 at 0 and 45 degrees share one, R1 at 0 has the second, and the
    // two R1 at 90 share the third. The circle needs no turned copy, since a turn does not change
    // it.
    EXPECT_EQ(pad_slots.size(), 3u) << "the circle turned keeps its D code; the rectangle "
                                       "turned by 90 gets one more, once";
}

TEST_F(Ipc2581Import, PadRepeatedAtOnePlaceIsAddedOnce) {
    // The two pads agree in place and D code and differ in net only, so keeping the second instead
    // of the first is visible in the result.
    const std::string step = "<Step name=\"s\"><LayerFeature layerRef=\"TOP\">"
                             "<Set net=\"A\"><Pad><Location x=\"1\" y=\"1\"/>"
                             "<StandardPrimitiveRef id=\"C1\"/></Pad></Set>"
                             "<Set net=\"B\"><Pad><Location x=\"1\" y=\"1\"/>"
                             "<StandardPrimitiveRef id=\"C1\"/></Pad></Set>"
                             "</LayerFeature></Step>";
    ASSERT_TRUE(import_text(document(k_one_layer, step, k_circle_dictionary)));
    const CONTENT top = content_of(1);
    ASSERT_EQ(top.pads, 1);
    EXPECT_EQ(net_of(top.pad_items[0]->net), named_net("B")) << "the last net given";
}

// A board's own pads name their pins as KiCad 9 writes them (a PinRef child), or by their
// attributes; a pad without either names none.
TEST_F(Ipc2581Import, BoardPadsCarryTheirComponentPins) {
    // One pad for each way of writing the pin: a child element, attributes on the pad itself, and
    // nothing at all.
    const std::string step = "<Step name=\"s\"><LayerFeature layerRef=\"TOP\">"
                             "<Set net=\"A\"><Pad><Location x=\"1\" y=\"1\"/>"
                             "<StandardPrimitiveRef id=\"C1\"/>"
                             "<PinRef componentRef=\"J7\" pin=\"1\"/></Pad>"
                             "<Pad componentRef=\"R2\" pin=\"2\"><Location x=\"2\" y=\"1\"/>"
                             "<StandardPrimitiveRef id=\"C1\"/></Pad>"
                             "<Pad><Location x=\"3\" y=\"1\"/>"
                             "<StandardPrimitiveRef id=\"C1\"/></Pad></Set>"
                             "</LayerFeature></Step>";
    ASSERT_TRUE(import_text(document(k_one_layer, step, k_circle_dictionary)));
    const CONTENT top = content_of(1);
    ASSERT_EQ(top.pads, 3);
    // Keyed by x, so the map runs through the pads in the order 1, 2, 3 mm, whatever order the
    // database holds them in. The size check below makes sure that no two pads fell on one key.
    std::map<int32_t, std::string> pins;
    for (const PAD_ITEM* pad : top.pad_items) {
        // Declared inside the loop so that each pad starts with empty strings. A pad without a pin
        // leaves them empty and yields "/", where a name carried over from the pad before would
        // hide the difference.
        CString name, pin;
        prop_list_component_name_and_pin(pad->props, name, pin);
        pins[pad->pos.x] = std::string(name.GetString()) + "/" + pin.GetString();
    }
    ASSERT_EQ(pins.size(), 3u);
    auto it = pins.begin();
    EXPECT_EQ(it++->second, "J7/1");
    EXPECT_EQ(it++->second, "R2/2");
    EXPECT_EQ(it->second, "/");
}

// One row of the layer type table. An empty side leaves the attribute out of the XML instead of
// writing it empty.
struct LAYER_TYPE_CASE {
    const char* function;
    const char* side;
    int type;
};

class Ipc2581LayerTypes : public Ipc2581Import,
                          public ::testing::WithParamInterface<LAYER_TYPE_CASE> {};

TEST_P(Ipc2581LayerTypes, FunctionAndSideGiveTheType) {
    const LAYER_TYPE_CASE& c = GetParam();
    // The layer is called TOP in each case, also with side BOTTOM, because pad_step refers to it
    // by that name. The type must therefore come from the function and side, not from the name.
    std::string layer = std::string("<Layer name=\"TOP\" layerFunction=\"") + c.function + "\"";
    if (*c.side)
        layer += std::string(" side=\"") + c.side + "\"";
    layer += "/>";
    // The pad is needed although the test looks only at the layer: the reader drops layers that
    // stay empty, and descriptor 1 would then hold nothing to check.
    ASSERT_TRUE(import_text(document(layer, pad_step("s", 1, 1), k_circle_dictionary)))
        << messages.errors.front();
    EXPECT_EQ(LAYER_DESCRIPTORS[1].type, c.type);
}

// The side splits SIGNAL into k_lt_cpl and k_lt_cpu, and CONDUCTOR without a side falls back to
// k_lt_sig.
INSTANTIATE_TEST_SUITE_P(
    Table, Ipc2581LayerTypes,
    ::testing::Values(LAYER_TYPE_CASE{"SIGNAL", "BOTTOM", k_lt_cpl},
                      LAYER_TYPE_CASE{"SIGNAL", "TOP", k_lt_cpu},
                      LAYER_TYPE_CASE{"CONDUCTOR", "", k_lt_sig},
                      LAYER_TYPE_CASE{"PLANE", "BOTTOM", k_lt_p01},
                      LAYER_TYPE_CASE{"SOLDERMASK", "BOTTOM", k_lt_msl},
                      LAYER_TYPE_CASE{"PASTEMASK", "TOP", k_lt_spu},
                      // The name KiCad writes for its paste layers.
                      LAYER_TYPE_CASE{"SOLDERPASTE", "TOP", k_lt_spu},
                      LAYER_TYPE_CASE{"SOLDERPASTE", "BOTTOM", k_lt_spl},
                      LAYER_TYPE_CASE{"SILKSCREEN", "BOTTOM", k_lt_skl},
                      LAYER_TYPE_CASE{"DOCUMENT", "BOTTOM", k_lt_oth}));

// One broken document and the error it must give. The name also becomes part of the test's name,
// so it must be unique and made of letters, digits and underscores.
struct ERROR_CASE {
    const char* name;
    std::string xml;
    // The answer if the reader asks for a step. Cases whose document has one step or fails earlier
    // leave it empty.
    const char* step;
    std::string message; // the whole text the interface receives
};

// Builds the table while the tests are being registered, before any fixture exists, so it can use
// neither mm nor at(). Lengths are therefore written as text in the document's own units.
std::vector<ERROR_CASE> error_cases() {
    // The board it refers to exists in the case that uses it, so the count of -2 is the only thing
    // to refuse.
    const std::string sr = [] {
        return std::string("<Step name=\"panel\"><StepRepeat stepRef=\"board\" x=\"0\" y=\"0\" "
                           "dx=\"5\" dy=\"0\" nx=\"-2\" ny=\"1\" angle=\"0\"/></Step>");
    }();
    // Step a places b and b places a. Starting from a, the reader meets a again two levels down,
    // which is why the message names that step.
    const std::string cycle =
        "<Step name=\"a\"><StepRepeat stepRef=\"b\" x=\"0\" y=\"0\" dx=\"0\" dy=\"0\" nx=\"1\" "
        "ny=\"1\" angle=\"0\"/></Step><Step name=\"b\"><StepRepeat stepRef=\"a\" x=\"1\" "
        "y=\"0\" dx=\"0\" dy=\"0\" nx=\"1\" ny=\"1\" angle=\"0\"/></Step>";
    // Three copies with dx 0 would lie on one another. The dy of 4 does not help, since ny is 1.
    const std::string zero =
        "<Step name=\"panel\"><StepRepeat stepRef=\"board\" x=\"0\" y=\"0\" dx=\"0\" dy=\"4\" "
        "nx=\"3\" ny=\"1\" angle=\"0\"/></Step>";
    // A sound document. Cut at half its length it ends with elements still open, which gives the
    // truncated case.
    const std::string whole = document(k_one_layer, pad_step("board", 1, 1), k_circle_dictionary);
    return {
        {"not_ipc2581", "<?xml version=\"1.0\"?><Other/>", "",
         "inline.xml:\nThis file not an IPC-2581 file"},
        {"missing_units", document(k_one_layer, pad_step("s", 1, 1), "", nullptr), "",
         "inline.xml:\nMissing units"},
        {"abbreviated_units", document(k_one_layer, pad_step("s", 1, 1), "", "mm"), "",
         "inline.xml:\nUnknown units: mm"},
        {"step_cycle", document(k_one_layer, cycle), "a",
         "inline.xml:\nStep \"a\" places itself through its step-and-repeats"},
        {"negative_nx", document(k_one_layer, pad_step("board", 1, 1) + sr, k_circle_dictionary),
         "panel",
         "inline.xml:\nStep \"panel\": the step and repeat of \"board\" has a negative count "
         "(nx -2, ny 1)"},
        {"zero_offset", document(k_one_layer, pad_step("board", 1, 1) + zero, k_circle_dictionary),
         "panel", "inline.xml:\nStep and repeat with zero offset"},
        {"truncated", whole.substr(0, whole.size() / 2), "",
         "inline.xml:\nXML parsing error: Start-end tags mismatch"},
        {"square_line_end",
         document(k_one_layer, "<Step name=\"s\"/>",
                  "<Content><DictionaryLineDesc><EntryLineDesc id=\"L\"><LineDesc "
                  "lineEnd=\"SQUARE\" lineWidth=\"1\"/></EntryLineDesc></DictionaryLineDesc>"
                  "</Content>"),
         "", "Unknown lineEnd: SQUARE"},
        {"hole_without_plating",
         document(k_one_layer, "<Step name=\"s\"><LayerFeature layerRef=\"TOP\"><Set><Hole x=\"1\" "
                               "y=\"1\" diameter=\"1\"/></Set></LayerFeature></Step>"),
         "", "inline.xml:\nCannot determine shape for Hole"},
        {"no_steps", document(k_one_layer, ""), "", "inline.xml:\nThere are no steps in the file"},
        // Found by fuzzing: a coordinate beyond 32 bits was saturated to the arc marker word,
        // so the outline's vertex array read as an arc record running past its end (and the
        // arc-direction fix wrote past it). Lines of the document are counted.
        {"coordinate_beyond_range",
         "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"B\"><Ecad><CadHeader "
         "units=\"MILLIMETER\"/>\n"
         "<CadData><LayerDesc>" +
             std::string(k_one_layer) +
             "</LayerDesc><StepList>\n"
             "<Step name=\"s\"><Profile><Polygon><PolyBegin x=\"0\" y=\"0\"/>\n"
             "<PolyStepSegment x=\"10\" y=\"0\"/>\n"
             "<PolyStepSegment x=\"222222222222222222222222220\" y=\"10\"/>\n"
             "<PolyStepSegment x=\"0\" y=\"0\"/></Polygon></Profile></Step>"
             "</StepList></CadData></Ecad></IPC-2581>\n",
         "",
         "inline.xml:\nPolyStepSegment (line 6): x=\"222222222222222222222222220\" is not within "
         "the coordinate range of +/-1000000000 database units"},
        {"location_not_a_number",
         document(k_one_layer, pad_step("s", std::nan(""), 1), k_circle_dictionary), "",
         "inline.xml:\nLocation (line 2): x=\"nan\" is not within the coordinate range of "
         "+/-1000000000 database units"},
        {"line_width_beyond_range",
         document(k_one_layer, "<Step name=\"s\"/>",
                  "<Content><DictionaryLineDesc><EntryLineDesc id=\"L\"><LineDesc "
                  "lineEnd=\"ROUND\" lineWidth=\"-1e300\"/></EntryLineDesc></DictionaryLineDesc>"
                  "</Content>"),
         "",
         "inline.xml:\nLineDesc (line 2): lineWidth=\"-1e300\" is not within the coordinate range "
         "of +/-1000000000 database units"},
    };
}

class Ipc2581Errors : public Ipc2581Import, public ::testing::WithParamInterface<ERROR_CASE> {};

TEST_P(Ipc2581Errors, ClearErrorAndTheJobKeepsWhatItHad) {
    // The job already holds a pad on layer 1; the import goes from layer 2 up.
    EL_PLACE{0, 1, -1}.add_region(KIND_PAD, k_no_dcode_slot);
    // The pad goes into the region just made on layer 1, one layer below the first one the import
    // may use.
    ASSERT_TRUE(add_pad_item(lPOINT(5, 5)));
    // The pad added above must outlive this call: the check after the failed import still counts
    // it on layer 1.
    delete_current_region();
    const ERROR_CASE& c = GetParam();
    // Starting at layer 2 keeps the import's layers apart from the job's own, so whatever the
    // failed import undoes must stop short of layer 1.
    EXPECT_FALSE(import_text(c.xml, c.step, 2));
    ASSERT_EQ(messages.errors.size(), 1u);
    // What the XML parser says depends on where exactly the cut falls, so only the start of the
    // message is compared for this case.
    if (std::string(c.name) == "truncated") {
        EXPECT_EQ(messages.errors[0].rfind("inline.xml:\nXML parsing error: ", 0), 0u)
            << messages.errors[0];
    } else {
        EXPECT_EQ(messages.errors[0], c.message);
    }
    EXPECT_EQ(content_of(1).pads, 1) << "what the job had stays";
    // The path is a global list, and the errors are exceptions that may leave from inside a nested
    // step. An entry left on it would be there when the next import starts.
    EXPECT_TRUE(SR_STACK_ARRAY.empty()) << "no step-and-repeat path is left behind";
}

// The name of the case replaces the running number in the test's name, so a failure says which
// document broke.
INSTANTIATE_TEST_SUITE_P(Table, Ipc2581Errors, ::testing::ValuesIn(error_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ipc2581Import, PlacementsThatAddUpBeyondTheCoordinateRangeAreRefused) {
    // Each coordinate and each placement is in range; together they put a point past 10^9
    // units (a turn of 45 degrees takes 0.9 * 10^9 to 0.64 * 10^9 on both axes, and the
    // placement adds 0.6 * 10^9): the step that places it, turned or not, is in range alone.
    const auto length = [&](double units) {
        char text[64];
        // Turns a length in database units back into the millimetres the document uses. Six
        // decimals are kept, since the expected messages quote exact points such as 900000000
        // after the reader has converted the text again.
        std::snprintf(text, sizeof text, "%.6f", units / mm);
        return std::string(text);
    };
    // Places a single copy at x = 0.6 * 10^9 units. That is in range alone, while two such
    // placements nested make 1.2 * 10^9.
    const auto placing = [&](const char* name, const char* ref, const char* angle) {
        return std::string("<Step name=\"") + name + "\"><StepRepeat stepRef=\"" + ref + "\" x=\"" +
               length(0.6e9) + "\" y=\"0\" dx=\"0\" dy=\"0\" nx=\"1\" ny=\"1\" angle=\"" + angle +
               "\"/></Step>";
    };
    // A row with a pitch of 0.3 * 10^9 units and no shift of its own, so only the number of copies
    // decides how far it reaches.
    const auto array = [&](const char* name, const char* ref, int copies) {
        return std::string("<Step name=\"") + name + "\"><StepRepeat stepRef=\"" + ref +
               "\" x=\"0\" y=\"0\" dx=\"" + length(0.3e9) + "\" dy=\"0\" nx=\"" +
               std::to_string(copies) + "\" ny=\"1\" angle=\"0\"/></Step>";
    };
    // A long thin outline whose second corner is the point (900000000, 0), the same point the
    // turned pad uses. Both cases can then share one message.
    const std::string profile =
        "<Step name=\"board\"><Profile><Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"" +
        length(0.9e9) + "\" y=\"0\"/><PolyStepSegment x=\"" + length(0.9e9) + "\" y=\"" +
        length(1e6) + "\"/><PolyStepSegment x=\"0\" y=\"0\"/></Polygon></Profile></Step>";
    // The numbers follow from 900000000 * cos 45 = 636396103 on both axes; adding 600000000 to x
    // gives 1236396103, which is past the limit, while y stays within it.
    const auto turned = [](const char* element) {
        return "inline.xml:\n" + std::string(element) +
               " (line 2): the point (900000000, 0) is placed at (1236396103, 636396103), which "
               "is not within the coordinate range of +/-1000000000 database units";
    };
    // Counts pads and traces over the whole layer range, because the cases draw either a pad or a
    // profile outline. It serves both ways: above 0 after the import in range and exactly 0 after
    // the refusal.
    const auto elements = [] {
        int n = 0;
        for (int l = 1; l <= 255; ++l)
            n += content_of(l).pads + content_of(l).traces;
        return n;
    };
    struct PLACEMENT_CASE {
        const char* name;
        std::string steps;
        const char* in_range; // a step that places the same within the range
        std::string message;  // the start of the refusal of step "top"
    };
    // The array case starts at 0.5 * 10^9. Two copies reach 0.8 * 10^9 and pass, three reach 1.1 *
    // 10^9 and are refused, so the range has to be checked for the last copy too and not just for
    // the first.
    const PLACEMENT_CASE cases[] = {
        {"stacked placements",
         pad_step("board", 0, 0) + placing("mid", "board", "0") + placing("top", "mid", "0"), "mid",
         "inline.xml:\nStepRepeat (line 2): step \"board\" placed at (1200000000, 0) is not "
         "within the coordinate range"},
        {"turned pad", pad_step("board", 0.9e9 / mm, 0) + placing("top", "board", "45"), "board",
         turned("Pad")},
        {"turned profile", profile + placing("top", "board", "45"), "board", turned("Profile")},
        // The array's first copy is in range, its third at 1.1 * 10^9.
        {"last copy of an array",
         pad_step("board", 0.5e9 / mm, 0) + array("mid", "board", 2) + array("top", "board", 3),
         "mid",
         "inline.xml:\nPad (line 2): the point (500000000, 0) is placed at (1100000000, 0) by a "
         "copy of a step and repeat, which is not within the coordinate range"},
    };
    // Each document is imported twice: first a step that stays in range, which proves that the
    // document itself is sound, then "top", which differs only in the placement added. A refusal
    // can then have no other cause.
    for (const PLACEMENT_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        reset_database();
        messages = RecordingMessages();
        const std::string xml = document(k_one_layer, c.steps, k_circle_dictionary);
        ASSERT_TRUE(import_text(xml, c.in_range)) << messages.errors.front();
        EXPECT_GT(elements(), 0);

        // Emptied again, since the elements of the import that passed would otherwise be counted
        // against the one refused.
        reset_database();
        messages = RecordingMessages();
        EXPECT_FALSE(import_text(xml, "top"));
        ASSERT_EQ(messages.errors.size(), 1u);
        // Only the start is compared, because some of the expected texts stop before the limits
        // are named.
        EXPECT_EQ(messages.errors[0].rfind(c.message, 0), 0u) << messages.errors[0];
        EXPECT_EQ(elements(), 0) << "nothing of the refused import stays";
    }
}

TEST_F(Ipc2581Import, TextMeasuringNothingTakesItsBoxHeight) {
    // A text of blanks draws no stroke: its measured height is 0, so the box height stands.
    pugi::xml_document doc;
    // By default pugixml turns a tab inside an attribute into a space. The flag is taken away here
    // so that the tab reaches the reader, which is to make it a line break.
    ASSERT_TRUE(doc.load_string("<Features><Text textString=\"   \" lowerLeftX=\"0\" "
                                "lowerLeftY=\"0\" upperRightX=\"5\" upperRightY=\"2000\"/>"
                                "<Text textString=\"'A\tB'\" lowerLeftX=\"0\" lowerLeftY=\"0\" "
                                "upperRightX=\"5\" upperRightY=\"100\"/></Features>",
                                pugi::parse_default & ~pugi::parse_wconv_attribute));
    // The reader is used without reading a document first, so no units are set and the box numbers
    // count as database units: the box from 0 to 2000 gives a height of 2000.
    IPC2581_READER reader;
    std::unique_ptr<FEATURE_GROUP> group = reader.read_feature_items(doc.child("Features"));
    ASSERT_EQ(group->texts.size(), 2u);
    EXPECT_EQ(group->texts[0].height, 2000);
    EXPECT_EQ(group->texts[1].text.str(), "A\nB") << "apostrophes off, a tab starts a line";
    EXPECT_GT(group->texts[1].height, 0);
    // The position belongs to the first line and the box starts at y = 0. With the last line
    // standing at the bottom, the first of two lines stands exactly one height above it.
    EXPECT_EQ(group->texts[1].position.y, group->texts[1].height)
        << "two lines: the first stands one height up";
}

TEST_F(Ipc2581Import, TurnedPanelSurvivesSavingAndReopening) {
    ASSERT_TRUE(import_file("panel.xml", "turned"));
    const int top = layer_named("TOP");
    // The clearing further down frees what its pointers lead to. From then on only the counts and
    // the number of blocks in it are used.
    const CONTENT before = content_of(top);
    const int components = content_of(layer_named("Top Components")).components;
    const size_t packages = KRV::g_packages.size();
    // With no component at all, the comparison after reopening would hold as 0 equal to 0 and
    // prove nothing.
    ASSERT_GT(components, 0);
    TestFolder folder;
    const std::string job = folder.file("panel.bin");
    // Nets and step-and-repeat blocks are saved because the flags ask for them, and the checks on
    // both at the end of the test need the two flags.
    ASSERT_TRUE(save_job_file(job.c_str(), 14, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                              LAYER_CHOOSER_BASE::all_layers(), 1));
    // Database and packages are both emptied before reopening, so whatever is found afterwards
    // must have come from the file.
    clear_database(true, false);
    KRV::g_packages.clear();
    ASSERT_TRUE(open_job_file(job.c_str(), false));
    const CONTENT after = content_of(top);
    EXPECT_EQ(after.pads, before.pads);
    EXPECT_EQ(after.traces, before.traces);
    EXPECT_EQ(after.texts, before.texts);
    ASSERT_EQ(after.blocks.size(), before.blocks.size());
    EXPECT_EQ(after.blocks[0]->ny, 4);
    EXPECT_EQ(content_of(layer_named("Top Components")).components, components);
    EXPECT_EQ(KRV::g_packages.size(), packages);
    for (const TRACE_ITEM* t : after.trace_items)
        EXPECT_EQ(net_of(t->net), named_net("GND")) << "nets kept";
}

TEST_F(Ipc2581Import, EveryTruncationEndsCleanly) {
    // The file cut anywhere: a parse error (or, cut in the trailing text, a whole import); the
    // step-and-repeat path is never left behind.
    const std::string whole = read_all(fixture("panel.xml"));
    int errors = 0;
    // Steps of 37 bytes sample the file instead of trying each length, and the first pass gives
    // the reader an empty buffer. The uncut file is not among them, as cut stays below its size.
    for (size_t cut = 0; cut < whole.size(); cut += 37) {
        // Each pass starts from an empty job, because a cut near the end may import in full and
        // would leave its layers, nets and packages to the next pass.
        reset_database();
        NetlistJobEnv::reset_netlist_state();
        KRV::g_packages.clear();
        messages = RecordingMessages();
        // Asks for the turned panel because it places another step, so cuts that still parse also
        // run through the step-and-repeat path checked below.
        if (!import_text(whole.substr(0, cut), "turned"))
            ++errors;
        ASSERT_TRUE(SR_STACK_ARRAY.empty()) << cut;
    }
    // Guards the loop itself: if the fixture were missing or cut files were accepted, no pass
    // would fail and the test would otherwise say nothing.
    EXPECT_GT(errors, 0);
}

TEST_F(Ipc2581Import, ThroughTheDispatcherWithItsOwnLayers) {
    // The program's messages: a file with one step needs no choice.
    const std::string path = testing::TempDir() + "/ipc2581_one_step.xml";
    {
        // The stream lives in a block of its own so that it is closed, and its bytes written out,
        // before the importer opens the file.
        std::ofstream out(path, std::ios::binary);
        out << document(k_one_layer, pad_step("only", 1, 1), k_circle_dictionary);
    }
    EXPECT_TRUE(import_ipc2581(path.c_str(), 1));
    EXPECT_EQ(content_of(1).pads, 1);
    // Reached even if a check above failed, since EXPECT lets the test go on, so the temporary
    // file does not stay behind.
    std::remove(path.c_str());
}

} // namespace

namespace {

// The user primitives a KiCad 9 export writes: standard primitives inside them, hollow shapes
// drawn as their outlines with their line description, pads of two user shapes of one size at
// different places, a slot cavity and a mirrored component.
const char* const k_kicad_like_content =
    "<Content><DictionaryUser units=\"MILLIMETER\">"
    "<EntryUser id=\"URECT\"><UserSpecial><RectRound upperRight=\"false\" upperLeft=\"false\" "
    "lowerRight=\"false\" lowerLeft=\"false\" width=\"2\" height=\"1\" radius=\"0.1\"/>"
    "</UserSpecial></EntryUser>"
    "<EntryUser id=\"UROUND\"><UserSpecial><RectRound upperRight=\"true\" upperLeft=\"false\" "
    "lowerRight=\"false\" lowerLeft=\"false\" width=\"2\" height=\"2\" radius=\"0.5\"/>"
    "</UserSpecial></EntryUser>"
    "<EntryUser id=\"URING\"><UserSpecial><Circle diameter=\"2\"><LineDesc lineWidth=\"0.2\" "
    "lineEnd=\"ROUND\"/><FillDesc fillProperty=\"HOLLOW\"/></Circle></UserSpecial></EntryUser>"
    "<EntryUser id=\"UBELOW\"><UserSpecial><Contour><Polygon><PolyBegin x=\"-1\" y=\"-2\"/>"
    "<PolyStepSegment x=\"1\" y=\"-2\"/><PolyStepSegment x=\"1\" y=\"-1\"/><PolyStepSegment "
    "x=\"-1\" y=\"-1\"/><PolyStepSegment x=\"-1\" y=\"-2\"/></Polygon></Contour>"
    "<Contour><Polygon><PolyBegin x=\"-1\" y=\"-2\"/><PolyStepSegment x=\"1\" y=\"-2\"/>"
    "<PolyStepSegment x=\"1\" y=\"-1\"/><PolyStepSegment x=\"-1\" y=\"-1\"/><PolyStepSegment "
    "x=\"-1\" y=\"-2\"/><FillDesc fillProperty=\"HOLLOW\"/></Polygon></Contour>"
    "</UserSpecial></EntryUser>"
    "<EntryUser id=\"UABOVE\"><UserSpecial><Contour><Polygon><PolyBegin x=\"-1\" y=\"1\"/>"
    "<PolyStepSegment x=\"1\" y=\"1\"/><PolyStepSegment x=\"1\" y=\"2\"/><PolyStepSegment "
    "x=\"-1\" y=\"2\"/><PolyStepSegment x=\"-1\" y=\"1\"/></Polygon></Contour></UserSpecial>"
    "</EntryUser>"
    "</DictionaryUser></Content>";

} // namespace

TEST_F(Ipc2581Import, KiCadUserPrimitivesSlotsAndMirroredComponents) {
    const std::string layers = "<Layer name=\"TOP\" layerFunction=\"CONDUCTOR\" side=\"TOP\"/>"
                               "<Layer name=\"BOT\" layerFunction=\"CONDUCTOR\" side=\"BOTTOM\"/>"
                               "<Layer name=\"SILK\" layerFunction=\"SILKSCREEN\" side=\"TOP\"/>"
                               "<Layer name=\"SLOTS\" layerFunction=\"ROUT\" side=\"ALL\"/>";
    // All four pads name a user primitive and lie 5 mm apart in x, which lets the checks below
    // tell them apart by position.
    const auto pad = [](double x, const char* id) {
        std::ostringstream s;
        s << "<Pad><Location x=\"" << x << "\" y=\"0\"/><UserPrimitiveRef id=\"" << id
          << "\"/></Pad>";
        return s.str();
    };
    // The slot's outline runs along y = 0 and y = 1.5 between x = 30.75 and 33.25 and closes with
    // half circles around (33.25, 0.75) and (30.75, 0.75). A round tool 1.5 wide moved between
    // those two centres cuts the same shape.
    const std::string step =
        "<Step name=\"s\">"
        "<LayerFeature layerRef=\"SILK\"><Set><Features><Location x=\"10\" y=\"10\"/>"
        "<UserPrimitiveRef id=\"URING\"/></Features><Features><Location x=\"20\" y=\"10\"/>"
        "<UserSpecial><Oval width=\"3\" height=\"1\"/></UserSpecial></Features></Set>"
        "</LayerFeature>"
        "<LayerFeature layerRef=\"TOP\"><Set net=\"N1\">" +
        pad(0, "URECT") + pad(5, "UROUND") + pad(10, "UBELOW") + pad(15, "UABOVE") +
        "</Set></LayerFeature>"
        "<LayerFeature layerRef=\"SLOTS\"><Set><SlotCavity name=\"S1\" platingStatus=\"NONPLATED\">"
        "<Location x=\"0\" y=\"0\"/><Outline><Polygon><PolyBegin x=\"30.75\" y=\"0\"/>"
        "<PolyStepSegment x=\"33.25\" y=\"0\"/><PolyStepCurve x=\"33.25\" y=\"1.5\" "
        "centerX=\"33.25\" "
        "centerY=\"0.75\" clockwise=\"false\"/><PolyStepSegment x=\"30.75\" y=\"1.5\"/>"
        "<PolyStepCurve x=\"30.75\" y=\"0\" centerX=\"30.75\" centerY=\"0.75\" "
        "clockwise=\"false\"/>"
        "</Polygon></Outline></SlotCavity></Set></LayerFeature>"
        "<Package name=\"P\"><Pin number=\"1\"><Location x=\"0\" y=\"0\"/></Pin></Package>"
        "<Component refDes=\"U1\" packageRef=\"P\" layerRef=\"BOT\"><Xform rotation=\"315\" "
        "mirror=\"true\"/><Location x=\"1\" y=\"2\"/></Component>"
        "<Component refDes=\"U2\" packageRef=\"P\" layerRef=\"TOP\"><Xform rotation=\"270\"/>"
        "<Location x=\"3\" y=\"4\"/></Component>"
        "</Step>";
    ASSERT_TRUE(import_text(document(layers, step, k_kicad_like_content)))
        << messages.errors.front();

    // The hollow circle is its outline (arcs of the 0.2 mm line), the oval an area.
    const CONTENT silk = content_of(layer_named("SILK"));
    // Only the presence of arcs is checked, because how many pieces the ring is drawn in does not
    // matter. The filled oval is the one polygon.
    EXPECT_GT(silk.arcs, 0);
    EXPECT_EQ(silk.polygons, 1);

    // Four pads of four shapes: the plain rectangle (no corner rounded), the one-corner shape,
    // and the two rectangles of one size on either side of their pads' centres.
    std::vector<std::pair<lPOINT, const APERTURE*>> pads;
    for (SUBLAYER* sl = ELEMENT_TABLES[0].layers[layer_named("TOP")].head; sl; sl = sl->next)
        for (REGION* r = sl->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    pads.push_back(
                        {static_cast<PAD_ITEM*>(i)->pos, &g_dcode_table.entries[r->slot].aperture});
    ASSERT_EQ(pads.size(), 4u);
    // Sorted by x, the pads stand in the order they were written (URECT, UROUND, UBELOW, UABOVE),
    // whichever regions they were put in. The indices 0 to 3 below depend on it.
    std::sort(pads.begin(), pads.end(),
              [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    for (const auto& p : pads)
        EXPECT_EQ(p.second->shape, k_shape_custom);
    lPOLYGROUP_CHAIN plain, round;
    group_chain_from_aperture(plain, *pads[0].second, true);
    group_chain_from_aperture(round, *pads[1].second, true);
    // An outline that could not be built gives an empty chain, and head must not be followed then.
    ASSERT_FALSE(plain.is_empty());
    ASSERT_FALSE(round.is_empty());
    // The sign of an area follows the direction of the outline, hence fabs. The slack of 0.1
    // percent is narrow enough to notice rounding: four corners of radius 0.1 would take 0.0086
    // off 2 square millimetres, about 0.4 percent. The first factor is a double, so the product is
    // not formed in 32 bits.
    EXPECT_NEAR(std::fabs(plain.head->area()), double(at(2)) * at(1), double(at(2)) * at(1) * 1e-3)
        << "no corner rounded: the whole rectangle";
    // Rounding one corner of radius r removes (4 - pi) * r * r / 4. For r = 0.5 that is about
    // 0.054 square millimetres, which leaves 3.946 of 4.
    const double square = double(at(2)) * at(2),
                 cut = (4 - 3.14159265358979) * at(0.5) * at(0.5) / 4;
    // The slack is a share of the piece cut off, not of the whole area, so rounding no corner or
    // two corners fails. It still leaves room for a rounded corner that is not an exact arc.
    EXPECT_NEAR(std::fabs(round.head->area()), square - cut, cut * 0.05) << "one corner rounded";
    // Compares addresses in the D code table. Both shapes measure 2 by 1, so a lookup that went by
    // size alone would give one entry for the two.
    EXPECT_NE(pads[2].second, pads[3].second) << "two user shapes of one size stay apart";
    lPOLYGROUP_CHAIN below, above;
    group_chain_from_aperture(below, *pads[2].second, true);
    group_chain_from_aperture(above, *pads[3].second, true);
    ASSERT_FALSE(below.is_empty());
    ASSERT_FALSE(above.is_empty());
    // UBELOW spans y from -2 to -1 and UABOVE from 1 to 2 around the pad's own place. A shape
    // moved to its middle would straddle 0 and fail one of these two checks.
    EXPECT_LT(below.get_bbox().ymax, 0) << "the shape below its centre";
    EXPECT_GT(above.get_bbox().ymin, 0) << "the shape above its centre";

    // The slot: a draw of a 1.5 mm non-plated tool from end centre to end centre.
    const CONTENT slots = content_of(layer_named("SLOTS"));
    ASSERT_EQ(slots.traces, 1);
    const END_PTS& s = slots.trace_items[0]->seg;
    // Which end of the slot becomes p1 is left open, so the lower and the higher x are compared
    // instead. The slack of 0.001 mm allows for centres worked out from the outline.
    EXPECT_NEAR(std::min(s.p1.x, s.p2.x), at(30.75), at(0.001));
    EXPECT_NEAR(std::max(s.p1.x, s.p2.x), at(33.25), at(0.001));
    EXPECT_NEAR(s.p1.y, at(0.75), at(0.001));
    EXPECT_EQ(LAYER_DESCRIPTORS[layer_named("SLOTS")].type, k_lt_rou);

    // The mirrored component turns the other way: as placed by us, turned then mirrored.
    std::map<std::string, const KRV::ComponentInfo*> components;
    // Components are looked up by designator over all layers, so the check does not depend on
    // which layer each side's components went to.
    for (int l = 1; l <= 255; ++l)
        for (const COMP_ITEM* c : content_of(l).component_items)
            components[c->component->refDesignator.str()] = c->component.get();
    ASSERT_EQ(components.size(), 2u);
    // Under the mirror the written 315 degrees count the other way: 360 - 315 = 45. U2 has no
    // mirror and keeps its 270.
    EXPECT_NEAR(components["U1"]->ccwDegrees, 45, 1e-9);
    EXPECT_TRUE(components["U1"]->mirrorX);
    EXPECT_NEAR(components["U2"]->ccwDegrees, 270, 1e-9);
}
