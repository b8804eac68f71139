// The apertures of the pair models (homebase, inverted homebase, V homebase, custom pair): the
// single aperture is built in the local frame of the pair (first pad at the origin, the pair
// axis along +x) and mirrored onto the second pad.

#include "stencil/stencil_aperture_geometry.h"
#include "stencil/stencil_model.h"

#include "database/DCODE_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/round_to_int.h"
#include "foundation/values_with_units.h"
#include "geometry/LINE_ABC.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lPOLY_EDGE.h"
#include "layers_dcodes/dcode_operations.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Builds the solder paste openings for a pair of pads. pair_apertures reduces the first pad to its
// target size, takes a single aperture from a custom shape, a D code or homebase_aperture, and
// assemble_pair joins it with its mirror image. The shape builders work in a frame centred on the
// pad with the partner towards +x, so vertical pairs are swapped on the way in and turned on the
// way out. The builders do not check the common sizes themselves: homebase_aperture must validate
// them first. Unusable sizes end in an exception.
[[noreturn]] void invalid_dimensions() {
    throw KRV_EXCEPTION("Invalid stencil dimensions");
}

// A clockwise arc from `from` to `to` about `centre` with radius r.
void add_clockwise_arc(lPOLY_COLLECTOR& c, lPOINT from, lPOINT to, lPOINT centre, int32_t r) {
    lPOLY_EDGE e;
    // The edge keeps its ends relative to the centre, not as board points.
    e.centre = centre;
    e.start = from - centre;
    e.end = to - centre;
    e.radius = r;
    e.flags = EDGE_ARC;
    c.add_edge(e);
}

// The arc from p1 through pm to p2 (straight when the three are collinear).
void add_arc_through(lPOLY_COLLECTOR& c, lPOINT p1, lPOINT pm, lPOINT p2) {
    lPOLY_EDGE e;
    e.set_arc_3_points(p1, pm, p2);
    if (e.is_arc())
        c.add_edge(e);
    else {
        c.add_point(p1);
        c.add_point(p2);
    }
}

// The collected polygon as a group in front of the chain; the collector is emptied.
void push_collected(lPOLYGROUP_CHAIN& chain, lPOLY_COLLECTOR& c) {
    // Groups go in at the front, so of a split shape the lower half, built last, comes first in
    // the chain.
    chain.push_front(group_from_collector(c));
    c.reset();
}

void build_homebase(lPOLYGROUP_CHAIN& out, const PAIR_SHAPE_SIZES& s, int32_t hw, int32_t hh,
                    int32_t hn) {
    // S is the length of the straight top edge; from its end the taper falls to the nose. With hw
    // 500, hh 400, hn 100 and S 300 it runs from (-200, 400) to (500, 100).
    const int32_t S = s.shoulder;
    // The tapers: a circle touching the top edge at vertex 2 (or the end edge at vertex 3).
    int32_t r = 0;
    lPOINT centre{0, 0};
    if (s.rounded) {
        // a is the horizontal run of the taper and b its drop. A circle tangent to the top edge at
        // vertex 2 and passing through vertex 3 has r = (a*a + b*b) / (2b). With a = 700 and b =
        // 300 that is 290000 / 300, rounded to 967, centred at (-200, -567). For a steeper taper
        // the roles swap and the circle is tangent to the end edge. Dividing by the shorter side
        // keeps r at least that long, so the arc spans no more than a quarter turn.
        const double a = 2.0 * hw - S, b = double(hh) - hn;
        const double q = (a * a + b * b) / 2.0;
        if (a >= b && b != 0) {
            r = round_to_int(q / b);
            centre = {S - hw, hh - r};
        } else if (a != 0) {
            r = round_to_int(q / a);
            centre = {hw - r, hn};
        }
    }
    const lPOINT v1{-hw, hh}, v2{S - hw, hh}, v3{hw, hn}, v4{hw, -hn}, v5{S - hw, -hh},
        v6{-hw, -hh};
    const lPOINT lower_centre{centre.x, -centre.y};
    lPOLY_COLLECTOR c;
    c.add_point(v1);
    if (r != 0)
        add_clockwise_arc(c, v2, v3, centre, r);
    else {
        c.add_point(v2);
        c.add_point(v3);
    }
    // Closes the upper half along y = hn and starts the lower half at y = -hn, leaving a band as
    // high as the nose open between them.
    if (s.split) {
        c.add_point(-hw, hn);
        push_collected(out, c);
        c.add_point(-hw, -hn);
    }
    if (r != 0)
        add_clockwise_arc(c, v4, v5, lower_centre, r);
    else {
        c.add_point(v4);
        c.add_point(v5);
    }
    c.add_point(v6);
    push_collected(out, c);
}

void build_homebase_v(lPOLYGROUP_CHAIN& out, const PAIR_SHAPE_SIZES& s, int32_t hw, int32_t hh) {
    // A rectangle with a V cut into the side facing the partner: S is the depth of the cut and F
    // the height left at each corner. With hw 500, hh 400, S 300 and F 100 the cut runs (500,
    // 300), (200, 0), (500, -300).
    const int32_t S = s.shoulder, F = s.feet;
    lPOLY_COLLECTOR c;
    for (const lPOINT p : {lPOINT{-hw, hh}, lPOINT{hw, hh}, lPOINT{hw, hh - F}, lPOINT{hw - S, 0},
                           lPOINT{hw, F - hh}, lPOINT{hw, -hh}, lPOINT{-hw, -hh}})
        c.add_point(p);
    push_collected(out, c);
}

void build_inverted_plain(lPOLYGROUP_CHAIN& out, const PAIR_SHAPE_SIZES& s, int32_t hw,
                          int32_t hh, int32_t hn) {
    // Below each foot the outline steps back by m and then slants to the notch floor at hw - S.
    // Limiting m to S keeps the step from passing that floor when the feet are higher than the
    // notch is deep. With hw 500, hh 400, hn 100, S 300 and F 100 the upper side is (500, 300),
    // (400, 300), (200, 100).
    const int32_t S = s.shoulder, F = s.feet, m = std::min(F, S);
    const lPOINT upper[] = {{-hw, hh}, {hw, hh}, {hw, hh - F}, {hw - m, hh - F}, {hw - S, hn}};
    const lPOINT lower[] = {{hw - S, -hn}, {hw - m, F - hh}, {hw, F - hh}, {hw, -hh}, {-hw, -hh}};
    lPOLY_COLLECTOR c;
    for (const lPOINT& p : upper)
        c.add_point(p);
    if (s.split) {
        c.add_point(-hw, hn);
        push_collected(out, c);
        c.add_point(-hw, -hn);
    }
    for (const lPOINT& p : lower)
        c.add_point(p);
    push_collected(out, c);
}

void build_inverted_simple(lPOLYGROUP_CHAIN& out, const PAIR_SHAPE_SIZES& s, int32_t hw,
                           int32_t hh) {
    const int32_t S = s.shoulder, F = s.feet;
    lPOLY_COLLECTOR c;
    c.add_point(-hw, hh);
    c.add_point(hw, hh);
    // One arc from foot to foot through the deepest point of the notch. A depth of 0 puts the
    // three points in line, and the side becomes straight.
    add_arc_through(c, {hw, hh - F}, {hw - S, 0}, {hw, F - hh});
    c.add_point(hw, -hh);
    c.add_point(-hw, -hh);
    push_collected(out, c);
}

// The point where the segment from cu towards k leaves the circle of radius hf about cu.
lPOINT tangent_point(lPOINT cu, lPOINT k, int32_t hf) {
    // The line through the circle's centre meets it on both sides; the point inside the box
    // spanned by cu and k is the one facing k.
    const dEND_PTS m = intersect_line_circle(LINE_ABC(cu, k), CIRCLE{cu.x, cu.y, double(hf)});
    if (m.is_none())
        invalid_dimensions();
    const double x1 = std::min(cu.x, k.x), x2 = std::max(cu.x, k.x);
    const double y1 = std::min(cu.y, k.y), y2 = std::max(cu.y, k.y);
    const dPOINT& p = (m.p2.x >= x1 && m.p2.x <= x2 && m.p2.y >= y1 && m.p2.y <= y2) ? m.p2 : m.p1;
    return {round_to_int(p.x), round_to_int(p.y)};
}

void build_inverted_rounded(lPOLYGROUP_CHAIN& out, const PAIR_SHAPE_SIZES& s, int32_t hw,
                            int32_t hh) {
    const int32_t S = s.shoulder, F = s.feet, hf = F / 2;
    if (F > S)
        invalid_dimensions();
    // Centres of the round foot ends, which have radius hf and touch the outer edge and the side
    // facing the partner.
    const lPOINT cu{hw - hf, hh - hf}, cl{hw - hf, hf - hh};
    lPOLY_COLLECTOR c;
    if (s.split) {
        // Two feet with round ends; the whole band between them stays open.
        c.add_point(-hw, hh);
        add_clockwise_arc(c, {hw - hf, hh}, {hw, hh - hf}, cu, hf);
        add_clockwise_arc(c, {hw, hh - hf}, {hw - hf, hh - F}, cu, hf);
        c.add_point(-hw, hh - F);
        push_collected(out, c);
        c.add_point(-hw, F - hh);
        add_clockwise_arc(c, {hw - hf, F - hh}, {hw, hf - hh}, cl, hf);
        add_clockwise_arc(c, {hw, hf - hh}, {hw - hf, -hh}, cl, hf);
        c.add_point(-hw, -hh);
        push_collected(out, c);
        return;
    }
    // The notch: a circle on the axis touching both round foot ends.
    const double cc = double(hh) - hf, d = S;
    // The notch circle passes through (hw - S, 0) and touches the foot circles from outside, so
    // its centre lies R + hf from cu; solving that for R gives this formula. With hh 400, hf 50
    // and S 300, cc is 350 and R = 182500 / 600, rounded to 304. A depth of 0 would divide by
    // zero, so it yields 0 and is refused below.
    const int32_t R = d == 0 ? 0 : round_to_int((cc * cc + d * d - 2.0 * hf * d) / (2.0 * d));
    if (R < 1)
        invalid_dimensions();
    const lPOINT k{hw - S + R, 0};
    // Both arcs meet here without a corner, because touching circles share the point on the line
    // between their centres. With hw 500 in the example above, k is (504, 0) and t is (458, 301).
    const lPOINT t = tangent_point(cu, k, hf);
    const lPOINT t_mirror{t.x, -t.y};
    c.add_point(-hw, hh);
    add_arc_through(c, {hw - hf, hh}, {hw, hh - hf}, t);
    add_arc_through(c, t, {hw - S, 0}, t_mirror);
    add_arc_through(c, t_mirror, {hw, hf - hh}, {hw - hf, -hh});
    c.add_point(-hw, -hh);
    push_collected(out, c);
}

// The pair: the single aperture chain over the first pad and its mirror image (about the y axis,
// moved by the pitch) over the second; mirrored_first puts the mirror image in front. Turned by a
// quarter when the pair stands vertically.
lPOLYGROUP_CHAIN assemble_pair(const lPOLYGROUP_CHAIN& single, int32_t pitch, bool vertical,
                               bool mirrored_first) {
    lPOLYGROUP_CHAIN pair(single);
    lPOLYGROUP_CHAIN mirrored(single);
    mirrored.mirror(true);
    mirrored.translate({pitch, 0});
    if (mirrored_first)
        pair.splice_front(mirrored.head);
    else
        pair.push_back(mirrored.head);
    // The groups now belong to pair, so mirrored must let go of them.
    mirrored.head = nullptr;
    if (vertical)
        pair.rotate_quarter_turns(1);
    // The mirror image runs the other way round: one orientation for all.
    pair.orient(true);
    return pair;
}

} // namespace

lPOLYGROUP* group_from_collector(lPOLY_COLLECTOR& collector) {
    return new lPOLYGROUP(lPOLY::from_collector(collector));
}

lPOLYGROUP* centred_rectangle_group(int w, int h) {
    // Taking the far corner as x0 + w keeps odd sizes exact: a width of 5 runs from -2 to 3.
    const int32_t x0 = -(w / 2), y0 = -(h / 2);
    return new lPOLYGROUP(lPOLY(lRECT{x0, y0, x0 + w, y0 + h}));
}

void offset_outline_towards(lPOLYGROUP_CHAIN& chain, int32_t w, int32_t h) {
    const lRECT box = chain.get_bbox();
    // One offset serves both directions, so the smaller change wins. A 100 x 60 outline aimed at
    // 90 x 40 has changes of -10 and -20, moves each edge in by 10 and ends at 80 x 40. A change
    // of one unit halves to 0 and leaves the outline alone.
    const int64_t change = std::min(int64_t(w) - (int64_t(box.xmax) - box.xmin),
                                    int64_t(h) - (int64_t(box.ymax) - box.ymin));
    if (change / 2 != 0)
        chain.offset_edgewise(int32_t(change / 2));
    chain.remove_empty();
}

lPOLYGROUP_CHAIN homebase_aperture(const PAIR_SHAPE_SIZES& s) {
    const int32_t hw = s.width / 2, hh = s.height / 2, hn = s.nose / 2;
    if (s.shoulder >= s.width || s.shoulder < 0)
        throw KRV_EXCEPTION("Invalid shoulder dimension");
    // The V shape is exempt because its builder takes no nose.
    if (s.kind != STENCIL_HOMEBASE_V && (s.nose >= s.height || s.nose < 0))
        throw KRV_EXCEPTION("Invalid nose dimension");
    // A width or height of 1 passes the caller's check but halves to 0 here.
    if (hw == 0 || hh == 0)
        invalid_dimensions();
    // Feet must stay below half the height, or the upper and lower foot would meet and close the
    // notch. The plain homebase has no feet.
    if (s.kind != STENCIL_HOMEBASE && (s.feet >= hh || s.feet < 0))
        invalid_dimensions();
    lPOLYGROUP_CHAIN out;
    switch (s.kind) {
    case STENCIL_HOMEBASE:
        build_homebase(out, s, hw, hh, hn);
        break;
    case STENCIL_HOMEBASE_V:
        build_homebase_v(out, s, hw, hh);
        break;
    case STENCIL_INVERTED_HOMEBASE:
        if (!s.rounded)
            build_inverted_plain(out, s, hw, hh, hn);
        else if (s.simple)
            build_inverted_simple(out, s, hw, hh);
        else
            build_inverted_rounded(out, s, hw, hh);
        break;
    default:
        invalid_dimensions();
    }
    out.remove_empty();
    if (out.is_empty())
        invalid_dimensions();
    return out;
}

lPOLYGROUP_CHAIN STENCIL_MODEL::pair_apertures() {
    if (kind < STENCIL_HOMEBASE || kind > STENCIL_CUSTOM_PAIR)
        throw KRV_EXCEPTION(format_string("A stencil model of kind %d makes no pair apertures",
                                          int(kind)));
    if (pattern.landings.empty())
        invalid_dimensions();
    const LANDING& first = pattern.landings.front();
    const LANDING& last = pattern.landings.back();
    const int64_t dx = std::llabs(int64_t(last.centre.x) - first.centre.x);
    const int64_t dy = std::llabs(int64_t(last.centre.y) - first.centre.y);
    // Equal distances count as vertical, and so does a pattern whose first and last landing
    // coincide.
    const bool vertical = dy >= dx;
    const int32_t pitch =
        vertical ? int32_t(dy) : round_to_int(std::sqrt(double(dx) * dx + double(dy) * dy));
    lPOINT size = first.aperture.get_size(true);
    // From here on x runs along the pair axis, so left and right amounts act along it and bottom
    // and top across it.
    if (vertical)
        std::swap(size.x, size.y);
    const STENCIL_SIZE reduced = options.apply_reduce_expand(size.x, size.y);
    const int32_t W = reduced.w, H = reduced.h;
    if (W < 1 || H < 1)
        invalid_dimensions();
    // Reads the amounts that apply_reduce_expand has just stored, so it must come after that call.
    const lPOINT off = options.centre_shift();

    if (kind == STENCIL_CUSTOM_PAIR && dcode == 0) {
        // The pattern's own custom shape, unchanged; the reduced size served the check above.
        if (pattern.aperture_chain.is_empty())
            invalid_dimensions();
        // The shift is applied to a copy; moving the pattern's own chain would add the shift again
        // on the next call.
        lPOLYGROUP_CHAIN moved(pattern.aperture_chain);
        moved.translate(off);
        return assemble_pair(moved, pitch, vertical, false);
    }

    pattern.aperture_chain.clear();
    if (kind == STENCIL_CUSTOM_PAIR) {
        const APERTURE* source = find_dcode(dcode) ? find_dcode_aperture(dcode) : nullptr;
        if (!source)
            throw_error("D%d is undefined", int(dcode));
        APERTURE a = landing_aperture(*source, false);
        if (a.shape == k_shape_square) {
            // A square has one size, but the reduced pad may need two: 500 reduced to 450 x 400
            // has to shrink by 50 and 100.
            a.shape = k_shape_rectangle;
            a.y = a.x;
        } else if (a.shape == k_shape_custom && (off.x != 0 || off.y != 0)) {
            // The outline is offset by the same amount on every side, which cannot express a
            // shifted centre.
            throw KRV_EXCEPTION("Asymmetrical reduce/expand not supported for custom shapes (M)");
        }
        // Brings the D code into the frame along +x; assemble_pair later turns the finished pair
        // back.
        if (vertical)
            a.rotate(90, true, false);
        if (a.shape == k_shape_custom) {
            // A custom outline is offset evenly towards the reduced size (swelling its
            // primitives one by one does not keep the shape).
            group_chain_from_aperture(pattern.aperture_chain, a, true);
            offset_outline_towards(pattern.aperture_chain, W, H);
        } else {
            const lPOINT extent = a.get_size(true);
            if (!swell_aperture(a, true, W - extent.x, H - extent.y, true))
                invalid_dimensions();
            group_chain_from_aperture(pattern.aperture_chain, a, true);
        }
        if (pattern.aperture_chain.is_empty())
            invalid_dimensions();
    } else {
        PAIR_SHAPE_SIZES s;
        s.kind = kind;
        s.width = W;
        s.height = H;
        s.split = split;
        s.rounded = rounded;
        s.simple = simple;
        const bool one_arc = kind == STENCIL_INVERTED_HOMEBASE && rounded && simple;
        // The single-arc shape has no nose, so its text is not evaluated.
        if (!one_arc)
            s.nose = VALUE_OR_PERCENT(kind == STENCIL_HOMEBASE ? homebase_nose.GetString()
                                                               : inverted_nose.GetString())
                         .to_db(H);
        // For the inverted and V shapes this field carries the notch depth. Percentages here are
        // of W, along the pair axis, while nose and feet refer to H: 40% of an H of 800 is 320.
        s.shoulder = VALUE_OR_PERCENT(kind == STENCIL_HOMEBASE ? homebase_shoulder.GetString()
                                                               : depth.GetString())
                         .to_db(W);
        if (kind != STENCIL_HOMEBASE)
            s.feet = VALUE_OR_PERCENT(feet.GetString()).to_db(H);
        pattern.aperture_chain = homebase_aperture(s);
        // Turned before the shift below, so that the shift keeps its direction, and before
        // mirroring, so that both pads end up facing outwards.
        if (options.facing_out)
            pattern.aperture_chain.rotate_quarter_turns(2);
    }
    pattern.aperture_chain.translate(off);
    return assemble_pair(pattern.aperture_chain, pitch, vertical, true);
}
