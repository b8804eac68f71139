#include "importers/bitmap_import.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/import_take_back.h"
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
#include <memory>
#include <string>
#include <unordered_map>

namespace Jessop {

namespace {

// The directions of boundary edges, with the copper on their left: 0 +x, 1 +y, 2 -x, 3 -y.
constexpr int k_dx[4] = {1, 0, -1, 0};
constexpr int k_dy[4] = {0, 1, 0, -1};
// The edge leaving corner (vx, vy) in direction k is the side of its owner pixel
// (vx + k_owner_x[k], vy + k_owner_y[k]) that faces the pixel
// (vx + k_outside_x[k], vy + k_outside_y[k]); it is a boundary edge when the owner is set and
// the other is not. The side of the owner pixel is the direction's number: 0 bottom, 1 right,
// 2 top, 3 left.
constexpr int k_owner_x[4] = {0, -1, -1, 0};
constexpr int k_owner_y[4] = {0, 0, -1, -1};
constexpr int k_outside_x[4] = {0, 0, -1, -1};
constexpr int k_outside_y[4] = {-1, 0, 0, -1};
// A side's start corner relative to its pixel.
constexpr int k_start_x[4] = {0, 1, 1, 0};
constexpr int k_start_y[4] = {0, 0, 1, 1};

struct PICTURE {
    const std::vector<uint8_t>& set;
    int width, height;
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && set[size_t(y) * width + x] != 0;
    }
    bool edge(int vx, int vy, int k) const {
        return at(vx + k_owner_x[k], vy + k_owner_y[k]) &&
               !at(vx + k_outside_x[k], vy + k_outside_y[k]);
    }
};

// The 4-connected components of the set pixels: each pixel's root in a union-find forest.
class COMPONENTS {
public:
    explicit COMPONENTS(const PICTURE& p) : parent_(size_t(p.width) * p.height) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint32_t i = uint32_t(size_t(y) * p.width + x);
                parent_[i] = i;
                if (!p.at(x, y))
                    continue;
                if (p.at(x - 1, y))
                    unite(i, i - 1);
                if (p.at(x, y - 1))
                    unite(i, uint32_t(i - p.width));
            }
    }
    uint32_t find(uint32_t i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }

private:
    void unite(uint32_t a, uint32_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent_[std::max(a, b)] = std::min(a, b);
    }
    std::vector<uint32_t> parent_;
};

} // namespace

uint64_t count_ring_corners(const std::vector<uint8_t>& set, int width, int height) {
    const PICTURE p{set, width, height};
    uint64_t corners = 0;
    for (int y = 0; y <= height; ++y)
        for (int x = 0; x <= width; ++x) {
            const bool a = p.at(x - 1, y - 1), b = p.at(x, y - 1);
            const bool c = p.at(x - 1, y), d = p.at(x, y);
            const int n = a + b + c + d;
            if (n == 1 || n == 3)
                ++corners;
            else if (n == 2 && a == d)
                corners += 2; // two rings touch at a corner: a corner of each
        }
    return corners;
}

std::vector<std::vector<CORNER>> trace_pixel_boundaries(const std::vector<uint8_t>& set, int width,
                                                        int height,
                                                        std::vector<uint32_t>* components) {
    const PICTURE p{set, width, height};
    std::unique_ptr<COMPONENTS> labels;
    if (components) {
        components->clear();
        labels = std::make_unique<COMPONENTS>(p);
    }
    // The sides already traced, four bits a pixel.
    std::vector<uint8_t> used(set.size(), 0);
    std::vector<std::vector<CORNER>> rings;
    for (int py = 0; py < height; ++py) {
        if ((py & 255) == 0)
            throw_if_user_abort();
        for (int px = 0; px < width; ++px) {
            const size_t pixel = size_t(py) * width + px;
            if (!set[pixel])
                continue;
            for (int side = 0; side < 4; ++side) {
                if (used[pixel] & (1 << side))
                    continue;
                const int sx = px + k_start_x[side], sy = py + k_start_y[side];
                if (!p.edge(sx, sy, side))
                    continue;
                // Follows the boundary from this side until it comes back; at a corner where
                // two edges leave, the leftmost turn keeps each ring tight around its own
                // pixels (pixels touching only at a corner belong to separate rings).
                std::vector<CORNER> ring;
                int vx = sx, vy = sy, dir = side, last_dir = -1;
                for (;;) {
                    const size_t owner =
                        size_t(vy + k_owner_y[dir]) * width + size_t(vx + k_owner_x[dir]);
                    used[owner] |= uint8_t(1 << dir);
                    if (dir != last_dir)
                        ring.push_back({vx, vy});
                    last_dir = dir;
                    vx += k_dx[dir];
                    vy += k_dy[dir];
                    int next = -1;
                    for (const int turn : {1, 0, 3}) {
                        const int k = (dir + turn) & 3;
                        if (p.edge(vx, vy, k)) {
                            next = k;
                            break;
                        }
                    }
                    if (next < 0 || (vx == sx && vy == sy && next == side))
                        break;
                    dir = next;
                }
                // The start corner lies inside a straight run when the ring ends in the same
                // direction.
                if (ring.size() > 1 && side == last_dir)
                    ring.erase(ring.begin());
                if (ring.size() >= 4) {
                    rings.push_back(std::move(ring));
                    if (components)
                        components->push_back(labels->find(uint32_t(pixel)));
                }
            }
        }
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
    // No picture within the pixel limit needs more than four bytes a pixel and its headers.
    std::string bytes;
    if (!read_limited_input_file(path.GetString(), size_t(k_max_bitmap_pixels * 4 + (1 << 20)),
                                 "bitmap file", bytes))
        return false;
    CDib dib;
    if (!dib.Read(bytes)) {
        show_error("%s: %s", path.GetString(), dib.error().GetString());
        return false;
    }
    const int bits = dib.bit_count();
    if (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        report_error(131, bits, path.GetString());
        return false;
    }
    bytes = std::string();
    const bool darker = (g_app_settings.get(settings_field::bitmap_options) & 1) != 0;
    double white = g_app_settings.get(settings_field::bitmap_white_threshold);
    if (!(white >= 0 && white <= 100))
        white = 20.0;
    const int w = dib.width(), h = dib.height();
    // The tracing needs six bytes a pixel besides the file: a picture of more pixels than the
    // limit is refused before anything is made.
    if (uint64_t(w) * uint64_t(h) > k_max_bitmap_pixels) {
        show_error("%s: the picture of %d x %d pixels has more than %llu pixels, the limit of a "
                   "bitmap import",
                   path.GetString(), w, h, (unsigned long long)k_max_bitmap_pixels);
        return false;
    }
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
    // The polygons cost some tens of bytes a corner: a picture whose outlines would have more
    // corners than the limit (a fine checkerboard, noise) is refused before any is traced.
    const uint64_t corners = Jessop::count_ring_corners(copper, w, h);
    if (corners > k_max_bitmap_corners) {
        show_error("%s: the copper of the picture of %d x %d pixels traces into %llu corners, more "
                   "than the %llu a bitmap import may make",
                   path.GetString(), w, h, (unsigned long long)corners,
                   (unsigned long long)k_max_bitmap_corners);
        return false;
    }
    std::vector<uint32_t> components;
    std::vector<std::vector<Jessop::CORNER>> rings =
        Jessop::trace_pixel_boundaries(copper, w, h, &components);
    copper = std::vector<uint8_t>();
    // Centred on the origin. Every ring bounds one 4-connected component of copper pixels: its
    // outline (counter-clockwise) or one of its holes (clockwise); an island in a hole is a
    // component of its own. So the groups come from the components, in time linear in the
    // rings.
    const double cx = w * pixel / 2, cy = h * pixel / 2;
    std::unordered_map<uint32_t, lPOLYGROUP*> group_of;
    std::vector<std::pair<uint32_t, lPOLY*>> holes;
    lPOLYGROUP_CHAIN chain;
    for (size_t k = 0; k < rings.size(); ++k) {
        if ((k & 4095) == 0)
            throw_if_user_abort();
        lPOLY_COLLECTOR collector;
        collector.start();
        for (const Jessop::CORNER& c : rings[k])
            collector.add_point(int32_t(std::lround(c.x * pixel - cx)),
                                int32_t(std::lround(c.y * pixel - cy)));
        rings[k] = std::vector<Jessop::CORNER>();
        auto poly = std::make_unique<lPOLY>();
        if (!collector.make_polygon(*poly))
            continue;
        if (poly->area() > 0) {
            lPOLYGROUP* group = new_poly_group(poly.release());
            chain.push_front(group);
            group_of[components[k]] = group;
        } else {
            holes.emplace_back(components[k], poly.release());
        }
    }
    for (auto& [component, hole] : holes) {
        const auto it = group_of.find(component);
        if (it != group_of.end())
            it->second->add_hole(hole);
        else
            delete hole; // cannot happen: every component has its outline
    }
    if (chain.head) {
        if (layer_has_data(layer) &&
            !show_warning_text(1, true,
                               "Layer %d already contains data.\nDo you want to add to this layer?",
                               layer))
            throw USER_CANCEL_EXCEPTION();
        // Everything is traced: the job changes from here, and a failure puts it back.
        IMPORT_SCOPE scope;
        if (!scope.saved())
            return false;
        EL_PLACE{0, layer, -1}.add_region(KIND_POLYGON, k_no_dcode_slot);
        add_polygon_chain_items(chain.head);
        chain.head = nullptr;
        delete_current_region();
        ELEMENT_TABLES[0].raise_highest(layer);
        if (LAYER_DESCRIPTORS[layer].name.IsEmpty())
            LAYER_DESCRIPTORS[layer].set_name(path.GetString());
        if (!scope.keep_if(true))
            return false;
    }
    show_status("Imported %s", path.GetString());
    return true;
}

void install_bitmap_import_hooks() {
    install_other_import_reader(k_guess_bitmap, dispatcher_read);
}
