#include "importers/bitmap_import.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/small_numeric.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/CDib.h"
#include "platform/input_files.h"
#include "polyops/group_polygons.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>

namespace Jessop {

std::vector<std::vector<CORNER>> trace_pixel_boundaries(const std::vector<uint8_t>& set, int width,
                                                        int height) {
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && set[size_t(y) * width + x] != 0;
    };
    // Directed boundary edges with the copper on their left: 0 +x, 1 +y, 2 -x, 3 -y.
    struct EDGE {
        int32_t x, y;
        uint8_t dir;
        bool used;
    };
    std::vector<EDGE> edges;
    std::unordered_map<uint64_t, std::vector<size_t>> from;
    auto key = [&](int32_t x, int32_t y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); };
    auto add = [&](int32_t x, int32_t y, uint8_t dir) {
        from[key(x, y)].push_back(edges.size());
        edges.push_back({x, y, dir, false});
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!at(x, y))
                continue;
            if (!at(x, y - 1))
                add(x, y, 0);
            if (!at(x + 1, y))
                add(x + 1, y, 1);
            if (!at(x, y + 1))
                add(x + 1, y + 1, 2);
            if (!at(x - 1, y))
                add(x, y + 1, 3);
        }
    static const int k_dx[4] = {1, 0, -1, 0};
    static const int k_dy[4] = {0, 1, 0, -1};
    std::vector<std::vector<CORNER>> rings;
    for (size_t start = 0; start < edges.size(); ++start) {
        if (edges[start].used)
            continue;
        std::vector<CORNER> ring;
        size_t e = start;
        int last_dir = -1;
        for (;;) {
            EDGE& edge = edges[e];
            edge.used = true;
            if (edge.dir != last_dir)
                ring.push_back({edge.x, edge.y});
            last_dir = edge.dir;
            const int32_t nx = edge.x + k_dx[edge.dir];
            const int32_t ny = edge.y + k_dy[edge.dir];
            // Where two edges leave a corner, the leftmost turn keeps each ring tight around its
            // own pixels.
            size_t next = SIZE_MAX;
            int best = 4;
            for (size_t candidate : from[key(nx, ny)]) {
                if (edges[candidate].used && candidate != start)
                    continue;
                const int turn = (edges[candidate].dir - edge.dir + 4) % 4; // 1 left, 0 on, 3 right
                const int rank = turn == 1 ? 0 : turn == 0 ? 1 : 2;
                if (rank < best) {
                    best = rank;
                    next = candidate;
                }
            }
            if (next == SIZE_MAX || next == start)
                break;
            e = next;
        }
        // The start corner lies inside a straight run when the ring ends in the same direction.
        if (ring.size() > 1 && edges[start].dir == last_dir)
            ring.erase(ring.begin());
        if (ring.size() >= 4)
            rings.push_back(std::move(ring));
    }
    return rings;
}

} // namespace Jessop

namespace {

bool dispatcher_read(const CString& path, int layer) {
    return import_bitmap(path, layer);
}

} // namespace

bool import_bitmap(const CString& path, int layer) {
    remember_input_file(path);
    show_status("Importing bitmap %s", path.GetString());
    if (!std::ifstream(path.GetString(), std::ios::binary)) {
        report_file_read_error(path.GetString());
        return false;
    }
    const std::vector<uint8_t> bytes = read_file_bytes(path.GetString());
    CDib dib;
    if (!dib.Read(std::string(bytes.begin(), bytes.end()))) {
        show_error("%s: %s", path.GetString(), dib.error().GetString());
        return false;
    }
    const int bits = dib.bit_count();
    if (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        report_error(131, bits, path.GetString());
        return false;
    }
    const bool darker = (g_app_settings.get(settings_field::bitmap_options) & 1) != 0;
    double white = g_app_settings.get(settings_field::bitmap_white_threshold);
    if (!(white >= 0 && white <= 100))
        white = 20.0;
    const int w = dib.width(), h = dib.height();
    std::vector<uint8_t> copper(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        if ((y & 255) == 0)
            throw_if_user_abort();
        for (int x = 0; x < w; ++x) {
            bool lighter;
            if (bits == 1) {
                lighter = dib.index(x, y) != 0;
            } else {
                const CDib::RGB c = dib.pixel(x, y);
                const int intensity = c.r + c.g + c.b;
                lighter = intensity > std::lround(768 * white / 100);
            }
            // Rows from the top of the picture; the tracer counts y upward.
            copper[size_t(h - 1 - y) * w + x] = lighter != darker;
        }
    }
    const double pixel = db_units_per(3) * 1000.0 / dib.pixels_per_metre();
    // A resolution so coarse (a header claiming one pixel per metre, say) that the picture,
    // centred on the origin, would leave the job's coordinate range is refused before tracing.
    if ((std::max(w, h) / 2.0 + 1) * pixel > VALID_COORDINATE_LIMIT) {
        show_error("%s: at %d pixels per metre the picture of %d x %d pixels is %.0f x %.0f mm, "
                   "larger than a job can hold",
                   path.GetString(), int(dib.pixels_per_metre()), w, h,
                   w * 1000.0 / dib.pixels_per_metre(), h * 1000.0 / dib.pixels_per_metre());
        return false;
    }
    const std::vector<std::vector<Jessop::CORNER>> rings =
        Jessop::trace_pixel_boundaries(copper, w, h);
    // Centred on the origin.
    const double cx = w * pixel / 2, cy = h * pixel / 2;
    lPOLYGROUP_CHAIN chain;
    for (const auto& ring : rings) {
        lPOLY_COLLECTOR collector;
        collector.start();
        for (const Jessop::CORNER& c : ring)
            collector.add_point(int32_t(std::lround(c.x * pixel - cx)),
                                int32_t(std::lround(c.y * pixel - cy)));
        auto poly = std::make_unique<lPOLY>();
        if (collector.make_polygon(*poly))
            chain.push_front(new_poly_group(poly.release()));
    }
    if (chain.head) {
        if (chain.head->next)
            group_polygons(chain, 5, true);
        if (layer_has_data(layer) &&
            !show_warning_text(1, true,
                               "Layer %d already contains data.\nDo you want to add to this layer?",
                               layer))
            throw USER_CANCEL_EXCEPTION();
        EL_PLACE{0, layer, -1}.add_region(KIND_POLYGON, k_no_dcode_slot);
        add_polygon_chain_items(chain.head);
        chain.head = nullptr;
        delete_current_region();
        ELEMENT_TABLES[0].raise_highest(layer);
        if (LAYER_DESCRIPTORS[layer].name.IsEmpty())
            LAYER_DESCRIPTORS[layer].set_name(path.GetString());
    }
    show_status("Imported %s", path.GetString());
    return true;
}

void install_bitmap_import_hooks() {
    install_other_import_reader(k_guess_bitmap, dispatcher_read);
}
