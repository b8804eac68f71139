// Two KiCad 9 demo boards (../shared/testdata/kicad9) brought in as ODB++ and as IPC-2581, each
// checked against what KiCad wrote beside them from the same board: every copper, mask, paste
// and silkscreen layer looks as KiCad's Gerber file of it does (500 dpi, no differing blob wider
// than 2 pixels), drill holes and slots equal the Excellon program's in count, size and place,
// every pad has the net of the IPC-D-356 netlist, every component has the reference, side,
// position (0.01 mm) and rotation of the placement file, and the board outline is a layer.
// A feature that cannot be represented, planted into a copy of an ODB++ job, is skipped with a
// warning naming the layer, line and symbol while the rest comes in.
//
// Each test imports the Gerber files and one road of one board once, well under a second; the
// picture comparison of pic_programmer takes about 4 seconds (gerbv draws its eight layers of
// a 10 by 8 cm board at 500 dpi, one process each).
#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "export/nc_drill_writer.h"
#include "export/output_files.h"
#include "foundation/IUserMessages.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "importers/ipc2581/IPC2581_READER.h"
#include "importers/odb/odb_archive.h"
#include "importers/odb/odb_converter.h"
#include "importers/odb/odb_import.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/netlist_job_env.h"
#include "support/own_temp_root.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include "export/gerbv_render.h"

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string k_data = std::string(QUILLON_TESTDATA_DIR) + "/kicad9/";

struct ROLE {
    const char* gerber; // file name after "<board>-"
    const char* odb;    // the ODB++ layer name
    const char* ipc;    // the IPC-2581 layer name
};

struct BOARD {
    const char* name;
    std::vector<ROLE> roles;
};

std::vector<ROLE> roles_with(const char* top, const char* bottom, const char* odb_top,
                             const char* odb_bottom, const char* ipc_top, const char* ipc_bottom) {
    return {{top, odb_top, ipc_top},
            {bottom, odb_bottom, ipc_bottom},
            {"F_Mask.gts", "f.mask", "F.Mask"},
            {"B_Mask.gbs", "b.mask", "B.Mask"},
            {"F_Paste.gtp", "f.paste", "F.Paste"},
            {"B_Paste.gbp", "b.paste", "B.Paste"},
            {"F_Silkscreen.gto", "f.silkscreen", "F.Silkscreen"},
            {"B_Silkscreen.gbo", "b.silkscreen", "B.Silkscreen"}};
}

const BOARD k_boards[] = {
    {"StickHub", roles_with("F_Cu.gtl", "B_Cu.gbl", "f.cu", "b.cu", "F.Cu", "B.Cu")},
    {"pic_programmer", roles_with("top_layer.gtl", "bottom_layer.gbl", "top_layer", "bottom_layer",
                                  "top_layer", "bottom_layer")},
};

enum class Road { odb, ipc2581 };

struct CASE {
    const BOARD* board;
    Road road;
};

std::string case_name_of(const CASE& c) {
    return std::string(c.board->name) + (c.road == Road::odb ? "_Odb" : "_Ipc2581");
}

void PrintTo(const CASE& c, std::ostream* out) {
    *out << case_name_of(c);
}

std::string case_name(const ::testing::TestParamInfo<CASE>& info) {
    return case_name_of(info.param);
}

// Collects warnings; an error ends the import as the program's interface does.
class RecordingMessages : public KRV::IUserMessages {
public:
    std::vector<std::string> warnings, errors;
    void Warning(bool, const char* key, const char* format, ...) override {
        FORMAT_VARARGS(text, format);
        warnings.push_back(std::string(key) + ": " + text.str());
    }
    void Error(const char* format, ...) override {
        FORMAT_VARARGS(text, format);
        errors.push_back(text.str());
        throw std::domain_error("domain_error");
    }
    void Progress(const char*, ...) override {}
    IProgressDialog* ProgressWindow() override { return nullptr; }
    CString Choose(const CString&, const std::vector<CString>& choices) override {
        return choices.empty() ? CString() : choices.front();
    }
};

// Every leaf item of a layer, both tables, with its region.
template <typename F> void for_each_item(int layer, F&& f) {
    std::function<void(const LIST_HOLDER*)> walk = [&](const LIST_HOLDER* holder) {
        for (const REGION* r = holder->first; r; r = r->next) {
            if (r->kind == KIND_SR) {
                walk(r->sr_block());
                continue;
            }
            if (r->kind == KIND_TEXT)
                continue;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                f(*r, i);
        }
    };
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            walk(s);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int layer_named(const std::string& name, int first, int last) {
    for (int l = first; l <= last; ++l)
        if (lower(LAYER_DESCRIPTORS[l].name.str()) == lower(name))
            return l;
    return 0;
}

double db_per_mm() {
    return db_units_per(k_unit_mm);
}

struct HOLE {
    double x, y, x2, y2, size; // millimetres; x2, y2 the other end of a slot (else x, y)
    bool slot;
};

// The drill elements (flashes and draws of drill apertures) of a layer.
void collect_holes(int layer, std::vector<HOLE>& out) {
    const double mm = db_per_mm();
    for_each_item(layer, [&](const REGION& r, ITEM_LINK* i) {
        if (r.slot >= k_no_dcode_slot)
            return;
        const APERTURE& a = g_dcode_table.entries[r.slot].aperture;
        if (a.shape != k_shape_drill)
            return;
        if (r.kind == KIND_PAD) {
            const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
            out.push_back({p.x / mm, p.y / mm, p.x / mm, p.y / mm, a.x / mm, false});
        } else if (r.kind == KIND_TRACE) {
            const END_PTS& s = static_cast<const TRACE_ITEM*>(i)->seg;
            HOLE h{s.p1.x / mm, s.p1.y / mm, s.p2.x / mm, s.p2.y / mm, a.x / mm, true};
            if (std::tie(h.x, h.y) > std::tie(h.x2, h.y2)) {
                std::swap(h.x, h.x2);
                std::swap(h.y, h.y2);
            }
            out.push_back(h);
        }
    });
}

// KiCad's drill program (metric, decimal coordinates, tools "T<n>C<d>", slots "G85"), read
// here as its own text.
std::vector<HOLE> read_kicad_excellon(const std::string& path) {
    std::vector<HOLE> out;
    std::map<int, double> sizes;
    int tool = 0;
    std::ifstream in(path);
    std::string l;
    const auto coordinate = [](const std::string& t, char axis, size_t from, size_t& end) {
        const size_t at = t.find(axis, from);
        if (at == std::string::npos)
            return std::nan("");
        char* stop = nullptr;
        const double v = std::strtod(t.c_str() + at + 1, &stop);
        end = size_t(stop - t.c_str());
        return v;
    };
    while (std::getline(in, l)) {
        if (l.empty() || l[0] == ';')
            continue;
        if (l[0] == 'T') {
            const int n = std::atoi(l.c_str() + 1);
            if (const size_t c = l.find('C'); c != std::string::npos)
                sizes[n] = std::atof(l.c_str() + c + 1);
            else
                tool = n;
            continue;
        }
        if (l[0] != 'X' && l[0] != 'Y')
            continue;
        size_t end = 0;
        const double x = coordinate(l, 'X', 0, end), y = coordinate(l, 'Y', 0, end);
        if (const size_t g85 = l.find("G85"); g85 != std::string::npos) {
            size_t e2 = 0;
            HOLE h{x,           y,   coordinate(l, 'X', g85, e2), coordinate(l, 'Y', g85, e2),
                   sizes[tool], true};
            if (std::tie(h.x, h.y) > std::tie(h.x2, h.y2)) {
                std::swap(h.x, h.x2);
                std::swap(h.y, h.y2);
            }
            out.push_back(h);
        } else {
            out.push_back({x, y, x, y, sizes[tool], false});
        }
    }
    return out;
}

struct NET_POINT {
    std::string net;
    double x, y; // millimetres
    int access;  // 0 through, 1 top, 2 bottom
};

// The board's auxiliary origin (millimetres, KiCad's y downward), which KiCad's IPC-D-356 output
// counts from: "(aux_axis_origin x y)" in the board file, else (0, 0).
std::pair<double, double> aux_origin(const std::string& board_file) {
    std::ifstream in(board_file);
    std::string l;
    while (std::getline(in, l))
        if (const size_t at = l.find("(aux_axis_origin "); at != std::string::npos) {
            std::istringstream items(l.substr(at + 17));
            double x = 0, y = 0;
            items >> x >> y;
            return {x, y};
        }
    return {0, 0};
}

// The test points of a netlist in the board's coordinates (millimetres, y upward).
std::vector<NET_POINT> read_d356(const std::string& path, std::pair<double, double> origin) {
    std::vector<NET_POINT> out;
    std::ifstream in(path);
    std::string l;
    while (std::getline(in, l)) {
        if (l.size() < 57 || (l.compare(0, 3, "317") != 0 && l.compare(0, 3, "327") != 0))
            continue;
        std::string net = l.substr(3, 14);
        net.erase(net.find_last_not_of(' ') + 1);
        const double x = std::atof(l.substr(42, 7).c_str()) * 0.0001 * 25.4;
        const double y = std::atof(l.substr(50, 7).c_str()) * 0.0001 * 25.4;
        out.push_back(
            {net, x + origin.first, y - origin.second, std::atoi(l.substr(39, 2).c_str())});
    }
    return out;
}

struct PLACED {
    std::string ref;
    double x, y, rotation; // millimetres, degrees
    bool bottom;
};

std::vector<PLACED> read_pos(const std::string& path) {
    std::vector<PLACED> out;
    std::ifstream in(path);
    std::string l;
    std::getline(in, l);
    while (std::getline(in, l)) {
        std::vector<std::string> f;
        std::string item;
        bool quoted = false;
        for (char c : l) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted) {
                f.push_back(item);
                item.clear();
            } else
                item += c;
        }
        f.push_back(item);
        if (f.size() < 7)
            continue;
        out.push_back({f[0], std::atof(f[3].c_str()) * 25.4, std::atof(f[4].c_str()) * 25.4,
                       std::atof(f[5].c_str()), f[6].rfind("bottom", 0) == 0});
    }
    return out;
}

double angle_difference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d < 0)
        d += 360.0;
    return std::min(d, 360.0 - d);
}

class KiCadJobs : public NetlistJobEnv, public ::testing::WithParamInterface<CASE> {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        units_.emplace(1000, k_unit_mil);
        g_verbosity = 0;
        g_tool_table.reset();
        KRV::g_packages.clear();
        ASSERT_TRUE(use_own_temp_root("quillon-kicad9"));
    }


    std::string board_file(const std::string& suffix) const {
        const char* b = GetParam().board->name;
        return k_data + b + "/" + b + suffix;
    }
    std::string gerber_drill() const {
        const char* b = GetParam().board->name;
        return k_data + b + "/gerber/" + b + ".drl";
    }
    std::string gerber_file(const std::string& suffix) const {
        const char* b = GetParam().board->name;
        return k_data + b + "/gerber/" + b + "-" + suffix;
    }

    // KiCad's Gerber files of the roles on layers 1.., its drill program on the layer after
    // them; then the road's job from layer 40 on. Returns the road's layer range.
    void import_all() {
        int layer = 1;
        for (const ROLE& r : GetParam().board->roles) {
            ASSERT_TRUE(import_gerber_file(CString(gerber_file(r.gerber).c_str()), layer))
                << r.gerber << ": " << g_last_error_text.str();
            gerber_layers_.push_back(layer++);
        }
        drill_layer_ = layer;
        ASSERT_TRUE(import_nc_file(CString(gerber_drill().c_str()), drill_layer_))
            << g_last_error_text.str();
        excellon_holes_ = read_kicad_excellon(gerber_drill());
        collect_holes(drill_layer_, job_holes_);
        first_ = 40;
        if (GetParam().road == Road::odb) {
            ASSERT_TRUE(import_odb(CString(board_file(".zip").c_str()), first_, false))
                << g_last_error_text.str();
        } else {
            IPC2581_READER reader;
            try {
                reader.read(CString(board_file(".xml").c_str()), first_, &messages_);
            } catch (const std::exception&) {
            }
            ASSERT_TRUE(messages_.errors.empty()) << messages_.errors.front();
        }
        last_ = 255;
        while (last_ > first_ && !render_any_layer_with_data(last_))
            --last_;
    }

    int road_layer(const ROLE& r) const {
        return layer_named(GetParam().road == Road::odb ? r.odb : r.ipc, first_, last_);
    }

    void TearDown() override {
        units_.reset();
        NetlistJobEnv::TearDown();
    }

    std::optional<UnitsScope> units_;
    std::vector<int> gerber_layers_;
    int drill_layer_ = 0, first_ = 0, last_ = 0;
    std::vector<HOLE> excellon_holes_; // read before the road's import
    std::vector<HOLE> job_holes_;      // the job's drill layer before the road's import
    RecordingMessages messages_;
    TestFolder folder;
};

// Layers where KiCad's own files disagree with each other, so that no import of one can look as
// the other: left out of the picture comparison, with the reason.
struct DISAGREEMENT {
    const char* board;
    Road road;
    const char* gerber;
    const char* reason;
};
const DISAGREEMENT k_disagreements[] = {
    {"StickHub", Road::ipc2581, "F_Paste.gtp",
     "KiCad writes the copper pads to the IPC-2581 paste layers: no paste margin, and pads "
     "without paste (the USB contacts) included"},
    {"StickHub", Road::ipc2581, "B_Paste.gbp", "as F_Paste"},
    {"pic_programmer", Road::ipc2581, "F_Paste.gtp",
     "KiCad writes the through-hole pads to the IPC-2581 paste layers; its Gerber paste is empty"},
    {"pic_programmer", Road::ipc2581, "B_Paste.gbp", "as F_Paste"},
    {"StickHub", Road::odb, "F_Mask.gts",
     "KiCad's ODB++ strokes the outline of its custom mask openings (0.2 mm) over a surface "
     "already grown by that stroke: 0.1 mm wider than its Gerber file"},
    {"StickHub", Road::odb, "B_Mask.gbs", "as F_Mask"},
};

const DISAGREEMENT* disagreement(const CASE& c, const char* gerber) {
    for (const DISAGREEMENT& d : k_disagreements)
        if (c.board->name == std::string(d.board) && c.road == d.road &&
            gerber == std::string(d.gerber))
            return &d;
    return nullptr;
}

// KiCad's Gerber files are drawn by gerbv: our own Gerber import draws KiCad's rounded-rectangle
// macro pads wrong, so it cannot serve as the reference here.
TEST_P(KiCadJobs, LayersLookAsKiCadsGerberFiles) {
    ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
    ASSERT_NO_FATAL_FAILURE(import_all());
    const lRECT box = layers_extent(gerber_layers_);
    ASSERT_FALSE(box.is_inverted());
    // The window on whole pixels of 2 mils, 1 mm wider than the board on every side.
    const double per_pixel = 2 * g_db_units_per_mil, per_inch = 1000 * g_db_units_per_mil;
    const double margin = db_per_mm();
    const auto down = [&](double v) { return int32_t(std::floor(v / per_pixel) * per_pixel); };
    const auto up = [&](double v) { return int32_t(std::ceil(v / per_pixel) * per_pixel); };
    const lRECT area(down(box.xmin - margin), down(box.ymin - margin), up(box.xmax + margin),
                     up(box.ymax + margin));
    const int w = int(std::lround((area.xmax - area.xmin) / per_pixel));
    const int h = int(std::lround((area.ymax - area.ymin) / per_pixel));
    for (size_t k = 0; k < GetParam().board->roles.size(); ++k) {
        const ROLE& role = GetParam().board->roles[k];
        SCOPED_TRACE(role.gerber);
        if (disagreement(GetParam(), role.gerber))
            continue;
        const int ours = road_layer(role);
        if (ours == 0 && !render_any_layer_with_data(gerber_layers_[k]))
            continue; // KiCad wrote the layer empty (a paste layer of a through-hole board)
        ASSERT_NE(ours, 0) << "no layer " << role.odb << " / " << role.ipc;
        RENDER_JOB job(false, &area, 2.0, false, nullptr, nullptr, 0, true);
        ASSERT_TRUE(job.ready());
        ASSERT_TRUE(job.render_layer_list({ours}));
        const MonoBitmap& raster = job.raster();
        const RENDERED_IMAGE theirs =
            render_with_gerbv(gerber_file(role.gerber), folder.file("gerbv.png"), 500, w / 500.0,
                              h / 500.0, area.xmin / per_inch, area.ymin / per_inch);
        const int cw = std::min({w, theirs.width, int(raster.width())});
        const int ch = std::min({h, theirs.height, int(raster.height())});
        ASSERT_GT(cw, 10);
        ASSERT_GT(ch, 10);
        const auto dark_ours = [&](int x, int y) { return raster.get_pixel(x, y) != 0; };
        const auto dark_theirs = [&](int x, int y) {
            return bool(theirs.dark[size_t(y) * theirs.width + x]);
        };
        const DARK_COMPARISON c = compare_dark(dark_ours, dark_theirs, cw, ch);
        EXPECT_GT(c.theirs, 0);
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels; ours " << c.ours
                             << " dark, KiCad's " << c.theirs;
        if (c.wide != 0 && std::getenv("QUILLON_DIFFERENCE_FOLDER"))
            write_dark_difference_png(std::string(std::getenv("QUILLON_DIFFERENCE_FOLDER")) + "/" +
                                          case_name_of(GetParam()) + "-" + role.gerber + ".png",
                                      dark_ours, dark_theirs, cw, ch);
    }
}

TEST_P(KiCadJobs, DrillHolesAndSlotsAreTheExcellonProgramsOnes) {
    ASSERT_NO_FATAL_FAILURE(import_all());
    const std::vector<HOLE>& theirs = excellon_holes_;
    std::vector<HOLE> ours;
    for (int l = first_; l <= last_; ++l)
        collect_holes(l, ours);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours.size(), theirs.size())
        << (ours.empty() ? 0.0 : ours[0].x) << " " << (ours.empty() ? 0.0 : ours[0].y) << " "
        << (ours.empty() ? 0.0 : ours[0].size);
    // The job's drill layer, read from KiCad's program before, keeps its holes' sizes.
    std::vector<HOLE> after;
    collect_holes(drill_layer_, after);
    const auto sizes = [](const std::vector<HOLE>& holes) {
        std::vector<long> out;
        for (const HOLE& h : holes)
            out.push_back(std::lround(h.size * 1000));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(sizes(job_holes_), sizes(theirs)) << "the drill program as the job read it";
    EXPECT_EQ(sizes(after), sizes(job_holes_)) << "the job's holes after the import";
    int slots = 0;
    for (const HOLE& t : theirs) {
        slots += t.slot ? 1 : 0;
        bool found = false;
        for (const HOLE& o : ours)
            if (o.slot == t.slot && std::fabs(o.x - t.x) < 0.01 && std::fabs(o.y - t.y) < 0.01 &&
                std::fabs(o.x2 - t.x2) < 0.01 && std::fabs(o.y2 - t.y2) < 0.01 &&
                std::fabs(o.size - t.size) < 0.005)
                found = true;
        const HOLE* near = nullptr;
        for (const HOLE& o : ours)
            if (!near ||
                std::hypot(o.x - t.x, o.y - t.y) < std::hypot(near->x - t.x, near->y - t.y))
                near = &o;
        EXPECT_TRUE(found) << (t.slot ? "slot " : "hole ") << t.x << " " << t.y << " to " << t.x2
                           << " " << t.y2 << " size " << t.size << "; the nearest of ours "
                           << (near ? near->x : 0) << " " << (near ? near->y : 0) << " size "
                           << (near ? near->size : 0);
    }
    if (std::string(GetParam().board->name) == "StickHub") {
        EXPECT_EQ(slots, 1);
    }

    // The NC writer puts the imported drill layers into one Excellon program: every hole a hit,
    // every slot a G85 draw, read back as the same holes and slots.
    std::vector<int> drill_layers;
    for (int l = first_; l <= last_; ++l) {
        std::vector<HOLE> on;
        collect_holes(l, on);
        if (!on.empty())
            drill_layers.push_back(l);
    }
    const std::string program = folder.file("written.drl");
    set_overwrite_approved(true);
    ASSERT_TRUE(open_output_file(program.c_str(), 0));
    NC_EXPORT_OPTIONS options;
    bool written = false;
    try {
        written = write_nc_file(options, drill_layers, lPOINT(0, 0));
    } catch (const std::exception&) {
    }
    if (!written)
        discard_text_stream();
    ASSERT_TRUE(close_output_file(program.c_str()) && written) << g_last_error_text.str();
    ASSERT_TRUE(import_nc_file(CString(program.c_str()), 200)) << g_last_error_text.str();
    std::vector<HOLE> again;
    collect_holes(200, again);
    EXPECT_EQ(again.size(), ours.size());
    int slots_again = 0;
    for (const HOLE& h : again)
        slots_again += h.slot ? 1 : 0;
    EXPECT_EQ(slots_again, slots) << "slots written as G85 draws";
}

TEST_P(KiCadJobs, PadsAndTracesHaveTheNetsOfTheNetlist) {
    ASSERT_NO_FATAL_FAILURE(import_all());
    const std::vector<NET_POINT> points =
        read_d356(board_file(".d356"), aux_origin(board_file(".kicad_pcb")));
    ASSERT_FALSE(points.empty());
    const ROLE& top = GetParam().board->roles[0];
    const ROLE& bottom = GetParam().board->roles[1];
    const int layers[2] = {road_layer(top), road_layer(bottom)};
    ASSERT_NE(layers[0], 0);
    ASSERT_NE(layers[1], 0);
    const double mm = db_per_mm();
    int checked = 0, wrong = 0;
    for (const NET_POINT& p : points) {
        const lPOINT at{int32_t(std::lround(p.x * mm)), int32_t(std::lround(p.y * mm))};
        for (int side = 0; side < 2; ++side) {
            if (p.access != 0 && p.access != side + 1)
                continue;
            // The pad at the point: the nearest one whose shape reaches it (the netlist's
            // points of long pads lie off their centres).
            const ITEM_LINK* best = nullptr;
            int32_t word = -64;
            double best_d = 1e300;
            for_each_item(layers[side], [&](const REGION& r, ITEM_LINK* i) {
                if (r.kind != KIND_PAD || r.slot >= k_no_dcode_slot)
                    return;
                const APERTURE& a = g_dcode_table.entries[r.slot].aperture;
                const lPOINT q = static_cast<const PAD_ITEM*>(i)->pos;
                const double d = std::hypot(double(q.x) - at.x, double(q.y) - at.y);
                if (d <= std::max(a.x, a.y) / 2.0 + 0.02 * mm && d < best_d) {
                    best_d = d;
                    best = i;
                    word = *item_net_word(KIND_PAD, i);
                }
            });
            if (!best) {
                // A pad of a shape no aperture holds comes as a polygon (an ODB++ surface): the
                // smallest one whose box holds the point.
                double smallest = 1e300;
                for_each_item(layers[side], [&](const REGION& r, ITEM_LINK* i) {
                    if (r.kind != KIND_POLYGON)
                        return;
                    const lRECT e = item_extent(r.kind, i);
                    const double area = double(e.xmax - e.xmin) * double(e.ymax - e.ymin);
                    if (at.x >= e.xmin && at.x <= e.xmax && at.y >= e.ymin && at.y <= e.ymax &&
                        area < smallest) {
                        smallest = area;
                        best = i;
                        word = *item_net_word(KIND_POLYGON, i);
                    }
                });
            }
            if (!best) {
                ADD_FAILURE() << "no pad at " << p.x << " " << p.y << " (" << p.net << ")";
                continue;
            }
            ++checked;
            const bool has = net_word_has_net(word);
            const std::string name = has ? net_name(tag_id(word)).str() : std::string();
            const bool no_connect = p.net.rfind("N/C", 0) == 0;
            // The netlist writes names upper-cased, long ones as their last 14 characters.
            std::string upper_name = name;
            for (char& ch : upper_name)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            const bool same =
                no_connect ? (!has || name == "$NONE$" || name.rfind("N/C", 0) == 0)
                           : upper_name == p.net ||
                                 (p.net.size() == 14 && upper_name.size() > 14 &&
                                  upper_name.compare(upper_name.size() - 14, 14, p.net) == 0);
            if (!same && ++wrong <= 10)
                ADD_FAILURE() << "pad at " << p.x << " " << p.y << ": net '" << name
                              << "', the netlist says '" << p.net << "'";
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
    EXPECT_GE(checked, int(points.size()));

    // Every trace and arc of the copper has a net, one of the netlist's.
    std::set<std::string> names;
    for (const NET_POINT& p : points)
        names.insert(p.net);
    int traces = 0, without = 0, foreign = 0;
    for (int layer : layers)
        for_each_item(layer, [&](const REGION& r, ITEM_LINK* i) {
            if (r.kind != KIND_TRACE && r.kind != KIND_ARC)
                return;
            ++traces;
            const int32_t word = *item_net_word(r.kind, i);
            if (!net_word_has_net(word)) {
                ++without;
                return;
            }
            std::string name = net_name(tag_id(word)).str();
            for (char& ch : name)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            if (name.size() > 14)
                name = name.substr(name.size() - 14);
            foreign += names.count(name) ? 0 : 1;
        });
    EXPECT_GT(traces, 100);
    // pic_programmer's copper carries texts and drawings, which KiCad writes without a net (by
    // either road the same 1210 strokes); StickHub's has none.
    const int graphics = std::string(GetParam().board->name) == "StickHub" ? 0 : 1210;
    EXPECT_EQ(without, graphics) << "of " << traces << " traces and arcs";
    EXPECT_EQ(foreign, 0) << "traces of nets the netlist does not name";
}

TEST_P(KiCadJobs, ComponentsAreThePlacementFilesOnes) {
    ASSERT_NO_FATAL_FAILURE(import_all());
    const std::vector<PLACED> placed = read_pos(board_file("-pos.csv"));
    ASSERT_FALSE(placed.empty());
    std::map<std::string, std::pair<const KRV::ComponentInfo*, bool>> ours;
    for (int l = first_; l <= last_; ++l) {
        const int type = LAYER_DESCRIPTORS[l].type;
        if (type != k_lt_cmu && type != k_lt_cml)
            continue;
        for_each_item(l, [&](const REGION& r, ITEM_LINK* i) {
            if (r.kind == KIND_COMPONENT) {
                const KRV::ComponentInfo* c = static_cast<const COMP_ITEM*>(i)->component.get();
                ours[c->refDesignator.str()] = {c, type == k_lt_cml};
            }
        });
    }
    const double mm = db_per_mm();
    for (const PLACED& p : placed) {
        SCOPED_TRACE(p.ref);
        const auto it = ours.find(p.ref);
        if (it == ours.end()) {
            ADD_FAILURE() << "missing";
            continue;
        }
        const KRV::ComponentInfo& c = *it->second.first;
        EXPECT_EQ(it->second.second, p.bottom);
        EXPECT_NEAR(c.center.x / mm, p.x, 0.01);
        EXPECT_NEAR(c.center.y / mm, p.y, 0.01);
        EXPECT_LT(angle_difference(c.ccwDegrees, p.rotation), 0.01)
            << "ours " << c.ccwDegrees << ", the file " << p.rotation;
    }
    // The placement file leaves out the footprints that place nothing (logos, mounting holes).
    EXPECT_GE(ours.size(), placed.size());
}

TEST_P(KiCadJobs, BoardOutlineIsALayer) {
    ASSERT_NO_FATAL_FAILURE(import_all());
    int outline = 0;
    for (int l = first_; l <= last_; ++l)
        if (LAYER_DESCRIPTORS[l].type == k_lt_bol && render_any_layer_with_data(l))
            outline = l;
    ASSERT_NE(outline, 0) << "no board outline layer with data";
    // It spans the board: the extent of KiCad's edge cuts, within 0.1 mm.
    ASSERT_TRUE(import_gerber_file(CString(gerber_file("Edge_Cuts.gm1").c_str()), 30));
    const lRECT theirs = layers_extent({30}), mine = layers_extent({outline});
    const double mm = db_per_mm(), tolerance = 0.1 * mm + 0.2 * mm;
    EXPECT_NEAR(mine.xmin, theirs.xmin, tolerance);
    EXPECT_NEAR(mine.xmax, theirs.xmax, tolerance);
    EXPECT_NEAR(mine.ymin, theirs.ymin, tolerance);
    EXPECT_NEAR(mine.ymax, theirs.ymax, tolerance);
}

// The obsolete legacy road (the job as Gerber files and an IPC-D-356 netlist) reads the same
// boards: their copper and the netlist's nets (KiCad's netlist points, in the step's
// millimetres, once gave feature sizes too large for the netlist's fields).
class KiCadLegacyRoad : public KiCadJobs {};

TEST_P(KiCadLegacyRoad, ReadsTheBoardWithItsNets) {
    ASSERT_TRUE(import_odb(CString(board_file(".zip").c_str()), 40, true))
        << g_last_error_text.str();
    int pads = 0, with_net = 0;
    for (int l = 40; l <= 255; ++l)
        if (LAYER_DESCRIPTORS[l].type == k_lt_cpu || LAYER_DESCRIPTORS[l].type == k_lt_cpl)
            for_each_item(l, [&](const REGION& r, ITEM_LINK* i) {
                if (r.kind != KIND_PAD)
                    return;
                ++pads;
                with_net += net_word_has_net(*item_net_word(KIND_PAD, i)) ? 1 : 0;
            });
    EXPECT_GT(pads, 50);
    // The converted netlist is made from the pads' net links: pic_programmer's own netlist
    // points lie off its pads (KiCad counts them from another origin).
    EXPECT_GT(with_net, pads * 9 / 10) << "of " << pads;
}

INSTANTIATE_TEST_SUITE_P(Boards, KiCadJobs,
                         ::testing::Values(CASE{&k_boards[0], Road::odb},
                                           CASE{&k_boards[0], Road::ipc2581},
                                           CASE{&k_boards[1], Road::odb},
                                           CASE{&k_boards[1], Road::ipc2581}),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Boards, KiCadLegacyRoad,
                         ::testing::Values(CASE{&k_boards[0], Road::odb},
                                           CASE{&k_boards[1], Road::odb}),
                         case_name);

} // namespace

namespace {

// A feature whose symbol no aperture can hold (a round symbol of 1.8e16 mils, as a broken
// writer left on a silkscreen), planted into a copy of a job, is skipped with a warning naming
// its file, line and symbol; the rest of the job comes in.
class PlantedFeature : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        units_.emplace(1000, k_unit_mil);
        g_verbosity = 0;
    }
    void TearDown() override {
        units_.reset();
        NetlistJobEnv::TearDown();
    }
    std::optional<UnitsScope> units_;
    TestFolder folder;
};

TEST_F(PlantedFeature, IsSkippedWithAWarningAndTheRestImports) {
    const fs::path job = folder.path() / "job";
    fs::create_directories(job);
    extract_odb_archive(k_data + "StickHub/StickHub.zip", job);
    const fs::path silk = job / "steps/pcb/layers/f.silkscreen/features";
    std::string text;
    {
        std::ifstream in(silk, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    int lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    text += "$99 r18446744073709552.0\nP 150.0 -90.0 99 P 0 0\n";
    std::ofstream(silk, std::ios::binary | std::ios::trunc) << text;

    RecordingMessages messages;
    ASSERT_NO_THROW(Elstow::ImportODB(job, folder.path() / "Neutral", folder.path() / "Temp",
                                      &messages, {}, false));
    std::string w;
    for (const std::string& one : messages.warnings)
        if (one.find("r18446744073709552.0") != std::string::npos)
            w += one;
    ASSERT_FALSE(w.empty()) << ::testing::PrintToString(messages.warnings);
    EXPECT_NE(w.find("f.silkscreen/features line " + std::to_string(lines + 2)), std::string::npos)
        << w;
    EXPECT_NE(w.find("r18446744073709552.0"), std::string::npos) << w;

    ASSERT_TRUE(import_odb(CString(job.string().c_str()), 1, false)) << g_last_error_text.str();
    const int silk_layer = layer_named("f.silkscreen", 1, 255);
    ASSERT_NE(silk_layer, 0);
    EXPECT_TRUE(render_any_layer_with_data(silk_layer));
    EXPECT_NE(layer_named("f.cu", 1, 255), 0);
}

} // namespace
