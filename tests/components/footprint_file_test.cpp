// Footprints from KiCad s-expression module files: edge cases on small files of both the older
// "(module" and the current "(footprint" layout, and footprints of the Debian kicad-footprints
// package (a fixture of four SMD libraries, whole or in part) checked pad by pad against an independent s-expression parse in this
// test; the store of those footprints round-trips through the package file and the package
// text byte for byte, and protoc decodes our package file.
#include "components/FootprintFile.h"
#include "components/PackageStore.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

// Reads a footprint from text held in memory. Exceptions from the reader pass through, so a faulty
// text fails the test that did not expect it.
std::unique_ptr<KRV::Package> read(const std::string& text) {
    std::istringstream in(text);
    return KRV::read_kicad_module(in);
}

// Gives the message of the exception, or an empty text when the footprint was accepted, so that an
// accepted bad file shows up as a mismatch.
std::string error_of(const std::string& text) {
    try {
        read(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// The converted polygon belongs to the caller and is released on return. An outline that does not
// convert gives a default rectangle, which then fails the size checks instead of crashing.
lRECT pin_box(const KRV::Package& p, size_t i) {
    std::unique_ptr<lPOLY> poly(p.pins[i].outline.to_lpoly(p.units_scale()));
    return poly ? poly->box : lRECT();
}

TEST(FootprintFileTest, CourtyardPadsTagsAndPitch) {
    // The courtyard's four segments in scrambled order and direction; a pad at 90 degrees
    // swaps its sizes, one at 45 keeps them; a paste-only pad is no pin.
    const std::string old_layout =
        "(module SOIC-8_P1.27mm (layer F.Cu) (tedit 0)\n"
        "  (tags \"soic 8\")\n"
        "  (fp_line (start 2 -1) (end 2 1) (layer F.CrtYd) (width 0.05))\n"
        "  (fp_line (start -2 -1) (end 2 -1) (layer F.CrtYd) (width 0.05))\n"
        "  (fp_line (start -2 1) (end -2 -1) (layer F.CrtYd) (width 0.05))\n"
        "  (fp_line (start -2 1) (end 2 1) (layer F.CrtYd) (width 0.05))\n"
        "  (fp_line (start -5 -5) (end 5 5) (layer F.SilkS) (width 0.12))\n"
        "  (pad 2 smd rect (at 1 2 90) (size 1.5 0.6) (layers F.Cu F.Paste F.Mask))\n"
        "  (pad 1 smd oval (at -1 0 45) (size 1.5 0.6) (layers F.Cu F.Paste F.Mask))\n"
        "  (pad \"\" smd rect (at 0 0) (size 0.2 0.2) (layers F.Paste))\n"
        ")\n";
    const auto p = read(old_layout);
    EXPECT_EQ(p->name, "SOIC-8_P1.27mm");
    // The pitch comes from the "P1.27mm" in the name, as the file has no other field for it.
    EXPECT_DOUBLE_EQ(p->pitch, 1.27);
    // The tags take the place of the part number, which this layout does not have.
    EXPECT_EQ(p->manufacturerPartNumber, "soic 8");
    EXPECT_EQ(p->units, 3);
    ASSERT_EQ(p->pins.size(), 2u);
    EXPECT_EQ(p->pins[0].name, "1"); // numeric order
    // Coordinates in the file are millimetres, unit code 3 in the package; k turns them into
    // database units.
    const double k = db_units_per(3);
    const lRECT pin2 = pin_box(*p, 1);
    // Pad 2 is 1.5 by 0.6 and turned by 90 degrees, so it is 0.6 wide and 1.5 high. The tolerance
    // of one unit covers the rounding of its two edges.
    EXPECT_NEAR(pin2.xmax - pin2.xmin, 0.6 * k, 1);
    EXPECT_NEAR(pin2.ymax - pin2.ymin, 1.5 * k, 1);
    EXPECT_NEAR((pin2.xmin + pin2.xmax) / 2.0, 1 * k, 1);
    const lRECT pin1 = pin_box(*p, 0);
    // At 45 degrees the box is still 1.5 wide, not the wider box of a slanted pad.
    EXPECT_NEAR(pin1.xmax - pin1.xmin, 1.5 * k, 1);
    ASSERT_EQ(p->outlines.size(), 1u);
    std::unique_ptr<lPOLY> courtyard(p->outlines[0].to_lpoly(k));
    ASSERT_NE(courtyard, nullptr);
    // The four segments join to a single closed rectangle. The silkscreen line from -5 to 5 is on
    // another layer and must not widen it.
    EXPECT_EQ(courtyard->box, lRECT(round_to_int(-2 * k), round_to_int(-1 * k),
                                    round_to_int(2 * k), round_to_int(1 * k)));
    // Pad 1 reaches only to -1 - 0.75 = -1.75, so the courtyard decides the left side.
    EXPECT_DOUBLE_EQ(p->xmin, -2);
    // The package box covers courtyard and pads together: the pad centre 2 plus half its turned
    // height, 0.75, is 2.75.
    EXPECT_DOUBLE_EQ(p->ymax, 2.75); // pad 2 reaches beyond the courtyard
}

TEST(FootprintFileTest, CurrentLayoutAcrossLinesAndQuotedNames) {
    const std::string current = "(footprint \"R_0402\" (version 20221018) (generator pcbnew)\n"
                                "  (layer \"F.Cu\")\n"
                                "  (fp_line (start -0.93 0.47) (end -0.93 -0.47)\n"
                                "    (stroke (width 0.05) (type solid)) (layer \"F.CrtYd\"))\n"
                                "  (fp_line (start 0.93 -0.47) (end 0.93 0.47)\n"
                                "    (stroke (width 0.05) (type solid)) (layer \"F.CrtYd\"))\n"
                                "  (fp_line (start -0.93 -0.47) (end 0.93 -0.47)\n"
                                "    (stroke (width 0.05) (type solid)) (layer \"F.CrtYd\"))\n"
                                "  (fp_line (start 0.93 0.47) (end -0.93 0.47)\n"
                                "    (stroke (width 0.05) (type solid)) (layer \"F.CrtYd\"))\n"
                                "  (pad \"1\" smd roundrect (at -0.51 0) (size 0.54 0.64)\n"
                                "    (layers \"F.Cu\" \"F.Paste\" \"F.Mask\") (roundrect_rratio 0.25))\n"
                                "  (pad \"2\" smd roundrect (at 0.51 0) (size 0.54 0.64)\n"
                                "    (layers \"F.Cu\" \"F.Paste\" \"F.Mask\") (roundrect_rratio 0.25))\n"
                                ")\n";
    // Here a form runs over several lines, and the layer comes after a nested stroke form, so
    // neither line ends nor a fixed position can be relied on to find it.
    const auto p = read(current);
    EXPECT_EQ(p->name, "R_0402");
    // A name without a pitch part gives 0.
    EXPECT_EQ(p->pitch, 0);
    ASSERT_EQ(p->pins.size(), 2u);
    // The pads end at -0.51 - 0.27 = -0.78, inside the courtyard, which therefore sets the box.
    EXPECT_DOUBLE_EQ(p->xmin, -0.93);
    EXPECT_DOUBLE_EQ(p->ymax, 0.47);
}

TEST(FootprintFileTest, FallbacksAndErrors) {
    // No courtyard: the rectangle around the pads.
    const auto pads_only = read("(module P (layer F.Cu)\n"
                                "  (pad 1 smd rect (at 0 0) (size 1 2) (layers F.Cu))\n"
                                "  (pad 2 smd circle (at 3 0) (size 1 1) (layers F.Cu))\n)\n");
    // Half of each pad's width is added at the outer ends: 0 - 0.5 on the left and 3 + 0.5 on the
    // right.
    EXPECT_DOUBLE_EQ(pads_only->xmin, -0.5);
    EXPECT_DOUBLE_EQ(pads_only->xmax, 3.5);
    ASSERT_EQ(pads_only->outlines.size(), 1u);
    // Courtyard points at the origin coincide (no division by zero); a courtyard that collapses
    // falls back to the pads.
    const auto origin = read("(module O (layer F.Cu)\n"
                             "  (fp_line (start 1 0) (end 0 0) (layer F.CrtYd))\n"
                             "  (fp_line (start 0 0) (end 0 1) (layer F.CrtYd))\n"
                             "  (fp_line (start 1 0) (end 1 1) (layer F.CrtYd))\n"
                             "  (fp_line (start 0 1) (end 1 1) (layer F.CrtYd))\n"
                             "  (pad 1 thru_hole circle (at 0.5 0.5) (size 0.3 0.3) (layers *.Cu))\n)\n");
    // The first two segments meet at (0, 0), and the result is still the whole unit square.
    EXPECT_DOUBLE_EQ(origin->xmax, 1);
    EXPECT_EQ(origin->pins.size(), 1u);
    // A name other than numbers keeps the file order.
    const auto named = read("(module N (layer F.Cu)\n"
                            "  (pad B1 smd rect (at 1 0) (size 1 1) (layers F.Cu))\n"
                            "  (pad A1 smd rect (at 0 0) (size 1 1) (layers F.Cu))\n)\n");
    // One name that is not a number is enough for no sorting to take place; sorted by text, A1
    // would have come first.
    EXPECT_EQ(named->pins[0].name, "B1");
    // Each text has one thing wrong, and the message has to match exactly. A missing form is
    // reported by its keyword, as in "Expecting at", while a form with too few numbers gives
    // "Expecting coordinates". The message for an unknown shape quotes the whole pad form, without
    // its indentation.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"(kicad_pcb x)\n", "Expecting module"},
        {"(module E (layer F.Cu)\n)\n", "No data found"},
        {"(module E\n  (pad 1 smd custom (at 0 0) (size 1 1) (layers F.Cu))\n)\n",
         "Unknown shape in\n(pad 1 smd custom (at 0 0) (size 1 1) (layers F.Cu))"},
        {"(module E\n  (pad 1 smd rect (size 1 1) (layers F.Cu))\n)\n", "Expecting at"},
        {"(module E\n  (pad 1 smd rect (at 0) (size 1 1) (layers F.Cu))\n)\n",
         "Expecting coordinates"},
        {"(module E\n  (pad 1 smd roundrect (at 0 0) (size 1 1) (layers F.Cu))\n)\n",
         "Expecting roundrect_rratio"},
    };
    for (const auto& b : bad)
        EXPECT_EQ(error_of(b.text), b.error) << b.text;
}

// An independent reader of s-expressions for the library check.
struct SEXP {
    // A node is either an atom or a list. The separate flag is needed because a quoted empty name
    // and an empty list would otherwise look the same.
    std::string atom;
    std::vector<SEXP> list;
    bool is_list = false;
    // Returns the first child list that starts with the given word, or null if there is none. The
    // pointer leads into this tree and is good only as long as the tree is.
    const SEXP* find(const std::string& head) const {
        for (const SEXP& e : list)
            if (e.is_list && !e.list.empty() && e.list[0].atom == head)
                return &e;
        return nullptr;
    }
};

// Parses one atom or list from position i and leaves i just behind it, which lets a list read its
// children by calling this function until its closing bracket.
SEXP parse_sexp(const std::string& s, size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    SEXP out;
    if (s[i] == '(') {
        out.is_list = true;
        ++i;
        for (;;) {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
                ++i;
            // The end of the text closes a list just as a bracket does, so a truncated file ends
            // the recursion instead of looping.
            if (i >= s.size() || s[i] == ')') {
                ++i;
                return out;
            }
            out.list.push_back(parse_sexp(s, i));
        }
    }
    if (s[i] == '"') {
        ++i;
        while (i < s.size() && s[i] != '"') {
            // The backslash is dropped and the character after it is taken as it is, so an escaped
            // quote does not end the atom.
            if (s[i] == '\\')
                ++i;
            out.atom += s[i++];
        }
        ++i;
        return out;
    }
    // A bare atom ends at a blank or a bracket. Quotes are not kept in the other branch, so "1"
    // and 1 give the same atom and both file layouts compare alike.
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '(' &&
           s[i] != ')')
        out.atom += s[i++];
    return out;
}

// Centre and size are in millimetres as in the file, with the size as it appears after the pad's
// turn.
struct PAD {
    std::string name, shape;
    double x, y, w, h;
};

// Collects the pads that should become pins, in file order. Name and shape are found by position:
// after the word "pad" come the name, the type and the shape, which puts them at 1 and 3.
std::vector<PAD> copper_pads(const SEXP& footprint) {
    std::vector<PAD> out;
    for (const SEXP& e : footprint.list) {
        if (!e.is_list || e.list.empty() || e.list[0].atom != "pad")
            continue;
        const SEXP* layers = e.find("layers");
        bool copper = false;
        // Starts at 1 to pass over the word "layers" itself. Searching for ".Cu" accepts both a
        // single side such as F.Cu and the wildcard *.Cu.
        for (size_t i = 1; layers && i < layers->list.size(); ++i)
            copper = copper || layers->list[i].atom.find(".Cu") != std::string::npos;
        if (!copper)
            continue;
        const SEXP* at = e.find("at");
        const SEXP* size = e.find("size");
        PAD pad{e.list[1].atom, e.list[3].atom, std::stod(at->list[1].atom),
                std::stod(at->list[2].atom), std::stod(size->list[1].atom),
                std::stod(size->list[2].atom)};
        // The angle is optional in the form, so its presence is checked before it is read.
        if (at->list.size() > 3 && std::stod(at->list[3].atom) == 90)
            std::swap(pad.w, pad.h);
        out.push_back(pad);
    }
    return out;
}

const char* const k_libraries[] = {"Resistor_SMD", "Capacitor_SMD", "Package_SO", "Package_QFP"};
// Debian's kicad-footprints files, the libraries whole or in part (see the folder's README).
const std::filesystem::path k_footprints =
    std::string(QUILLON_SOURCE_DIR) + "/tests/components/fixtures/kicad_footprints";

TEST(FootprintFileTest, DebianLibrariesMatchAnIndependentParse) {
    // Without the fixture folder nothing below can be checked, so the test stops here.
    ASSERT_TRUE(std::filesystem::is_directory(k_footprints / "Resistor_SMD.pretty"));
    KRV::PackageStore store;
    int imported = 0, refused = 0;
    const double k = db_units_per(3);
    for (const char* library : k_libraries) {
        // Files come in no particular order, so the checks below depend on none.
        for (const auto& entry :
             std::filesystem::directory_iterator(k_footprints / (std::string(library) + ".pretty"))) {
            if (entry.path().extension() != ".kicad_mod")
                continue;
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            size_t at = 0;
            const SEXP footprint = parse_sexp(text, at);
            const std::vector<PAD> pads = copper_pads(footprint);
            // The shapes the footprint reader accepts. A file with a single copper pad of another
            // shape is expected to be refused as a whole.
            const bool known = std::all_of(pads.begin(), pads.end(), [](const PAD& p) {
                return p.shape == "rect" || p.shape == "roundrect" || p.shape == "circle" ||
                       p.shape == "oval";
            });
            std::istringstream stream(text);
            if (!known) {
                try {
                    KRV::read_kicad_module(stream);
                    // This records the failure without leaving the test, so the remaining files
                    // are still checked.
                    ADD_FAILURE() << "accepted a pad of another shape";
                } catch (const std::runtime_error& e) {
                    // rfind with position 0 looks for the text only at the very start. The rest of
                    // the message quotes the pad and differs from file to file.
                    EXPECT_EQ(std::string(e.what()).rfind("Unknown shape in", 0), 0u) << e.what();
                }
                ++refused;
                continue;
            }
            std::unique_ptr<KRV::Package> p = KRV::read_kicad_module(stream);
            EXPECT_EQ(p->name.str(), footprint.list[1].atom);
            // Every pin is a copper pad of its name, centre and size within one unit.
            for (size_t i = 0; i < p->pins.size(); ++i) {
                const lRECT b = pin_box(*p, i);
                bool found = false;
                // Several pads may share a name, so any pad that agrees in name, centre and size
                // will do. Going through double keeps the sums and differences of two coordinates
                // from overflowing int32.
                for (const PAD& pad : pads)
                    found = found ||
                            (pad.name == p->pins[i].name.str() &&
                             std::fabs((b.xmin + double(b.xmax)) / 2 - pad.x * k) <= 1 &&
                             std::fabs((b.ymin + double(b.ymax)) / 2 - pad.y * k) <= 1 &&
                             std::fabs(b.xmax - double(b.xmin) - pad.w * k) <= 1 &&
                             std::fabs(b.ymax - double(b.ymin) - pad.h * k) <= 1);
                EXPECT_TRUE(found) << "pin " << p->pins[i].name.str();
            }
            // The map serves only to count the distinct names.
            std::map<std::string, int> names;
            for (const PAD& pad : pads)
                ++names[pad.name];
            // Numeric means that there are pads and that every name consists of digits and is
            // greater than zero. An empty name or one like "A1" makes the whole footprint
            // non-numeric.
            bool numeric = !pads.empty();
            for (const PAD& pad : pads)
                numeric = numeric && !pad.name.empty() &&
                          pad.name.find_first_not_of("0123456789") == std::string::npos &&
                          std::atol(pad.name.c_str()) > 0;
            // With numeric names, pads of the same name end up as one pin: pads 1, 2, 3 and 3 give
            // three pins. Otherwise each copper pad stays a pin of its own.
            EXPECT_EQ(p->pins.size(), numeric ? names.size() : pads.size());
            store.packages.push_back(std::move(p));
            ++imported;
        }
    }
    // These two bounds guard the loop itself: without them the test would pass if hardly any files
    // were found or if the refusing branch never ran.
    EXPECT_GE(imported, 160);
    EXPECT_GT(refused, 0);

    // The store writes, reads and writes the same bytes, in both forms.
    std::string first, second;
    ASSERT_TRUE(store.write_proto(first));
    KRV::PackageStore back;
    back.read_proto(first.data(), first.size());
    ASSERT_TRUE(back.write_proto(second));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole package files.
    EXPECT_TRUE(first == second);
    std::ostringstream text1, text2;
    // Both writes get the same second argument, so that a difference between the texts can only
    // come from the packages.
    store.write_odb_stream(text1, "stamp");
    std::istringstream in(text1.str());
    KRV::PackageStore from_text;
    from_text.read_odb_stream(in);
    // Checked separately, because two equal texts alone would not tell how many packages were read
    // back.
    EXPECT_EQ(from_text.size(), store.size());
    from_text.write_odb_stream(text2, "stamp");
    EXPECT_TRUE(text1.str() == text2.str());

    // protoc reads our package file with the message definition.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kicadlib_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    store.save_proto_file((dir / "lib.krvpkg").string().c_str());
    // Error output goes to the same file as the decoded text.
    const std::string command = "protoc --proto_path=" + std::string(QUILLON_SOURCE_DIR) +
                                "/camcommon"
                                " --decode=KRVProto.Packages package.proto < " +
                                (dir / "lib.krvpkg").string() + " > " +
                                (dir / "decoded.txt").string() + " 2>&1";
    // This part is left out where protoc cannot be started; the round trips above do not need it.
    if (std::system("protoc --version > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream decoded(dir / "decoded.txt");
        const std::string out((std::istreambuf_iterator<char>(decoded)),
                              std::istreambuf_iterator<char>());
        // One well-known footprint of the resistor library stands for the whole list, found under
        // the field name used in the schema.
        EXPECT_NE(out.find("name: \"R_0402_1005Metric\""), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
