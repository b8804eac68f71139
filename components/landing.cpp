/*
 * Turns pads into landings, compares their shapes and places, and handles a set of them as a
 * pattern that can be turned, ordered, sorted into rows and made into a package. A landing keeps
 * its outline about the origin and its centre apart; the outline is always derived from the
 * aperture, and an index for shape matching is built from it on demand. The pattern caches the box
 * of its centres and its classification. Row detection rests on side_flags, which tells what sides
 * of that box a centre touches.
 */
#include "components/landing.h"

#include "components/Package.h"
#include "database/DCODE_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "foundation/exceptions.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/aperture_outlines.h"
#include "polysets/pkPOLY.h"
#include "view/aperture_straightening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Pi / 180: multiplying gives radians, dividing gives degrees.
constexpr double k_degrees_to_radians = 0.017453292519943295;

// A quick test on the defining values. Custom shapes never pass, since these values alone do not
// settle their contour; they have to be compared by outline.
bool same_aperture(const APERTURE& a, const APERTURE& b) {
    return a.shape == b.shape && a.x == b.x && a.y == b.y && a.rotation == b.rotation &&
           a.shape != k_shape_custom;
}

} // namespace

// Turns counter-clockwise with y pointing up: (10, 0) by 90 degrees gives (0, 10). Results are
// rounded to whole units, so a turn and its reverse may differ by a unit; angle 0 returns the
// point unchanged.
lPOINT turned_about_origin(lPOINT p, double degrees) {
    if (degrees == 0)
        return p;
    const double r = degrees * k_degrees_to_radians;
    const double c = std::cos(r), s = std::sin(r);
    return {round_to_int(p.x * c - p.y * s), round_to_int(p.x * s + p.y * c)};
}

int32_t landing_tolerance() {
    // A tenth of a mil in whole database units: with 254 units per mil, 25.4 becomes 25.
    return round_to_int(double(round_to_int(0.1 * g_db_units_per_mil)));
}

int32_t landing_sort_tolerance() {
    return round_to_int(0.005 * g_db_units_per_mil);
}

// One hundredth of the smaller side, but at most 0.05 mil. With 254 units per mil the limit is 13:
// a side of 1000 gives 10, a side of 5000 gives 13, and a side below 100 gives 0.
int32_t landing_simplification_tolerance(const APERTURE& aperture) {
    const lPOINT size = aperture.get_size(false);
    const int32_t by_size = std::min(size.x, size.y) / 100;
    return std::min(by_size, round_to_int(0.05 * g_db_units_per_mil));
}

APERTURE landing_aperture(const APERTURE& src, bool rectangles) {
    APERTURE a = APERTURE::simplified_copy(src, landing_simplification_tolerance(src));
    // A custom shape left over is turned to lie straight, its turn kept as its rotation, so
    // that the same pad in another turn gives the same macro.
    if (a.shape == k_shape_custom)
        a.set_rotation(straighten_custom_aperture(a));
    // With `rectangles` set, a custom shape is replaced by a true square or rectangle when its
    // contour is one. That holds only for a single group with a contour and no holes; otherwise
    // the custom shape is returned.
    if (a.shape == k_shape_custom && rectangles) {
        lPOLYGROUP_CHAIN chain;
        group_chain_from_aperture(chain, a, true);
        int32_t sides[2] = {0, 0};
        double angle = 0;
        if (chain.head && !chain.head->next && chain.head->polygons && !chain.head->holes() &&
            chain.head->polygons->is_rectangle(sides, &angle)) {
            // A rectangle within the landing tolerance: its sizes along and across its angle.
            a.reset(sides[0] == sides[1] ? k_shape_square : k_shape_rectangle);
            a.x = sides[0];
            a.y = sides[1];
            a.rotation = 0;
            // The angle arrives in radians and is stored in degrees, so half of pi becomes 90.
            a.set_rotation(angle / k_degrees_to_radians);
        }
    }
    return a;
}

// ---------------------------------------------------------------------------------------------
// LANDING

LANDING::LANDING(const LANDING& other)
    : centre(other.centre), aperture(other.aperture), outline(other.outline),
      element(other.element) {}

// Moving takes the built index along, whereas copying leaves it to be built again on demand. The
// source gives up its pad, so after a move only the new landing refers to it.
LANDING::LANDING(LANDING&& other) noexcept
    : centre(other.centre), aperture(other.aperture), outline(std::move(other.outline)),
      element(other.element), index_(std::move(other.index_)) {
    other.element = nullptr;
}

LANDING& LANDING::operator=(const LANDING& other) {
    if (this != &other) {
        centre = other.centre;
        aperture = other.aperture;
        outline = other.outline;
        element = other.element;
        // The index belongs to the old outline and must not outlive it.
        index_.reset();
    }
    return *this;
}

LANDING& LANDING::operator=(LANDING&& other) noexcept {
    if (this != &other) {
        centre = other.centre;
        aperture = other.aperture;
        outline = std::move(other.outline);
        element = other.element;
        other.element = nullptr;
        index_ = std::move(other.index_);
    }
    return *this;
}

LANDING::~LANDING() = default;

// Makes a landing from one pad of a region. The pad item is only referred to, not owned, so it has
// to outlive any use of `element`. A slot without an aperture ends in an error.
LANDING LANDING::from_pad(const REGION* region, ITEM_LINK* item, lPOINT pos) {
    LANDING l;
    l.centre = pos;
    const APERTURE* ap = aperture_of_slot(region->slot);
    if (!ap)
        throw_error("Invalid landing shape");
    l.aperture = landing_aperture(*ap, false);
    l.element = item;
    l.build_outline();
    return l;
}

// Derives the outline from the aperture; it must be called after every change of the aperture. A
// landing is a single contour, so several groups or holes are refused.
void LANDING::build_outline() {
    lPOLYGROUP_CHAIN chain;
    group_chain_from_aperture(chain, aperture, true);
    if (!chain.head || chain.head->next || !chain.head->polygons || chain.head->holes())
        throw_error("Invalid landing shape");
    outline = *chain.head->polygons;
    // The local chain is gone after this function, so the copy must not keep a link to a further
    // polygon in it.
    outline.next = nullptr;
    index_.reset();
}

// Turns the landing about the origin, not about its own centre. The outline is built anew from the
// aperture instead of being turned itself, so repeated turns do not add up rounding errors in its
// points.
void LANDING::rotate(double degrees) {
    centre = turned_about_origin(centre, degrees);
    aperture.set_rotation(aperture.rotation + degrees);
    build_outline();
}

pkPOLY& LANDING::index() const {
    // Built on first use and then kept; the member can change in a const method because it is only
    // a cache. Whatever alters the outline has to reset it.
    if (!index_) {
        index_ = std::make_shared<pkPOLY>(std::make_unique<lPOLYGROUP>(outline));
        index_->ensure_index();
    }
    return *index_;
}

// Compares shape only, as both outlines lie about the origin. The tests go from cheap to costly:
// equal apertures, then the four sides of the boxes, then the contours. `tol` must not be
// negative, since it is passed on unsigned.
bool LANDING::matches(const LANDING& other, int32_t tol) const {
    if (same_aperture(aperture, other.aperture))
        return true;
    // The box test allows at least 5 units, so that it does not reject too early; with a tol of 2
    // the contours are still compared at 2.
    const int32_t t = std::max<int32_t>(tol, 5);
    const lRECT& a = outline.box;
    const lRECT& b = other.outline.box;
    if (std::abs(a.xmin - b.xmin) > t || std::abs(a.xmax - b.xmax) > t ||
        std::abs(a.ymin - b.ymin) > t || std::abs(a.ymax - b.ymax) > t)
        return false;
    lPOINT place;
    return index().matches_within(other.index(), uint32_t(tol), place);
}

bool LANDING::matches_at(const LANDING& other, int32_t tol) const {
    // The distance of the centres is tested first, which spares the contour comparison for
    // landings elsewhere.
    return centre.is_near(other.centre, tol) && matches(other, tol);
}

bool LANDING::is_rectangular() const {
    return aperture.shape == k_shape_square || aperture.shape == k_shape_rectangle;
}

bool LANDING::has_two_sizes() const {
    switch (aperture.shape) {
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_rounded_rect:
    case k_shape_bullet:
        return true;
    default:
        return false;
    }
}

lPOLYGROUP_CHAIN LANDING::outline_group() const {
    lPOLYGROUP_CHAIN chain;
    chain.assign_polygon(outline);
    chain.center_at_origin();
    return chain;
}

lPOLY LANDING::placed_outline() const {
    lPOLY p(outline);
    p.translate(centre);
    return p;
}

// Gives the box of placed_outline without copying and moving the polygon.
lRECT LANDING::placed_box() const {
    lRECT b = outline.box;
    b.xmin += centre.x;
    b.xmax += centre.x;
    b.ymin += centre.y;
    b.ymax += centre.y;
    return b;
}

// ---------------------------------------------------------------------------------------------
// Free helpers

uint32_t side_flags(int32_t x, int32_t y, const lRECT& box) {
    // The bits are 1 for left, 2 for right, 4 for bottom and 8 for top, each within the landing
    // tolerance. In a box from (0, 0) to (1000, 500) with tolerance 25, the point (10, 490) gives
    // 9, a top left corner; 0 means the point touches no side.
    const int64_t t = landing_tolerance();
    uint32_t f = 0;
    if (std::llabs(int64_t(x) - box.xmin) <= t)
        f |= 1;
    if (std::llabs(int64_t(x) - box.xmax) <= t)
        f |= 2;
    if (std::llabs(int64_t(y) - box.ymin) <= t)
        f |= 4;
    if (std::llabs(int64_t(y) - box.ymax) <= t)
        f |= 8;
    return f;
}

namespace {

// The sides mask and counters of a classification over points; inside: -1.
struct SIDE_COUNT {
    // Bit 1 records a point on the bottom or top side, bit 2 one on the left or right side,
    // corners not counted.
    int mask = 0;
    int left = 0, right = 0, bottom = 0, top = 0;
    bool inside = false;
};

SIDE_COUNT count_sides(const std::vector<lPOINT>& points, const lRECT& box) {
    SIDE_COUNT c;
    for (const lPOINT& p : points) {
        const uint32_t f = side_flags(p.x, p.y, box);
        const bool vertical = f & 3, horizontal = f & 12;
        // With the box narrower than the tolerance a point touches both sides; the else counts it
        // once.
        if (f & 1)
            ++c.left;
        else if (f & 2)
            ++c.right;
        if (f & 4)
            ++c.bottom;
        else if (f & 8)
            ++c.top;
        // One point off all sides settles the result, and the counts are then incomplete.
        if (!vertical && !horizontal) {
            c.inside = true;
            return c;
        }
        // Corners belong to both directions and decide nothing, so four corners alone leave the
        // mask at 0.
        if (horizontal && !vertical)
            c.mask |= 1;
        else if (vertical && !horizontal)
            c.mask |= 2;
    }
    return c;
}

lRECT box_of(const std::vector<lPOINT>& points) {
    lRECT b = lRECT::empty();
    for (const lPOINT& p : points)
        b.include_point(p);
    return b;
}

} // namespace

// Returns 1 for no points or a straight horizontal or vertical line, 5 when a point lies inside
// the box, 4 when both directions have points between the corners, and 2 otherwise, four bare
// corners included.
int positions_rows(const std::vector<lPOINT>& points) {
    if (points.empty())
        return 1;
    const lRECT box = box_of(points);
    if (box.xmin >= box.xmax || box.ymin >= box.ymax)
        return 1;
    const SIDE_COUNT c = count_sides(points, box);
    if (c.inside)
        return 5;
    return c.mask == 3 ? 4 : 2;
}

bool is_pair_geometry(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const APERTURE& ap) {
    const APERTURE a = landing_aperture(ap, true);
    const double line = std::atan2(double(y2) - y1, double(x2) - x1) / k_degrees_to_radians;
    // The difference is reduced to a quarter turn, and near 0 or near 90 both mean aligned:
    // rotation 0 against a line at 89.5 degrees leaves -89.5, which is 0.5 from 90 and passes. The
    // sign of fmod follows its first argument, hence the absolute values.
    const double r = std::fmod(a.rotation - line, 90.0);
    return std::fabs(r) <= 1.0 || std::fabs(std::fabs(r) - 90.0) <= 1.0;
}

// ---------------------------------------------------------------------------------------------
// LANDING_PATTERN

LANDING_PATTERN::LANDING_PATTERN(int m) : mode(m) {}

LANDING_PATTERN::LANDING_PATTERN(const LANDING_PATTERN& other)
    : landings(other.landings), mode(other.mode), rotations(other.rotations), angle(other.angle),
      aperture_chain(other.aperture_chain), pattern_chain(other.pattern_chain),
      centre_box_(other.centre_box_) {
    // The cached classification is owned through a unique pointer, so the copy needs one of its
    // own.
    if (other.classification_)
        classification_ = std::make_unique<LANDING_CLASSIFICATION>(*other.classification_);
}

LANDING_PATTERN& LANDING_PATTERN::operator=(const LANDING_PATTERN& other) {
    if (this != &other) {
        // Everything is copied before the first member is replaced, so an exception during copying
        // leaves this pattern unchanged.
        LANDING_PATTERN copy(other);
        landings = std::move(copy.landings);
        mode = copy.mode;
        rotations = std::move(copy.rotations);
        angle = copy.angle;
        aperture_chain = std::move(copy.aperture_chain);
        pattern_chain = std::move(copy.pattern_chain);
        centre_box_ = copy.centre_box_;
        classification_ = std::move(copy.classification_);
    }
    return *this;
}

LANDING_PATTERN::~LANDING_PATTERN() = default;

void LANDING_PATTERN::clear() {
    landings.clear();
    rotations.clear();
    centre_box_ = lRECT::empty();
    classification_.reset();
    aperture_chain.clear();
    pattern_chain.clear();
}

// Appends every pad of the region as a landing; a null region or one of another kind is ignored.
void LANDING_PATTERN::add_region(REGION* region) {
    if (!region || region->kind != KIND_PAD)
        return;
    for (ITEM_LINK* i = region->first_item(); i; i = i->next)
        landings.push_back(LANDING::from_pad(region, i, static_cast<PAD_ITEM*>(i)->pos));
    // The emptied box makes centre_box() compute it again with the new landings.
    centre_box_ = lRECT::empty();
}

void LANDING_PATTERN::rotate(double degrees) {
    for (LANDING& l : landings)
        l.rotate(degrees);
}

lRECT LANDING_PATTERN::centre_box() const {
    // These values mark an empty box, so it is computed on demand. A pattern without landings
    // stays in that state and gets an empty box on each call.
    if (std::abs(centre_box_.xmin) == 0x7FFFFFFF || centre_box_.is_inverted()) {
        lRECT b = lRECT::empty();
        for (const LANDING& l : landings)
            b.include_point(l.centre);
        centre_box_ = b;
    }
    return centre_box_;
}

void LANDING_PATTERN::anchor_first() {
    if (landings.empty())
        return;
    // The value is copied, because the loop sets the first centre to (0, 0) before the others are
    // reduced by it.
    const lPOINT first = landings.front().centre;
    for (LANDING& l : landings)
        l.centre = l.centre - first;
    centre_box_ = lRECT::empty();
}

void LANDING_PATTERN::sort_by_centre() {
    std::stable_sort(landings.begin(), landings.end(),
                     [](const LANDING& a, const LANDING& b) { return a.centre < b.centre; });
}

// Turns the pattern back by `degrees`, orders its landings and moves the first one to the origin.
// The result is where that landing was before, so turning the pattern by `degrees` and adding the
// result puts it back, apart from rounding.
lPOINT LANDING_PATTERN::normalise(double degrees) {
    rotate(-degrees);
    centre_box_ = lRECT::empty();
    sort_by_centre();
    const int32_t t = landing_sort_tolerance();
    for (size_t i = 0; i + 1 < landings.size(); ++i) {
        const lPOINT a = landings[i].centre, b = landings[i + 1].centre;
        // Centres that should share an x can differ slightly after the turn, which upsets their
        // order by y. With a tolerance of 5, (100, 300) followed by (102, 50) is swapped. It is
        // one pass over neighbours, not a second sort.
        if (int64_t(b.x) - a.x < t && b.y < a.y)
            std::swap(landings[i], landings[i + 1]);
    }
    lPOINT anchor{0, 0};
    // This has to happen before anchor_first, which sets that centre to (0, 0).
    if (!landings.empty())
        anchor = turned_about_origin(landings.front().centre, degrees);
    anchor_first();
    return anchor;
}

// Returns the diameter shared by all landings, or 0 when the pattern is empty, a landing is not a
// circle or the diameters differ at all.
int32_t LANDING_PATTERN::common_round_diameter() const {
    if (landings.empty())
        return 0;
    const int32_t d = landings.front().aperture.x;
    for (const LANDING& l : landings)
        if (l.aperture.shape != k_shape_circle || l.aperture.x != d)
            return 0;
    return d;
}

LANDING_CLASSIFICATION LANDING_PATTERN::classification() const {
    if (classification_)
        return *classification_;
    const lRECT box = centre_box();
    LANDING_CLASSIFICATION c;
    if (box.xmin >= box.xmax || box.ymin >= box.ymax) {
        c.rows = 1;
        // For two landings in line each one counts as its own row, so the flag is set when they
        // stand one above the other. For any other number in line it is set when the line is
        // horizontal.
        if (landings.size() == 2) {
            c.arrangement = 2;
            c.flag = landings.front().centre.x == landings.back().centre.x;
        } else {
            c.arrangement = 1;
            c.flag = box.ymin == box.ymax;
        }
    } else {
        std::vector<lPOINT> points;
        for (const LANDING& l : landings)
            points.push_back(l.centre);
        const SIDE_COUNT s = count_sides(points, box);
        if (s.inside)
            return LANDING_CLASSIFICATION{0, 5, 0}; // irregular: not cached
        if (s.mask == 3) {
            c = {4, 4, 0};
        } else {
            c.rows = 2;
            // Arrangement 2 needs equal counts on opposite sides. Centres (0, 0), (100, 0) and
            // (50, 100) give left 1, right 1, bottom 2 and top 1, hence 4; two horizontal rows of
            // four give 2. The flag is set when points between the corners lie on the bottom or
            // top.
            c.arrangement = (s.left == s.right && s.bottom == s.top) ? 2 : 4;
            c.flag = uint8_t(s.mask & 1);
        }
    }
    classification_ = std::make_unique<LANDING_CLASSIFICATION>(c);
    return c;
}

// Patterns with more than two rows count as horizontal. For a straight line the box is asked
// instead of the flag, whose meaning is different for a pair.
bool LANDING_PATTERN::rows_horizontal() const {
    const LANDING_CLASSIFICATION c = classification();
    if (c.rows > 2)
        return true;
    const lRECT box = centre_box();
    if (box.xmin < box.xmax && box.ymin < box.ymax)
        return c.flag != 0;
    return box.ymin == box.ymax;
}

bool LANDING_PATTERN::on_far_row(lPOINT p) const {
    const LANDING_CLASSIFICATION c = classification();
    const lRECT box = centre_box();
    // The far row is the right edge when the flag is 0 and the top edge otherwise; for a pair in
    // line this picks the second landing along the line.
    return c.flag == 0 ? p.x == box.xmax : p.y == box.ymax;
}

// Mode 0 has a fixed arrangement and needs no classification.
int LANDING_PATTERN::arrangement() const {
    return mode == 0 ? 2 : classification().arrangement;
}

// Distributes the landings over bottom (0), top (1), left (2) and right (3). The size of the
// result varies: a vertical line gives three lists with only the last filled, a horizontal line
// gives one, and a landing off all sides gives an empty result, so callers must check the size
// before indexing.
std::vector<std::vector<LANDING>> LANDING_PATTERN::split_rows() const {
    const lRECT box = centre_box();
    std::vector<std::vector<LANDING>> rows;
    if (box.xmin >= box.xmax || box.ymin >= box.ymax) {
        if (box.xmin == box.xmax) {
            rows.resize(3);
            rows[2] = landings;
        } else {
            rows.resize(1);
            rows[0] = landings;
        }
        return rows;
    }
    rows.resize(4);
    // Corners are set aside until the other landings show which direction the rows run. The
    // pointers stay valid because the landings do not change here.
    std::vector<const LANDING*> corners;
    std::vector<uint32_t> corner_flags;
    for (const LANDING& l : landings) {
        const uint32_t f = side_flags(l.centre.x, l.centre.y, box);
        const bool vertical = f & 3, horizontal = f & 12;
        if (!vertical && !horizontal)
            return {};
        if (vertical && horizontal) {
            corners.push_back(&l);
            corner_flags.push_back(f);
        } else if (f & 4)
            rows[0].push_back(l);
        else if (f & 8)
            rows[1].push_back(l);
        else if (f & 1)
            rows[2].push_back(l);
        else
            rows[3].push_back(l);
    }
    // Corners join bottom and top when the bottom already has a landing between its corners,
    // otherwise left and right. Two horizontal rows of four thus come out as four and four, and
    // four bare corners as a left and a right pair. Corners are appended last, so a row is not in
    // order of position.
    const bool to_bottom_top = !rows[0].empty();
    for (size_t i = 0; i < corners.size(); ++i) {
        const uint32_t f = corner_flags[i];
        if (to_bottom_top)
            rows[(f & 4) ? 0 : 1].push_back(*corners[i]);
        else
            rows[(f & 1) ? 2 : 3].push_back(*corners[i]);
    }
    return rows;
}

std::unique_ptr<KRV::Package> landings_to_package(int units, const LANDING_PATTERN& pattern) {
    auto package = std::make_unique<KRV::Package>();
    package->name = "AutoGenerated";
    package->manufacturerPartNumber = "Unknown";
    package->units = units;
    package->pitch = 0;
    package->padWidthLowFactor = 0.3;
    package->padWidthHighFactor = 1.4;
    const double per_unit = db_units_per(units);
    // The scale turns database units into the package's units; if the unit gives no positive size,
    // the values are kept as they are.
    const double scale = per_unit > 0 ? 1.0 / per_unit : 1.0;
    const lRECT cb = pattern.centre_box();
    // The middle of the centres becomes the package's origin. The sums are formed in 64 bits, as
    // two large coordinates could exceed 32.
    const lPOINT m{int32_t((int64_t(cb.xmin) + cb.xmax) / 2),
                   int32_t((int64_t(cb.ymin) + cb.ymax) / 2)};
    lRECT pins = lRECT::empty();
    int k = 0;
    for (const LANDING& l : pattern.landings) {
        // The shift is made on a copy, so the pattern stays as it was.
        LANDING copy(l);
        copy.centre = copy.centre - m;
        const lPOLY placed = copy.placed_outline();
        pins.include(placed.box);
        KRV::PackagePin pin;
        // Pins are numbered from 1 in the order of the landings, so sorting the pattern beforehand
        // changes the names.
        pin.name.Format("%d", ++k);
        pin.outline = KRV::PackagePolygon::from_lpoly(placed, scale);
        package->pins.push_back(std::move(pin));
    }
    if (!pins.is_inverted()) {
        // The outline is the box of the pads with 5 percent of its size added on each side: a
        // width of 2000 grows by 100 left and right to 2200. Without landings the box is still
        // inverted and no outline is added.
        const int32_t gx = round_to_int(0.05 * (double(pins.xmax) - pins.xmin));
        const int32_t gy = round_to_int(0.05 * (double(pins.ymax) - pins.ymin));
        const lRECT grown{pins.xmin - gx, pins.ymin - gy, pins.xmax + gx, pins.ymax + gy};
        package->outlines.push_back(KRV::PackagePolygon::from_lpoly(lPOLY(grown), scale));
    }
    package->compute_box();
    return package;
}
