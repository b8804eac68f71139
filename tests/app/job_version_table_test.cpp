// Every job-file version keeps what it says it keeps. Each board folder of the shared test data
// (imported once per run and kept as a version-14 image) and one made job holding every element
// kind, nets, blocks, components, custom properties, text and routing paths are saved through the
// document's writer at every version 1 to 14, at normal and at nanometre resolution, and opened
// again. In every cell the reopened job equals the saved one, part by part (elements by kind,
// extents, D codes, tools, layers, settings), or the save named what the version cannot hold: a
// part that differs must be named in the warning the save gave. Nothing differs silently.
//
// The saves run quietly, as a script's: the losses come as error 176 in the last error text.
// At nanometre resolution, versions before 14 round the job to the normal resolution: the
// reopened job is compared with the saved one rounded to 10 nanometres (pads and traces point
// by point, other kinds by count, extents within two units).

#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "app/import_run.h"
#include "camcommon/proto_io.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PROP.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/MACRO_BUILDER.h"
#include "database/PATH_ITEM.h"
#include "database/PROP_REGISTRY.h"
#include "database/TEXT_BLOCK.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/database_units.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/job_setup_records.h"
#include "database/job_version.h"
#include "database/layer_operations.h"
#include "database/text_geometry.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One part of a job and the word of the save's warning that must name it when it differs.
struct PART {
    const char* name;
    const char* keyword; // null: no version may change it
    bool derived;        // compared without the lines of parts already found lost
};

const PART k_parts[] = {
    {"resolution", "nanometer resolution", false},
    {"units", "micron", false},
    {"pads", nullptr, false},
    {"traces", nullptr, false},
    {"arcs", nullptr, false},
    {"polygons", "polygons", false},
    {"paths", "Routing Paths", false},
    {"text blocks", "Text Blocks", false},
    {"sr blocks", "step-and-repeat blocks", false},
    {"components", "components", false},
    {"high layers", "more than 99 layers", false},
    {"layer types", "is of type", false},
    {"layers", nullptr, false},
    {"dcodes", nullptr, false},
    {"polygon macros", "polygon primitives", false},
    {"dcode rotation", "rotated D Codes", false},
    {"tools", nullptr, false},
    {"tool types", "is of type 'Rout'", false},
    {"settings", nullptr, false},
    {"polarity", "grouped scratch elements", true},
    {"nets", "net information", true},
    {"properties", "custom properties", true},
    {"extents", nullptr, true},
};

// The bit of a part among k_parts.
uint32_t part_bit(const std::string& name) {
    for (size_t k = 0; k < std::size(k_parts); ++k)
        if (name == k_parts[k].name)
            return 1u << k;
    return 0;
}

// A line of a part, with the parts whose loss takes it away too (its kind, its layer above 99)
// as bits of part_bit.
struct LINE {
    uint32_t tags = 0;
    std::string text;
    // The text alone: a part keeps its lines when their tags change (strokes of a text block
    // that a version writes as plain groups).
    bool operator<(const LINE& o) const { return text < o.text; }
    bool operator==(const LINE& o) const { return text == o.text; }
};
using DIGEST = std::map<std::string, std::vector<LINE>>;

std::string num(int64_t v) {
    return std::to_string(v);
}

// The digest of the loaded job. Coarse (a nanometre job against its copy at the normal
// resolution, and that copy): pad and trace positions are divided by `divisor` and rounded half
// away from zero, and every other part that holds coordinates is kept by count only.
class DIGESTER {
public:
    explicit DIGESTER(int divisor, bool coarse = false) : div_(divisor), coarse_(coarse) {}

    DIGEST run() {
        d_.clear();
        add("resolution", 0, num(RESOLUTION));
        add("units", 0, num(current_user_unit()));
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l) {
                int run_index = -1, last = -1;
                for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next) {
                    // Paint and scratch runs: groups of one polarity in a row are one run.
                    const int scratch = s->number % 2 == 0 ? 1 : 0;
                    if (scratch != last)
                        ++run_index;
                    last = scratch;
                    where_ = "T" + num(t) + " L" + num(l) + " ";
                    run_ = "run " + num(run_index) + (scratch ? " scratch" : " paint");
                    layer_ = l;
                    list(s, lPOINT{0, 0}, nullptr);
                }
            }
        for (int l = 1; l <= 255; ++l) {
            const LYDESC& d = layer_desc(l);
            const uint32_t tags = l > 99 ? part_bit("high layers") : 0;
            add(l > 99 ? "high layers" : "layers", tags,
                num(l) + " " + d.name.GetString() + " c" + num(d.colour) + " s" + num(d.state) +
                    " b" + num(d.bnum));
            add("layer types", tags, num(l) + " type " + num(d.type));
        }
        for_each_dcode([&](DIX_DESC& e) {
            if (!e.is_used() && e.aperture.shape == k_shape_undefined)
                return;
            const APERTURE& a = e.aperture;
            if (a.rotation != 0.0 && a.shape != k_shape_bullet)
                add("dcode rotation", 0, "D" + num(e.number) + " " + std::to_string(a.rotation));
            const bool polygon_macro = aperture_has_polygon_primitive(a);
            std::string text =
                "D" + num(e.number) + " shape " + num(a.shape) + " " + num(a.secondary);
            if (!coarse_ || a.shape == k_shape_circle || a.shape == k_shape_rectangle ||
                a.shape == k_shape_drill) {
                text += " " + coord(a.shape == k_shape_drill ? 0 : a.x) + " " +
                        (a.shape == k_shape_drill ? num(a.y) : coord(a.y));
                if (!coarse_ && a.shape == k_shape_custom && a.macro_header())
                    text += " block " + num(a.data_block_size(false));
            }
            add(polygon_macro ? "polygon macros" : "dcodes", 0, text);
        });
        for (int t = 1; t <= 255; ++t) {
            if (g_tool_table.diameters[t] == 0 && g_tool_table.types[t] == k_tool_unmapped &&
                g_tool_table.params[t].units == 0)
                continue;
            add("tools", 0,
                "T" + num(t) + " " + coord(g_tool_table.diameters[t]) + " " +
                    g_tool_table.params[t].to_text().GetString());
            add("tool types", 0, "T" + num(t) + " " + num(g_tool_table.types[t]));
        }
        const StoredRect frame = g_app_settings.get(settings_field::job_frame);
        add("settings", 0,
            "frame " + coord(frame.x1) + " " + coord(frame.y1) + " " + coord(frame.x2) + " " +
                coord(frame.y2));
        add("settings", 0, "snap " + coord(g_app_settings.get(settings_field::snap_tolerance)));
        add("settings", 0, "plotter " + num(g_job_setup.plotter_resolution));
        const JOB_OPTION_BLOCKS& b = g_job_option_blocks;
        add("settings", 0,
            "marker " + num(b.marker_set) + " " + coord(b.marker.x) + " " + coord(b.marker.y));
        for (const LIMIT_FRAME& f : b.limit_frames)
            add("settings", 0,
                "limit " + coord(f.ax) + " " + coord(f.ay) + " " + coord(f.bx) + " " + coord(f.by));
        const lRECT box = extent_all_tables(false, false, true, 0);
        extent_ = box;
        // Any kind lost takes the extents with it.
        add("extents",
            part_bit("polygons") | part_bit("paths") | part_bit("components") |
                part_bit("high layers") | part_bit("text blocks"),
            !coarse_ ? coord(box.xmin) + " " + coord(box.ymin) + " " + coord(box.xmax) + " " +
                           coord(box.ymax)
                     : "extent");
        for (auto& [name, lines] : d_)
            std::sort(lines.begin(), lines.end());
        return d_;
    }
    lRECT extent_;

private:
    std::string coord(int64_t v) const {
        if (div_ == 1)
            return num(v);
        const double r = std::round(static_cast<double>(v) / div_);
        return num(static_cast<int64_t>(r));
    }
    void add(const std::string& part, uint32_t tags, std::string text) {
        d_[part].push_back(LINE{tags, std::move(text)});
    }
    uint32_t tags(const char* kind_part) const {
        return part_bit(kind_part) | (layer_ > 99 ? part_bit("high layers") : 0) |
               (in_text_ ? part_bit("text blocks") : 0);
    }
    void list(const LIST_HOLDER* holder, lPOINT off, const char*) {
        for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
            if (const SR_BLOCK* sr = r->sr_block()) {
                add("sr blocks", tags("sr blocks"),
                    where_ + num(sr->nx) + "x" + num(sr->ny) + " " +
                        (!coarse_ ? num(sr->dx) + "," + num(sr->dy) : std::string()));
                for (const lPOINT& c : copy_offsets(*sr))
                    list(sr, lPOINT{off.x + c.x, off.y + c.y}, nullptr);
                continue;
            }
            if (const TEXT_BLOCK* t = r->text_block()) {
                const std::string text =
                    where_ + t->text.GetString() + " " + t->font_name.GetString() + " " +
                    (!coarse_ ? num(t->origin.x + off.x) + "," + num(t->origin.y + off.y) + " h" +
                                    num(t->style.height)
                              : std::string());
                add("text blocks", tags("text blocks"), text);
                props("text block " + text, &t->props, tags("text blocks"));
                const bool was = in_text_;
                in_text_ = true;
                list(t, off, nullptr);
                in_text_ = was;
                continue;
            }
            if (!r->is_leaf())
                continue;
            const std::string dcode = r->kind == KIND_PATH ? " T" + num(r->slot)
                                      : r->slot < k_no_dcode_slot
                                          ? " D" + num(g_dcode_table.entries[r->slot].number)
                                          : "";
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                item(r->kind, const_cast<ITEM_LINK*>(i), off, dcode);
        }
    }
    std::string point(lPOINT p, lPOINT off) const {
        return coord(int64_t(p.x) + off.x) + "," + coord(int64_t(p.y) + off.y);
    }
    std::string poly(const lPOLY& p, lPOINT off) const {
        std::string s = p.is_open() ? "open" : "closed";
        for (int32_t k = 0; k < p.used;) {
            if (p.coords[k] == ARC_MARKER) {
                s += " arc " + point(lPOINT{p.coords[k + 1], p.coords[k + 2]}, off) + " r" +
                     num(p.coords[k + 3]);
                k += 5;
                continue;
            }
            s += " " + point(lPOINT{p.coords[k], p.coords[k + 1]}, off);
            k += 2;
        }
        return s;
    }
    void props(const std::string& what, const PROP_LIST* list, uint32_t t) {
        if (!list)
            return;
        std::string s;
        prop_list_for_each_const(*list,
                                 [&](const EL_PROP& p) { s += " " + p.format(false).str(); });
        if (!s.empty())
            add("properties", t, what + s);
    }
    void item(int kind, ITEM_LINK* i, lPOINT off, const std::string& dcode) {
        const std::string at = where_ + run_;
        std::string text;
        const char* part = "pads";
        switch (kind) {
        case KIND_PAD:
            text = point(static_cast<PAD_ITEM*>(i)->pos, off);
            break;
        case KIND_TRACE:
            part = "traces";
            text = point(static_cast<TRACE_ITEM*>(i)->seg.p1, off) + " " +
                   point(static_cast<TRACE_ITEM*>(i)->seg.p2, off);
            break;
        case KIND_ARC: {
            part = "arcs";
            const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
            if (!coarse_)
                text = point(a.centre, off) + " " + point(a.start, lPOINT{0, 0}) + " " +
                       point(a.end, lPOINT{0, 0});
            break;
        }
        case KIND_POLYGON:
            part = "polygons";
            if (!coarse_)
                for (const lPOLY* p = static_cast<POLY_ITEM*>(i)->group.polygons; p; p = p->next)
                    text += "[" + poly(*p, off) + "]";
            break;
        case KIND_PATH: {
            part = "paths";
            const ROUTING_PATH& p = static_cast<PATH_ITEM*>(i)->path;
            text = "T" + num(p.tool) + " flags " + num(p.compensation_flags) + " spare " +
                   num(p.spare) + " lead " + num(p.lead.mode);
            if (!coarse_)
                text += " " + poly(p.path, off);
            break;
        }
        case KIND_COMPONENT: {
            part = "components";
            const KRV::ComponentInfo& c = *static_cast<COMP_ITEM*>(i)->component;
            text = std::string(c.refDesignator.GetString()) + " " + point(c.center, off) + " p" +
                   num(c.packageId) + " " + std::to_string(c.ccwDegrees) + " m" + num(c.mirrorX) +
                   " " + c.properties.GetString();
            break;
        }
        default:
            text = "kind " + num(kind);
        }
        const uint32_t t = tags(part);
        const std::string line = where_ + text + dcode;
        add(layer_ > 99 ? "high layers" : part, t, line);
        add("polarity", t, at + " " + part);
        if (const int32_t* net = item_net_word(kind, i); net && net_word_has_net(*net))
            add("nets", t, line + " net " + num(*net));
        props(line, item_props(kind, i), t);
    }

    int div_;
    bool coarse_;
    DIGEST d_;
    std::string where_, run_;
    int layer_ = 0;
    bool in_text_ = false;
};

std::string joined(const std::vector<LINE>& lines, size_t most = 6) {
    std::string out;
    for (size_t k = 0; k < lines.size() && k < most; ++k)
        out += "\n    " + lines[k].text;
    if (lines.size() > most)
        out += "\n    ... (" + num(static_cast<int64_t>(lines.size())) + " lines)";
    return out;
}

std::vector<LINE> without(const std::vector<LINE>& lines, uint32_t lost) {
    std::vector<LINE> out;
    for (const LINE& l : lines)
        if (!(l.tags & lost))
            out.push_back(l);
    return out;
}

// The parts of `saved` that `reopened` does not have alike, each checked against the warning;
// returns the failures, empty when the cell is sound.
std::string judge(const DIGEST& saved, const DIGEST& reopened, const std::string& warning,
                  bool by_count) {
    std::string failures;
    uint32_t lost = 0;
    for (const PART& part : k_parts) {
        static const std::vector<LINE> none;
        auto find = [&](const DIGEST& d) -> const std::vector<LINE>& {
            auto it = d.find(part.name);
            return it == d.end() ? none : it->second;
        };
        std::vector<LINE> a_kept, b_kept;
        const std::vector<LINE>* ap = &find(saved);
        const std::vector<LINE>* bp = &find(reopened);
        if (part.derived && lost) {
            a_kept = without(*ap, lost);
            b_kept = without(*bp, lost);
            ap = &a_kept;
            bp = &b_kept;
        }
        const std::vector<LINE>& a = *ap;
        const std::vector<LINE>& b = *bp;
        // Coarse copies of nanometre jobs: the other kinds by count.
        const bool counted =
            by_count && (std::string(part.name) == "arcs" || std::string(part.name) == "polygons" ||
                         std::string(part.name) == "paths");
        const bool same = counted ? a.size() == b.size() : a == b;
        if (same)
            continue;
        if (part.keyword && warning.find(part.keyword) != std::string::npos) {
            lost |= part_bit(part.name);
            continue;
        }
        std::vector<LINE> only_saved, only_reopened;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_saved));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(),
                            std::back_inserter(only_reopened));
        failures += "\n  " + std::string(part.name) + " differs (" + num(int64_t(a.size())) +
                    " saved, " + num(int64_t(b.size())) +
                    " reopened) unannounced; saved only:" + joined(only_saved) +
                    "\n  reopened only:" + joined(only_reopened);
    }
    return failures;
}

class JobVersionTable : public ShellHooksEnv {
public:
    JobVersionTable() : ShellHooksEnv(true) {}
    void TearDown() override {
        new_job(true);
        RESOLUTION = 100;
        set_display_unit(k_unit_inch);
        ShellHooksEnv::TearDown();
    }

    static void empty_job() {
        new_job(true);
        g_prop_registry.clear();
        KRV::g_packages.clear();
    }

    // Saves the loaded job at every version through the document's writer and judges each
    // reopened job; `master` (a version-14 image of the loaded job) restores it between cells.
    void every_version(const std::string& name, const std::vector<uint8_t>& master,
                       std::string& failures) {
        const DIGEST saved = DIGESTER(1).run();
        const bool fine = RESOLUTION == 1000;
        DIGEST coarse;
        lRECT saved_box{};
        if (fine) {
            DIGESTER d(10, true);
            coarse = d.run();
            saved_box = d.extent_;
        }
        // Saving leaves the job as it is: every version is saved first, then each is reopened.
        std::string warnings[15];
        bool saved_ok[15] = {};
        for (int version = 1; version <= 14; ++version) {
            const std::string path = folder.file(("cell_v" + num(version) + ".bin").c_str());
            g_last_error_code = 0;
            g_last_error_text.Empty();
            saved_ok[version] =
                save_job_file(path.c_str(), version, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                              LAYER_CHOOSER_BASE::all_layers(), 1);
            warnings[version] = g_last_error_code == 176 ? g_last_error_text.str() : "";
            if (!saved_ok[version])
                failures += "\n" + name + " V" + num(version) +
                            ": not saved: " + g_last_error_text.GetString();
            else if (last_job_file_version() != version)
                failures += "\n" + name + " V" + num(version) + ": written as version " +
                            num(last_job_file_version());
        }
        for (int version = 1; version <= 14; ++version) {
            if (!saved_ok[version])
                continue;
            const std::string cell = name + (fine ? " nm" : "") + " V" + num(version);
            const std::string path = folder.file(("cell_v" + num(version) + ".bin").c_str());
            const std::string& warning = warnings[version];
            empty_job();
            if (!open_job_file(path.c_str(), true)) {
                failures += "\n" + cell + ": does not reopen: " + g_last_error_text.GetString();
                continue;
            }
            const bool rounded = fine && version < 14;
            DIGESTER d(1, rounded);
            const DIGEST reopened = d.run();
            std::string f = judge(rounded ? coarse : saved, reopened, warning, rounded);
            if (rounded) {
                const lRECT& a = saved_box;
                const lRECT& b = d.extent_;
                const bool near = std::abs(std::lround(a.xmin / 10.0) - b.xmin) <= 2 &&
                                  std::abs(std::lround(a.ymin / 10.0) - b.ymin) <= 2 &&
                                  std::abs(std::lround(a.xmax / 10.0) - b.xmax) <= 2 &&
                                  std::abs(std::lround(a.ymax / 10.0) - b.ymax) <= 2;
                const bool any_lost = warning.find("will not be saved") != std::string::npos ||
                                      warning.find("will be ignored") != std::string::npos;
                if (!near && !any_lost)
                    f += "\n  extents moved beyond the rounding";
            }
            if (!f.empty())
                failures += "\n" + cell + ":" + f + "\n  warning: " + warning;
        }
        restore(master);
    }

    // Opens a version-14 image as the document opens a job file, settings and all.
    void restore(const std::vector<uint8_t>& image) {
        const std::string path = folder.file("master.bin");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(image.data()),
                      static_cast<std::streamsize>(image.size()));
        }
        empty_job();
        ASSERT_TRUE(open_job_file(path.c_str(), true)) << g_last_error_text.str();
    }

    TestFolder folder;
};

// The board folders of the shared data, each imported once per run and kept as a version-14
// image (empty when the folder gives no job).
const std::map<std::string, std::vector<uint8_t>>& board_images() {
    static std::map<std::string, std::vector<uint8_t>> images;
    static bool made = false;
    if (made)
        return images;
    made = true;
    std::vector<fs::path> folders;
    const fs::path root = QUILLON_TESTDATA_DIR;
    for (const char* parent : {"tracespace/boards", "gerbv/example"})
        for (const auto& e : fs::directory_iterator(root / parent))
            if (e.is_directory())
                folders.push_back(e.path());
    for (const char* board : {"kicad9/StickHub/gerber", "kicad9/pic_programmer/gerber"})
        folders.push_back(root / board);
    std::sort(folders.begin(), folders.end());
    for (const fs::path& f : folders) {
        new_job(true);
        std::vector<uint8_t>& image = images[f.lexically_relative(root).string()];
        if (!import_run(f.string().c_str()) || ELEMENT_TABLES[0].highest_layer == 0)
            continue;
        if (!save_job_image(image, 14, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                            LAYER_CHOOSER_BASE::all_layers()))
            image.clear();
    }
    new_job(true);
    return images;
}

// Runs every version over one loaded job at normal and at nanometre resolution; `fine_extra`
// adds what only the nanometre job holds.
void run_both_resolutions(JobVersionTable& t, const std::string& name, std::string& failures,
                          void (*fine_extra)() = nullptr) {
    std::vector<uint8_t> normal, fine;
    ASSERT_TRUE(save_job_image(normal, 14, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                               LAYER_CHOOSER_BASE::all_layers()));
    t.every_version(name, normal, failures);
    ASSERT_TRUE(set_database_resolution(true)) << name;
    if (fine_extra)
        fine_extra();
    ASSERT_TRUE(save_job_image(fine, 14, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                               LAYER_CHOOSER_BASE::all_layers()));
    t.every_version(name, fine, failures);
}

TEST_F(JobVersionTable, EveryBoardFolderAtEveryVersionAndResolution) {
    const auto start = std::chrono::steady_clock::now();
    const auto& images = board_images();
    const auto imported = std::chrono::steady_clock::now();
    std::string failures;
    int boards = 0;
    std::vector<std::pair<double, std::string>> slowest;
    for (const auto& [name, image] : images) {
        if (image.empty())
            continue;
        ++boards;
        const auto board_start = std::chrono::steady_clock::now();
        restore(image);
        ASSERT_FALSE(HasFatalFailure()) << name;
        run_both_resolutions(*this, name, failures);
        ASSERT_FALSE(HasFatalFailure());
        slowest.emplace_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - board_start).count(),
            name);
    }
    std::sort(slowest.rbegin(), slowest.rend());
    for (size_t k = 0; k < slowest.size() && k < 3; ++k)
        std::printf("[ measure  ] %s: %.1f s\n", slowest[k].second.c_str(), slowest[k].first);
    const auto end = std::chrono::steady_clock::now();
    std::printf("[ measure  ] %d boards: import %.1f s, %d cells %.1f s\n", boards,
                std::chrono::duration<double>(imported - start).count(), boards * 28,
                std::chrono::duration<double>(end - imported).count());
    EXPECT_GE(boards, 20);
    EXPECT_TRUE(failures.empty()) << failures;
}

void with_net(int32_t number) {
    set_net_word(g_walk_cursor, number << 6);
}
void with_prop(const char* name, const char* value) {
    EL_PROP p;
    ASSERT_TRUE(p.set(name, value));
    ASSERT_TRUE(dbp_set_property(g_walk_cursor, p));
}

// Every element kind and every feature that some version cannot hold: pads, traces and arcs with
// nets and properties of each kind, a polygon with a hole, a paint and a scratch part, a 2 x 3
// block, routing paths of a Rout tool (one with a lead), a text block with its strokes, a
// component with its package, a layer of type PTH-range code 140, a layer above 99, a long layer
// name, rotated, thermal and polygon-macro D codes, the selected table, a marker and limit
// frames, in micron units.
void build_every_kind_job() {
    ASSERT_TRUE(set_units_convert(k_unit_micron, false));
    for (int n = 10; n <= 13; ++n) {
        APERTURE c;
        c.reset(k_shape_circle);
        c.x = 100 * n;
        ASSERT_TRUE(define_dcode(c, n));
    }
    APERTURE rect;
    rect.reset(k_shape_rectangle);
    rect.x = 3000;
    rect.y = 1200;
    rect.set_rotation(30.0);
    ASSERT_TRUE(define_dcode(rect, 20));
    APERTURE thermal;
    ASSERT_TRUE(make_thermal_aperture(thermal, THERMAL_PARAMS::from_sizes(5000, 3000)));
    ASSERT_TRUE(define_dcode(thermal, 21));
    PrimListBuffer list;
    list.append_polyset(1, lPOLYGROUP(lPOLY(lRECT{0, 0, 4000, 3000})));
    MACRO_BUILDER builder("Poly", 2);
    builder.add_list(list.header());
    const S_HEADER* def = builder.finish();
    ASSERT_NE(def, nullptr);
    APERTURE macro;
    ASSERT_TRUE(macro.set_custom_definition(def));
    ASSERT_TRUE(define_dcode(macro, 22));
    auto slot = [](int n) { return dcode_slot_of(n); };

    layer_desc(1).assign_name("Top copper layer with a name longer than thirty");
    layer_desc(8).type = 140;
    layer_desc(120).assign_name("Deep");
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot(10));
    add_pad_item(lPOINT(1000, 2000));
    with_net(7);
    with_prop("Drill", "12");
    with_prop("Tested", "True");
    with_prop("Side", "top");
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot(20));
    add_pad_item(lPOINT(3000, -4000));
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot(21));
    add_pad_item(lPOINT(-3000, 4000));
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot(22));
    add_pad_item(lPOINT(-7000, -4000));
    EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, slot(11));
    add_trace_item(END_PTS{lPOINT(0, 0), lPOINT(50000, 1000)});
    with_net(9);
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot(12));
    lARC arc;
    arc.centre = lPOINT(200000, 200000);
    arc.start = lPOINT(10000, 0);
    arc.end = lPOINT(0, -10000);
    arc.complete(false);
    ASSERT_TRUE(add_arc_item(arc));
    EL_PLACE{0, 2, 1}.add_region(KIND_POLYGON, NO_SLOT);
    auto* g = new lPOLYGROUP(lPOLY(lRECT{0, 0, 100000, 100000}));
    g->add_hole(new lPOLY(lRECT{20000, 20000, 30000, 30000}));
    g->orient(true);
    ASSERT_TRUE(add_polygon_item(g));
    with_net(11);
    with_prop("Side", "inner");
    EL_PLACE{0, 3, 1}.add_region(KIND_PAD, slot(13));
    add_pad_item(lPOINT(500, 500));
    EL_PLACE{0, 3, 2}.add_region(KIND_PAD, slot(13));
    add_pad_item(lPOINT(600, 600));
    SUBLAYER* s = ELEMENT_TABLES[0].layers[4].get_sublayer(1);
    SR_BLOCK* b = create_sr_block(s, 2, 3, 10000, 20000, 0);
    ELEMENT_TABLES[0].raise_highest(4);
    g_insert_list_override = b;
    EL_PLACE{0, 4, 1}.add_region(KIND_PAD, slot(10));
    add_pad_item(lPOINT(100, 200));
    g_insert_list_override = nullptr;
    g_tool_table.set_diameter(3, 2500);
    g_tool_table.types[3] = k_tool_rout;
    g_tool_table.set_diameter(4, 1200);
    ROUTING_PATH ring(lPOLY(lRECT{0, 0, 200000, 100000}), 3, 7,
                      k_rout_compensated | k_rout_positive_side);
    ring.net = 13 << 6;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 5, 1}, std::move(ring)));
    with_prop("Side", "edge");
    ROUTING_PATH led(lPOLY(lRECT{300000, 0, 400000, 100000}), 3, 0, 0);
    ASSERT_TRUE(led.set_lead(END_PTS{lPOINT(350000, 0), lPOINT(350000, 20000)}, 1, 1.0));
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 5, 1}, std::move(led)));
    lPOLY open = lPOLY::from_text("(0 0)(100000 0)M(150000 50000)(100000 100000)");
    open.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{1, 5, 1}, ROUTING_PATH(open, 4, 0, 0)));
    LIST_HOLDER* into = ELEMENT_TABLES[0].layers[6].get_sublayer(1);
    ELEMENT_TABLES[0].raise_highest(6);
    auto* text_region = new REGION(KIND_TEXT, slot(10));
    auto* text = new TEXT_BLOCK;
    text->font_name = "4X7";
    text_region->set_block(text);
    text_region->holder = into;
    text_region->next = into->first;
    into->first = text_region;
    text->text = "Q1-a";
    text->origin = lPOINT(100000, 200000);
    text->style.height = 70000;
    ASSERT_TRUE(text_element_make_geometry(*text));
    g_walk_cursor = DBP{text_region, nullptr};
    auto package = std::make_unique<KRV::Package>();
    package->name = "SO8";
    KRV::g_packages.packages.push_back(std::move(package));
    EL_PLACE{0, 7, 1}.add_region(KIND_COMPONENT, NO_SLOT);
    auto record = std::make_shared<KRV::ComponentInfo>(0, lPOINT(-5000, 0));
    record->refDesignator = "U1";
    cursor_insert_item(new COMP_ITEM(record));
    EL_PLACE{0, 8, 1}.add_region(KIND_PAD, slot(10));
    add_pad_item(lPOINT(70, 80));
    EL_PLACE{0, 120, 1}.add_region(KIND_PAD, slot(11));
    add_pad_item(lPOINT(7, 8));
    EL_PLACE{1, 1, 1}.add_region(KIND_PAD, slot(21));
    add_pad_item(lPOINT(-9000, 9000));
    with_net(5);
    g_job_option_blocks.marker_set = true;
    g_job_option_blocks.marker = lPOINT(-12340, 56780);
    g_job_option_blocks.limit_frames_on = true;
    g_job_option_blocks.limit_frames = {{0, 0, 10000, 20000}, {-500, -600, 700, 800}};
}

// Odd nanometre positions, which round half away from zero on the way to 10 nanometres. The
// marker and the limit frames went with the job to the finer resolution.
void add_odd_nanometre_pads() {
    EXPECT_EQ(g_job_option_blocks.marker, lPOINT(-123400, 567800));
    EXPECT_EQ(g_job_option_blocks.limit_frames.at(1), (LIMIT_FRAME{-5000, -6000, 7000, 8000}));
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(10));
    add_pad_item(lPOINT(12345, -6785));
    EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, dcode_slot_of(11));
    add_trace_item(END_PTS{lPOINT(-15, 25), lPOINT(100004, 99996)});
}

TEST_F(JobVersionTable, EveryKindOfDataAtEveryVersionAndResolution) {
    empty_job();
    build_every_kind_job();
    ASSERT_FALSE(HasFatalFailure());
    // Fourteen things that version 2 cannot hold, each held by a later version.
    EXPECT_EQ(
        job_version_losses(2, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS, LAYER_CHOOSER_BASE::all_layers())
            .size(),
        14u);
    std::string failures;
    run_both_resolutions(*this, "every kind", failures, add_odd_nanometre_pads);
    EXPECT_TRUE(failures.empty()) << failures;
}

} // namespace
