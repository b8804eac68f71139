// Coordinate blocks of the Gerber reader: moves, draws, arcs, flashes, regions and the
// rectangle block.

#include "database/db_lengths.h"
#include "foundation/COORD_FORMAT.h"
#include "foundation/TEXT_BLOCK_READER.h"
#include "foundation/c_number.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "geometry/distance.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"

#include <cmath>
#include <cstdlib>
#include <exception>

namespace {

constexpr uint32_t k_mask_x = 1u << 1, k_mask_y = 1u << 2, k_mask_i = 1u << 3, k_mask_j = 1u << 4,
                   k_mask_d = 1u << 5, k_mask_t = 1u << 7;

int64_t add_saturated(int64_t a, int64_t b) {
    constexpr int64_t cap = 100000000000000000LL;
    const int64_t s = a + b; // both at most 1e17 in magnitude: no overflow
    return s > cap ? cap : s < -cap ? -cap : s;
}

int64_t cross(const lPOINT& a, const lPOINT& b) {
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}

lPOINT diff(const lPOINT& a, const lPOINT& b) {
    return {a.x - b.x, a.y - b.y};
}

} // namespace

bool GerberReader::FilePointToDb(int64_t rx, int64_t ry, lPOINT& out) const {
    const dPOINT p = g_import_transform.apply_real(double(rx), double(ry));
    const double x = p.x - offset_x_, y = p.y - offset_y_;
    if (!(std::fabs(x) <= MAX_VALID_COORD) || !(std::fabs(y) <= MAX_VALID_COORD))
        return false;
    out = {round_to_int(x), round_to_int(y)};
    return std::abs(out.x) <= MAX_VALID_COORD && std::abs(out.y) <= MAX_VALID_COORD;
}

bool GerberReader::NextPoint(int64_t& rx, int64_t& ry) {
    if (absolute_) {
        rx = f_.x;
        ry = f_.y;
    } else {
        rx = add_saturated(last_file_x_, f_.x);
        ry = add_saturated(last_file_y_, f_.y);
        f_.x = f_.y = 0;
    }
    lPOINT p;
    if (FilePointToDb(rx, ry, p)) {
        current_ = p;
        return true;
    }
    const CString text = block_text();
    const dPOINT d = g_import_transform.apply_real(double(rx), double(ry));
    if (file_.display_text.IsEmpty()) {
        const CString point =
            "X" + format_db_length_d(d.x - offset_x_) + " Y" + format_db_length_d(d.y - offset_y_);
        const CString described = DescribeCoordFormat(
            COORD_FORMAT::of(format_.leading_zeros_omitted(), absolute_, format_.metric(),
                             format_.integer_digits, format_.decimal_digits));
        const CString largest = format_db_length(MAX_VALID_COORD);
        note_problem(format_message(true, 4, file_.shown_name().GetString(), largest.GetString(),
                                    text.GetString(), point.GetString(), described.GetString()));
        report_error(4, file_.shown_name().GetString(), largest.GetString(), text.GetString(),
                     point.GetString(), described.GetString());
    } else {
        const CString largest = format_db_length(MAX_VALID_COORD);
        note_problem(format_message(true, 60, largest.GetString()));
        report_error(60, largest.GetString());
    }
    abort_read(-1);
}

void GerberReader::queue_draw(const lPOINT& a, const lPOINT& b) {
    sink_->draw(a, b);
}

void GerberReader::RecordFlashPosition(int64_t px, int64_t py, int32_t dcode) {
    last_flash_x_ = px;
    last_flash_y_ = py;
    last_flash_dcode_ = dcode;
    if (warned_undefined_shape_ || current_block_ || region_ != 0 ||
        !file_.display_text.IsEmpty() || file_.quiet || !file_.apertures_defined)
        return;
    const int shape = sink_->dcode_shape(dcode);
    if (shape >= 0 && shape != k_shape_undefined && shape != k_shape_none)
        return;
    warned_undefined_shape_ = true;
    note_problem(format_message(false, 82, dcode));
    if (!ask_warning(82, 1, dcode))
        abort_read(-1);
}

void GerberReader::CloseRegion(bool from_current, bool finish) {
    if (finish && region_ == 2)
        queue_draw(from_current ? current_ : previous_, region_start_);
    if (region_ == 2)
        sink_->region_contour(false, finish);
    region_ = 0;
}

void GerberReader::choose_quadrant_signs(int64_t& i, int64_t& j, bool ccw) const {
    const bool direction = ccw != g_import_transform.one_axis_mirror();
    const lPOINT start = previous_, end = current_;
    double best_score = 0;
    int64_t best_i = i, best_j = j;
    bool found = false;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2) {
            lPOINT c;
            if (!FilePointToDb(add_saturated(last_file_x_, sx * i),
                               add_saturated(last_file_y_, sy * j), c))
                continue;
            const double ax = double(start.x) - c.x, ay = double(start.y) - c.y;
            const double bx = double(end.x) - c.x, by = double(end.y) - c.y;
            const double rs = std::hypot(ax, ay), re = std::hypot(bx, by);
            // Counter-clockwise turn from the start vector to the end vector, in [0, 2 pi).
            double turn = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
            if (turn < 0)
                turn += 2 * 3.14159265358979323846;
            const double sweep =
                direction ? turn : (turn == 0 ? 0 : 2 * 3.14159265358979323846 - turn);
            // Arcs beyond a quarter turn are only taken when no candidate is within one.
            const double score = std::fabs(rs - re) + (sweep > 1.5708 + 1e-3 ? 1e18 : 0);
            if (!found || score < best_score) {
                found = true;
                best_score = score;
                best_i = sx * i;
                best_j = sy * j;
            }
        }
    i = best_i;
    j = best_j;
}

bool GerberReader::ProcessArcBlock(int64_t px, int64_t py) {
    int64_t i = (f_.mask & k_mask_i) ? f_.i : 0;
    int64_t j = (f_.mask & k_mask_j) ? f_.j : 0;
    if (i == 0 && j == 0)
        return false;
    const bool ccw = modal_ == 3;
    const lPOINT start = previous_, end = current_;
    const bool quadrant = !full_circle_arcs_;
    if (quadrant) {
        if (i < 0 || j < 0) {
            ReportBlockError(72, false);
        } else {
            // Single-quadrant offsets are unsigned: of the four centres they allow, the one
            // from which the arc turns at most 90 degrees in its direction with the most
            // equal radii is meant.
            choose_quadrant_signs(i, j, ccw);
        }
    }
    lPOINT c;
    if (!FilePointToDb(add_saturated(last_file_x_, i), add_saturated(last_file_y_, j), c)) {
        if (start == end)
            return false;
        queue_draw(start, end);
        return true;
    }
    bool full_circle = false;
    if (start == end) {
        // The same raw point in 360-degree mode is a full circle; in single-quadrant mode an arc
        // cannot turn more than 90 degrees, so it has zero length.
        if (px != last_file_x_ || py != last_file_y_ || quadrant)
            return false;
        full_circle = true;
    }
    lPOINT centre = c;
    lPOINT arc_start = start, arc_end = end;
    lPOINT connector_from, connector_to;
    bool connector = false;
    if (!full_circle) {
        const lPOINT chord = diff(end, start);
        if (cross(chord, diff(c, start)) == 0) {
            const lPOINT foot = closest_point_on_segment(END_PTS(start, end), c.x, c.y);
            if (std::llabs(int64_t(foot.x) - c.x) > 1 || std::llabs(int64_t(foot.y) - c.y) > 1) {
                queue_draw(start, end);
                return true;
            }
            centre = mid_point(start, end);
        } else {
            // The best centre: the point of the chord's perpendicular bisector nearest to the
            // file's centre.
            const double mx = (double(start.x) + end.x) / 2, my = (double(start.y) + end.y) / 2;
            const double len = std::hypot(double(chord.x), double(chord.y));
            const double ux = -chord.y / len, uy = chord.x / len;
            const double t = (c.x - mx) * ux + (c.y - my) * uy;
            const double bx = mx + t * ux, by = my + t * uy;
            if (!(std::fabs(bx) <= MAX_VALID_COORD && std::fabs(by) <= MAX_VALID_COORD))
                return false;
            const lPOINT best{round_to_int(bx), round_to_int(by)};
            const int32_t deviation = round_to_int(std::hypot(c.x - bx, c.y - by));
            bool inexact = false;
            if (deviation > 0 && sink_->contour_takes_arcs()) {
                centre = best;
            } else if (deviation > 0) {
                const lPOINT rs = diff(start, c), re = diff(end, c);
                const int turn = cross(rs, re) > 0 ? 1 : 0;
                if (full_circle_arcs_ && std::llabs(px - last_file_x_) < 2 &&
                    std::llabs(py - last_file_y_) < 2 && turn == int(ccw)) {
                    full_circle = true;
                } else if (options_.has(k_import_inexact_arcs_move_centre)) {
                    centre = best;
                    inexact = deviation > to_db_units(10.0);
                } else if (cross(rs, re) == 0) {
                    centre = mid_point(start, end);
                    inexact = deviation > to_db_units(10.0);
                } else {
                    // Pull the farther end in to the nearer end's radius and join it to its
                    // place with a connector.
                    const double ls = std::hypot(double(rs.x), double(rs.y));
                    const double le = std::hypot(double(re.x), double(re.y));
                    const bool end_farther = le > ls;
                    const lPOINT far_vec = end_farther ? re : rs;
                    const double r = end_farther ? ls : le;
                    const double fl = end_farther ? le : ls;
                    lPOINT moved{c.x + round_to_int(far_vec.x * r / fl),
                                 c.y + round_to_int(far_vec.y * r / fl)};
                    const lPOINT original = end_farther ? end : start;
                    (end_farther ? arc_end : arc_start) = moved;
                    connector = true;
                    connector_from = moved;
                    connector_to = original;
                    inexact = std::hypot(double(moved.x) - original.x,
                                         double(moved.y) - original.y) > to_db_units(5.0);
                }
            }
            if (inexact) {
                const CString text = block_text();
                CString detail;
                CString name = file_.path;
                const int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
                if (slash >= 0)
                    name = name.Mid(slash + 1);
                detail.Format("File: %s\n%s", name.GetString(), text.GetString());
                note_problem(format_message(false, 89, detail.GetString()));
                ask_warning(89, 1, detail.GetString());
            }
        }
    }
    lARC a;
    a.centre = centre;
    a.start = diff(arc_start, centre);
    a.end = full_circle ? a.start : diff(arc_end, centre);
    const bool direction = ccw != g_import_transform.one_axis_mirror();
    try {
        a.complete(direction);
    } catch (const std::exception&) {
        // No centre fits the ends: the stroke is kept as a straight draw.
        queue_draw(start, end);
        return true;
    }
    // A full circle has no ends to swap, so its direction is lost unless marked; inside a region
    // contour the direction decides whether the circle cuts a hole or adds a disc.
    if (a.is_full_circle() && direction && sink_->contour_takes_arcs())
        a.quadrants |= ARC_FROM_CCW;
    sink_->arc(a);
    if (connector) {
        const double sx = g_import_transform.scale_x, sy = g_import_transform.scale_y;
        const double dx = (double(connector_to.x) - connector_from.x) / (sx ? sx : 1);
        const double dy = (double(connector_to.y) - connector_from.y) / (sy ? sy : 1);
        if (std::hypot(double(connector_to.x) - connector_from.x,
                       double(connector_to.y) - connector_from.y) >= 11 &&
            (std::lround(dx) != 0 || std::lround(dy) != 0))
            queue_draw(connector_from, connector_to);
    }
    return true;
}

void GerberReader::ProcessCoordinateBlock(bool circular) {
    if (f_.mask & k_mask_t) {
        const int32_t n = f_.dcode;
        const int32_t lowest = options_.has(k_import_d04_to_d09_allowed) ? 4 : 10;
        if (n < lowest || n > 99999) {
            if (n == 9) {
                int64_t rx, ry;
                NextPoint(rx, ry);
                last_file_x_ = rx;
                last_file_y_ = ry;
                const lPOINT size = g_import_transform.apply_linear(double(f_.u), double(f_.v));
                if (size.is_invalid())
                    return;
                const int64_t w = std::llabs(int64_t(size.x)), h = std::llabs(int64_t(size.y));
                if (w && h && current_.x + w <= MAX_VALID_COORD &&
                    current_.y + h <= MAX_VALID_COORD) {
                    const int32_t x0 = current_.x, y0 = current_.y;
                    const int32_t x1 = int32_t(x0 + w), y1 = int32_t(y0 + h);
                    sink_->polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
                }
                return;
            }
            ReportBlockError(2, false);
            return;
        }
        last_flash_dcode_ = 0;
        choose_dcode(n);
    }
    if (f_.mask & k_mask_d) {
        current_d_ = f_.d_op >= 1 && f_.d_op <= 3 ? f_.d_op : 0;
        if (current_d_)
            last_d_used_ = current_d_;
    }
    if (!(f_.mask & (k_mask_d | k_mask_x | k_mask_y | k_mask_i | k_mask_j)))
        return;
    count_placement();
    previous_ = current_;
    int64_t px, py;
    NextPoint(px, py);
    if (current_d_ == 0) {
        // The text names the command that is really assumed: a move unless the options keep
        // the last command and there was one.
        const bool keep_last = !options_.assume_d2_after_dcode && last_d_used_ != 0;
        const int assumed = keep_last ? last_d_used_ : 2;
        const char* what =
            keep_last ? "Last encountered D command will be assumed" : "D2 will be assumed";
        const CString text = block_text();
        note_problem(format_message(false, 54, text.GetString(), what));
        ask_warning(54, 0, text.GetString(), what);
        current_d_ = assumed;
    }
    const bool has_xyij = f_.mask & (k_mask_x | k_mask_y | k_mask_i | k_mask_j);
    switch (current_d_) {
    case 1: {
        if (current_block_ && region_ == 0) {
            // A block is flashed whole; it draws nothing along a path.
            const char* why = "A block aperture is only flashed: the draw is left out";
            const CString text = block_text();
            note_problem(format_message(true, 64, text.GetString()) + "\n" + why);
            if (!warn_once(why, 64, text.GetString()))
                abort_read(-1);
            break;
        }
        if (region_ == 1) {
            region_start_ = previous_;
            region_ = 2;
            sink_->region_contour(true, true);
        }
        if (circular && ProcessArcBlock(px, py))
            ;
        else if (!sink_->draw(previous_, current_) && region_ == 0 &&
                 (has_xyij || options_.has(k_import_isolated_d01_is_draw))) {
            if (options_.zero_length_draws == 2) {
                sink_->flash(current_);
            } else if (options_.zero_length_draws == 1) {
                const CString text = block_text();
                const CString at =
                    format_db_length(current_.x) + ", " + format_db_length(current_.y);
                if (ask_warning(20, 1, at.GetString(), text.GetString()))
                    sink_->flash(current_);
            }
        }
        RecordFlashPosition(px, py, current_dcode_);
        break;
    }
    case 2:
        if (region_ == 2) {
            bool close = previous_ != current_ || current_ == region_start_;
            if (!close) {
                note_problem(format_message(false, 69));
                close = !ask_warning(69, 2);
            }
            if (close) {
                CloseRegion(false, true);
                region_ = 1;
            }
        }
        break;
    case 3: {
        const bool own_d = f_.mask & k_mask_d;
        if (!own_d) {
            if (region_ != 0)
                break;
            if (!options_.has(k_import_d03_modal)) {
                const CString text = block_text();
                note_problem(format_message(false, 7, text.GetString()));
                if (!ask_warning(7, 1, text.GetString()))
                    break;
                options_.set(k_import_d03_modal, true);
            }
        }
        const bool modal = options_.has(k_import_d03_modal);
        const bool duplicate =
            px == last_flash_x_ && py == last_flash_y_ && current_dcode_ == last_flash_dcode_;
        if (duplicate && ((modal && !(f_.mask & (k_mask_x | k_mask_y))) ||
                          (!modal && !options_.has(k_import_keep_all_flashes))))
            break;
        if (current_block_)
            flash_block();
        else
            sink_->flash(current_);
        RecordFlashPosition(px, py, current_dcode_);
        break;
    }
    default:
        break;
    }
    last_file_x_ = px;
    last_file_y_ = py;
}
