#pragma once
// Landings and landing patterns: the one representation of a group of pads that stencils and
// footprints share. A LANDING is one pad (centre, landing aperture, outline relative to the
// centre, and the pad item it was made from); a LANDING_PATTERN is the ordered list of landings
// of one group (the two pads of a chip, all pads of a footprint) with its mode, the pad
// rotations met, caches of the centre box and of the row classification, and its reference
// angle. The pattern layout (rows, sides, the package made from a pattern) lives here too.
//
// Tolerances come from the database units per mil: the landing tolerance 0.1 mil, the sort
// tolerance 0.005 mil. User-interface thread only (the aperture outlines use the polygon kit's
// process-wide state). A landing whose aperture has no single hole-free outline is refused with
// "Invalid landing shape".

#include "database/APERTURE.h"
#include "foundation/geometry_types.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

struct ITEM_LINK;
struct REGION;
class pkPOLY;
namespace KRV {
class Package;
}

// A point turned about the origin by degrees (counter-clockwise), rounded half away from zero.
lPOINT turned_about_origin(lPOINT p, double degrees);

// 0.1 mil in database units (rounded half away from zero).
int32_t landing_tolerance();
// 0.005 mil in database units.
int32_t landing_sort_tolerance();
// The smaller of (smaller extent / 100) and 0.05 mil: the tolerance at which a custom aperture
// is recognised as a standard shape for a landing.
int32_t landing_simplification_tolerance(const APERTURE& aperture);

// The aperture a landing gets for a pad of aperture src: a custom shape that matches a standard
// shape becomes that shape; any other custom shape is straightened (straighten_custom_aperture)
// and drawn at the angle that gives back; with `rectangles`, a custom shape that is a (turned)
// rectangle within the landing tolerance becomes shape R with its angle.
APERTURE landing_aperture(const APERTURE& src, bool rectangles);

struct LANDING {
    lPOINT centre{0, 0};
    APERTURE aperture;
    lPOLY outline;                // relative to the centre
    ITEM_LINK* element = nullptr; // the pad item; null for landings read from a file

    LANDING() = default;
    LANDING(const LANDING& other);
    LANDING(LANDING&& other) noexcept;
    LANDING& operator=(const LANDING& other);
    LANDING& operator=(LANDING&& other) noexcept;
    ~LANDING();

    // A landing of a flashed pad of the region's aperture at pos.
    static LANDING from_pad(const REGION* region, ITEM_LINK* item, lPOINT pos);
    // Outline from the aperture; throws "Invalid landing shape" (the old outline stays).
    void build_outline();
    // Centre turned about the origin, aperture rotation added, outline rebuilt.
    void rotate(double degrees);
    // The outlines coincide within tol (at least 5 database units).
    bool matches(const LANDING& other, int32_t tol) const;
    // ... and the centres lie within tol in x and y.
    bool matches_at(const LANDING& other, int32_t tol) const;
    bool is_rectangular() const;
    bool has_two_sizes() const;
    // A new chain of one group holding a copy of the outline (tag -64), moved so that the middle
    // of its box is the origin.
    lPOLYGROUP_CHAIN outline_group() const;
    // The outline moved to the centre.
    lPOLY placed_outline() const;
    // The outline's box moved to the centre.
    lRECT placed_box() const;

private:
    mutable std::shared_ptr<pkPOLY> index_; // built for outline comparisons (not shared by copies)
    pkPOLY& index() const;
};

// Row classification of a pattern (see landing.cpp for the rules).
struct LANDING_CLASSIFICATION {
    int32_t arrangement = 0; // 1 one row, 2 two matching groups, 4 each by its side, 0 irregular
    int32_t rows = 0;        // 1, 2, 4 or 5 (irregular)
    uint8_t flag = 0;
};

// Side bits of a point against a box: 1 left, 2 right, 4 bottom, 8 top (landing tolerance).
uint32_t side_flags(int32_t x, int32_t y, const lRECT& box);
// The rows value of a plain list of points (pins of a package).
int positions_rows(const std::vector<lPOINT>& points);
// Pair geometry: the landing aperture of ap lies along (or across) the line between the two
// points within one degree.
bool is_pair_geometry(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const APERTURE& ap);

class LANDING_PATTERN {
public:
    std::vector<LANDING> landings;
    int32_t mode = 0; // 0 pair, 1 component, 2 windows
    std::set<int32_t> rotations;
    double angle = 0.0;
    lPOLYGROUP_CHAIN aperture_chain;
    lPOLYGROUP_CHAIN pattern_chain;

    explicit LANDING_PATTERN(int mode = 0);
    LANDING_PATTERN(const LANDING_PATTERN& other);
    LANDING_PATTERN& operator=(const LANDING_PATTERN& other);
    ~LANDING_PATTERN();

    int count() const { return static_cast<int>(landings.size()); }
    // Empties landings, rotations and caches.
    void clear();
    // One landing per item of the region, in list order (pads only).
    void add_region(REGION* region);
    void rotate(double degrees);
    lRECT centre_box() const;
    void clear_centre_box() { centre_box_ = lRECT::empty(); }
    void anchor_first();
    // Canonical order and position; returns the anchor (the first landing's board position).
    lPOINT normalise(double degrees);
    void sort_by_centre();
    int32_t common_round_diameter() const;

    // Layout.
    LANDING_CLASSIFICATION classification() const;
    bool has_cached_classification() const { return classification_ != nullptr; }
    void clear_classification() { classification_.reset(); }
    bool rows_horizontal() const;
    bool on_far_row(lPOINT p) const;
    int arrangement() const;
    // Rows indexed 0 bottom, 1 top, 2 left, 3 right (one row, or three with all in row 2 for a
    // vertical line; empty for an irregular pattern).
    std::vector<std::vector<LANDING>> split_rows() const;

private:
    mutable lRECT centre_box_ = lRECT::empty();
    mutable std::unique_ptr<LANDING_CLASSIFICATION> classification_;
};

// A new package "AutoGenerated" from the landings (pins "1", "2", ... about the middle of the
// centre box, outline the pins' box grown by 5 percent each side) in the given unit.
std::unique_ptr<KRV::Package> landings_to_package(int units, const LANDING_PATTERN& pattern);
