// Sieb & Meyer programs: the "%%" format line, the "$" tool section at the end, and the body
// blocks. Sub-programs (M31 ... M30) are read in place, once each.

#include "gerber_nc_import/NCImport.h"

#include "foundation/messages.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>

namespace {

// Format flags and digits of a "%%" format code.
void sm_format(int code, GERBER_FORMAT& f) {
    // Indexed by the last digit of the format code; entries without the metric flag are inch
    // formats.
    static const struct {
        uint8_t flags, integer, decimals;
    } k_by_last_digit[10] = {
        {0, 2, 4}, // 0: inch, trailing zeros omitted
        {k_format_metric | k_format_leading_zeros_omitted, 4, 2},
        {k_format_metric | k_format_leading_zeros_omitted, 3, 3},
        {k_format_metric, 3, 2},
        {k_format_metric, 4, 2},
        {k_format_metric, 3, 3},
        {k_format_metric, 4, 3},
        {k_format_leading_zeros_omitted, 3, 3},
        {k_format_leading_zeros_omitted, 2, 4},
        {0, 2, 3},
    };
    uint8_t flags, integer, decimals;
    // Whole thousands don't use the table. 1000 and 2000 are metric 3.2 and 3000 is metric 3.3,
    // while 1010 also ends in 0 but takes entry 0, inch 2.4.
    if (code % 1000 == 0) {
        flags = k_format_metric | k_format_leading_zeros_omitted;
        integer = 3;
        decimals = code < 3000 ? 2 : 3;
    } else {
        const auto& e = k_by_last_digit[code % 10];
        flags = e.flags, integer = e.integer, decimals = e.decimals;
    }
    // Coordinates start out absolute whatever the code says. Of the earlier flags the 360-degree
    // arc setting alone survives.
    f.flags = uint8_t(flags | k_format_absolute | (f.flags & k_format_360_arcs));
    f.integer_digits = integer;
    f.decimal_digits = decimals;
}

// This is 1000 / 60: a rate in thousands of units per minute times this factor is in units per
// second.
constexpr double k_per_minute = 16.666666666666668;

} // namespace

// Called for each block ahead of the tool section. It picks up the format code and the zero point,
// and moves the start of the body behind the block that gave them, so the body run doesn't read
// them again. A later "%" or M49 block replaces the earlier start.
void NCImport::sm_prepass_block(size_t& body_start, int& body_block) {
    skip_blanks();
    if (peek() == '%') {
        sm_percent_seen_ = true;
        ++cur_;
        if (peek() == '%')
            ++cur_;
        const int code = read_code(4, true);
        // A code below 1000, or none, leaves the format as it was, but the block still marks the
        // start of the body.
        if (code >= 1000) {
            sm_format_code_ = code;
            if (!settings_.keep_format) {
                sm_format(code, options_.format);
                reapply_format();
            }
        }
        body_start = pos_;
        body_block = block_counter_;
    } else if (peek() == 'M' && sm_percent_seen_) {
        ++cur_;
        int code = 0;
        read_code_if_digit(2, code);
        const size_t fa = block_.find("FA", cur_);
        // M49 counts after a "%" has been seen and if "FA" follows; the coordinates behind "FA"
        // set the zero.
        if (code == 49 && fa != std::string::npos) {
            cur_ = fa + 2;
            set_zero_here();
            body_start = pos_;
            body_block = block_counter_;
        }
    }
}

void NCImport::sm_store_tool(TOOL_DESC record) {
    // A record needs a tool number and a diameter. This also filters out sizes that the section
    // reader set to -1.
    if (record.tool == 0 || record.diameter <= 0)
        return;
    const TOOL_PARAMS& p = record.params;
    // A hit count of 1 is what an empty count field yields in the older tool section, so it
    // doesn't count as a stated parameter.
    if (p.speed != 0 || p.feed != 0 || p.retract != 0 || p.hits != 1) {
        record.params.units = options_.format.metric() ? 2 : 1;
        if (options_.format.metric()) {
            record.params.feed *= k_per_minute;
            record.params.retract *= k_per_minute;
        }
    }
    find_tool(int32_t(record.tool))->set_parameters(record);
}

void NCImport::sm_read_tool_section(size_t offset) {
    // Goes back to the "$" block at which the search in read_sieb_meyer_program stopped, as that
    // block already holds tool data.
    pos_ = offset;
    const bool metric = options_.format.metric();
    auto diameter = [&](double v, TOOL_DESC& record) {
        const double scale =
            metric ? (METRIC_UNITS ? RESOLUTION * 10.0 : RESOLUTION * 100.0 / 25.4) : unit_scale_;
        double d = std::round(v * scale);
        record.type = k_tool_plated_if_unmapped;
        // The sign carries the tool type: -80 is a routing tool of 0.80 mm. The sign must go
        // before the range test, which would otherwise reject the size.
        if (d < 0) {
            d = -d;
            record.type = k_tool_rout;
        }
        record.diameter = d >= 1 && d <= 1e9 ? int32_t(d) : -1;
    };
    if (sm_format_code_ < 3000) {
        // Below 3000 the section is a plain run of "$" fields that may continue over several
        // blocks, so all blocks are joined before the fields are counted off.
        std::string joined;
        while (read_block())
            joined += block_;
        if (joined.size() > 2000)
            syntax_warning();
        block_ = joined;
        cur_ = 0;
        // Tools have no numbers of their own here; the position is the number. Each takes up to
        // six fields, so a tool with a zero diameter still uses up its number although it isn't
        // stored.
        for (int number = 1; number <= 15 && peek() == '$'; ++number) {
            TOOL_DESC record;
            record.tool = uint32_t(number);
            double fields[6] = {};
            for (double& f : fields) {
                if (peek() != '$')
                    break;
                ++cur_;
                f = read_value();
            }
            diameter(fields[0], record);
            record.params.speed = fields[1];
            // Feed and retract are written in tenths: 25 means 2.5.
            record.params.feed = fields[2] / 10.0;
            record.params.retract = fields[3] / 10.0;
            // Hits are written in hundreds, so 25 means 2500. The cap comes before the conversion
            // because a double outside the range of int can't be converted validly, and an empty
            // field ends up as 1.
            record.params.hits = std::max(1, int(std::min(fields[4] * 100, 1e9)));
            sm_store_tool(record);
        }
        return;
    }
    // From 3000 on each block describes one tool with lettered fields in any order. Other
    // characters, the "$" among them, are stepped over one at a time.
    while (read_block()) {
        TOOL_DESC record;
        record.diameter = -1;
        while (!at_end()) {
            const int c = block_[cur_++];
            switch (c) {
            case 'D':
                diameter(read_value(), record);
                break;
            case 'F':
                record.params.feed = read_tenths();
                break;
            case 'R':
                record.params.retract = read_tenths();
                break;
            case 'N':
                record.params.hits = std::max(1, int(std::min(read_value() * 100, 1e9)));
                break;
            case 'S':
                record.params.speed = read_value();
                break;
            case 'T':
                record.tool = uint32_t(read_code(6, true));
                break;
            default:
                break;
            }
        }
        sm_store_tool(record);
    }
}

// Makes two passes. The tools stand at the end of the program but the body needs them, so the
// first pass finds the format, the body start and the tool section, and the body is run after the
// tools are read.
void NCImport::read_sieb_meyer_program() {
    size_t body_start = pos_;
    int body_block = block_counter_;
    sm_format_code_ = 0;
    size_t end = text_->size();
    bool tools_found = false;
    while (read_block()) {
        skip_blanks();
        if (peek() == '$') {
            // The start of the "$" block is also the end of the body, so tool data is never run as
            // body blocks.
            end = block_start_;
            tools_found = true;
            break;
        }
        sm_prepass_block(body_start, body_block);
    }
    // The section's layout depends on the format code, so without a code the tools aren't read.
    if (sm_format_code_ && tools_found)
        sm_read_tool_section(end);
    sm_run_body(body_start, body_block, end, 0);
}

namespace {

// The M codes of a block up to its end or "(", with their positions.
std::vector<int> block_m_codes(const std::string& block) {
    std::vector<int> codes;
    for (size_t i = 0; i < block.size() && block[i] != '('; ++i) {
        if (block[i] != 'M')
            continue;
        int n = 0, digits = 0;
        // At most two digits belong to a code, so "M310" yields 31, and "M31M50" yields 31 and 50.
        // An M without digits is skipped.
        while (i + 1 < block.size() && digits < 2 && std::isdigit((unsigned char)block[i + 1])) {
            n = n * 10 + (block[++i] - '0');
            ++digits;
        }
        if (digits)
            codes.push_back(n);
    }
    return codes;
}

bool is_repeat_code(int m) {
    return m == 50 || m == 60 || m == 70 || m == 80 || m == 90;
}

// Mirror bits of a repeat block's codes (bit 0 M60, 1 M70, 2 M80, 3 M90); 255 for a combination
// that has none.
uint8_t placement_mirror(int bits) {
    // The result is combined with the enclosing mirror by exclusive or, so 0 has to mean no
    // change. Combinations not listed, such as M70 with M80 (bits 6), give 255 and the caller
    // drops the block.
    switch (bits) {
    case 0:
        return 0;
    case 1:
        return 6;
    case 2:
        return 1;
    case 3:
        return 4;
    case 4:
        return 2;
    case 5:
        return 7;
    case 8:
        return 3;
    case 9:
        return 5;
    default:
        return 255;
    }
}

// The most placements of one level: a hostile W count cannot keep the reader busy for long.
constexpr int k_max_placements = 10000;
// Limits the runs counted in replays_ over all levels together. The limit per level isn't enough,
// because nested levels multiply: 200 placements that each hold 200 more would make 40000 runs.
constexpr int k_max_level_runs = 10000;

} // namespace

void NCImport::sm_run_body(size_t start, int start_block, size_t end, int depth) {
    sm_run_level(start, start_block, end, depth);
    if (rout_mode_)
        finish_rout_path();
    rout_mode_ = false;
}

// Goes over the text of one level three times: to find its end and its first repeat block, to turn
// the repeat blocks into placements, and to run the body once for each placement. Returns the
// position behind the level, where the caller reads on.
size_t NCImport::sm_run_level(size_t start, int start_block, size_t end, int depth) {
    if (depth > int(k_nc_max_patterns)) {
        show_error("Step and Repeat nesting is too deep");
        abort_read(0);
    }
    // Where the level's step-and-repeat blocks begin and where the level ends (after the M30
    // that closes it, else the end of the enclosing level).
    pos_ = start;
    block_counter_ = start_block;
    size_t repeat_at = std::string::npos, level_end = end;
    int repeat_block = 0, nest = 0;
    // Nested M31 and M30 pairs are counted so that the repeat codes and the closing M30 of an
    // inner level aren't taken for those of this one.
    while (pos_ < end && read_block() && block_start_ < end) {
        for (int m : block_m_codes(block_)) {
            if (m == 31) {
                ++nest;
            } else if (m == 30) {
                if (nest == 0) {
                    level_end = pos_;
                    break;
                }
                --nest;
            } else if (nest == 0 && is_repeat_code(m) && repeat_at == std::string::npos) {
                repeat_at = block_start_;
                // read_block has already counted this block; one less makes the number right when
                // the block is read again.
                repeat_block = block_counter_ - 1;
            }
        }
        // The break above leaves just the loop over the codes; this one ends the scan.
        if (level_end != end)
            break;
    }
    // The body ends at the first repeat block. Without one, repeat_at is the largest size_t and
    // the level's end is taken.
    const size_t body_end = std::min(repeat_at, level_end);

    struct PLACEMENT {
        lPOINT origin;
        uint8_t mirror;
    };
    std::vector<PLACEMENT> placements;
    // Placements are relative to the enclosing level, so its origin and mirror are kept for
    // combining and put back at the end.
    const lPOINT outer_origin = pattern_origin_;
    const uint8_t outer_mirror = mirror_;
    if (repeat_at == std::string::npos) {
        // Without repeat blocks the body runs once, just as the enclosing level is placed.
        placements.push_back({outer_origin, outer_mirror});
    } else {
        pos_ = repeat_at;
        block_counter_ = repeat_block;
        bool row_pending = false;
        PLACEMENT row_start{};
        while (pos_ < level_end && read_block() && block_start_ < level_end &&
               int(placements.size()) < k_max_placements) {
            int bits = 0, count = 0;
            bool row = false, xy = false, other = false;
            lPOINT p;
            while (!at_end() && peek() != '(') {
                const int c = block_[cur_];
                if (c == 'M') {
                    ++cur_;
                    const int m = read_code(2, true);
                    // M50 has a bit of its own, 16, which placement_mirror doesn't get to see. It
                    // makes a plain M50 block count as a repeat block while its mirror bits stay
                    // 0.
                    bits |= m == 30   ? 32
                            : m == 50 ? 16
                            : m == 60 ? 1
                            : m == 70 ? 2
                            : m == 80 ? 4
                            : m == 90 ? 8
                                      : 0;
                } else if (c == 'V') {
                    ++cur_;
                    row = read_code(2, true) == 2;
                } else if (c == 'W') {
                    ++cur_;
                    count = read_code(5, true);
                } else if (c == 'X' || c == 'Y') {
                    xy = true;
                    // Cleared so that a coordinate left out of the block is read as 0 and not as
                    // the one from an earlier block.
                    last_x_ = last_y_ = 0;
                    const uint8_t saved = mirror_;
                    mirror_ = outer_mirror;
                    // The position is given in the enclosing level's coordinates, so it's mirrored
                    // as that level is and then moved by its origin.
                    p = nc_add_points(mirror(read_abs_xy()), outer_origin);
                    mirror_ = saved;
                } else {
                    other = true;
                    ++cur_;
                }
            }
            (void)other;
            // A block with no known M code, no row and no position isn't a repeat block. The list
            // ends here, and the placements found so far are still run.
            if (!bits && !row && !xy) {
                syntax_warning();
                break;
            }
            if (bits == 32)
                break;
            const uint8_t combined = placement_mirror(bits & 15);
            if (combined == 255) {
                block_warning(168, "Unknown M code");
                continue;
            }
            // Exclusive or lets an inner mirror combine with the enclosing one: the same mirror
            // applied at both levels cancels out.
            const PLACEMENT here{p, uint8_t(outer_mirror ^ combined)};
            // V02 gives the first place of a row. It isn't stored yet, because the next block
            // supplies the far end and the count.
            if (row && !row_pending) {
                row_pending = true;
                row_start = here;
                continue;
            }
            if (row_pending && count >= 2) {
                row_pending = false;
                // A row from x = 0 to x = 3000 with W4 has a step of 3000 / 3 = 1000, giving 0,
                // 1000, 2000 and 3000. The test for at least 2 keeps the divisor from being zero,
                // and the subtraction is done in double so that it can't overflow.
                const double sx = (double(here.origin.x) - row_start.origin.x) / (count - 1);
                const double sy = (double(here.origin.y) - row_start.origin.y) / (count - 1);
                for (int k = 0; k < count && int(placements.size()) < k_max_placements; ++k)
                    placements.push_back({{int32_t(std::lround(row_start.origin.x + k * sx)),
                                           int32_t(std::lround(row_start.origin.y + k * sy))},
                                          row_start.mirror});
                continue;
            }
            row_pending = false;
            placements.push_back(here);
        }
    }

    for (const PLACEMENT& place : placements) {
        if (++replays_ > k_max_level_runs) {
            syntax_warning("Too many step and repeat placements");
            break;
        }
        pattern_origin_ = place.origin;
        mirror_ = place.mirror;
        // The state that one run leaves behind must not reach the next, so position, last
        // coordinates, text position and block number are all set again for each placement.
        position_ = nc_add_points(place.origin, zero_offset_);
        last_x_ = last_y_ = 0;
        pos_ = start;
        block_counter_ = start_block;
        // The mode and first point carry a row or slot from the block that opens it to the one
        // that completes it. They belong to this run of this level; a nested level has its own.
        int mode = 0;
        lPOINT first;
        while (pos_ < body_end && read_block() && block_start_ < body_end) {
            const std::vector<int> codes = block_m_codes(block_);
            // Determined before the block is read. sm_read_block passes over the M31, and the
            // nested level starts with the block after it.
            const bool opens = std::find(codes.begin(), codes.end(), 31) != codes.end();
            sm_read_block(mode, first);
            if (opens) {
                // The nested level runs where it stands and reading goes on after its end.
                const size_t after = sm_run_level(pos_, block_counter_, body_end, depth + 1);
                pattern_origin_ = place.origin;
                mirror_ = place.mirror;
                pos_ = after;
            }
        }
        // An open path is closed with the placement it belongs to, or it would go on into the next
        // one.
        if (rout_mode_)
            finish_rout_path();
        rout_mode_ = false;
    }
    pattern_origin_ = outer_origin;
    mirror_ = outer_mirror;
    return level_end;
}

// Collects everything in the block first and acts at its end, so a point is used with the G code
// and tool of the same block, whichever comes first. Returns false for a step-and-repeat code,
// else true.
bool NCImport::sm_read_block(int& mode, lPOINT& first) {
    int t0_state = 0, w_count = 0, pending = 0;
    bool g_seen = false, xy_seen = false;
    // A block without X and Y acts on the current position.
    lPOINT point = position_;
    while (!at_end() && peek() != '(') {
        const int c = block_[cur_++];
        switch (c) {
        case ' ':
            break;
        case 'C':
        case 'N':
        case 'S':
            // These values aren't used, but they must be read so that the cursor gets past their
            // digits.
            read_value();
            break;
        case 'F':
            if (tool_) {
                tool_->desc.params.feed = read_value() * k_per_minute;
                if (tool_->desc.params.units == 0)
                    tool_->desc.params.units = options_.format.metric() ? 2 : 1;
            } else {
                read_value();
            }
            break;
        case 'G': {
            const int g = read_code(2, false);
            // Kept from block to block: after G45, say, each following block that has just a point
            // routes another circle. G codes 45 to 50 and 84 do nothing here and take effect in
            // sm_point_action.
            last_g_ = g;
            g_seen = true;
            if (g >= 1 && g <= 3) {
                rout_mode_ = true;
                interpolation_ = g == 1 ? 0 : g == 2 ? 1 : 3;
            } else if (g == 11 || (g >= 45 && g <= 50) || g == 84) {
            } else if (g >= 40 && g <= 42) {
                // 40 switches compensation off, 41 gives 1 and 42 gives 2, the same values
                // rout_rectangle sets for left and right.
                compensation_ = g - 40;
            } else if (g == 85) {
                first = point;
                pending = 3;
            } else if (g == 90 || g == 91) {
                absolute_ = g == 90;
            } else {
                block_warning(168, "Unsupported G command");
                return true;
            }
            break;
        }
        case 'I':
        case 'J': {
            --cur_;
            arc_by_ij_ = true;
            // Clamped before rounding, since 2e9 still fits in int32_t, whose limit is 2147483647.
            const double v = std::clamp(read_number(), -2e9, 2e9);
            (c == 'I' ? arc_i_ : arc_j_) = int32_t(std::lround(v));
            break;
        }
        case 'M': {
            const int m = read_code(2, false);
            if (m == 20 || (m >= 34 && m <= 42))
                return true;
            // The levels these codes open and close are handled by sm_run_level.
            if (m == 30 || m == 31)
                break;
            if (is_repeat_code(m))
                return false;
            if (m == 97 || m == 98) {
                if (peek() == ',') {
                    NC_TEXT text;
                    // The text begins behind the comma and is cut at 80 characters. The rest of
                    // the block is text too, so reading of the block ends here.
                    text.text = CString(block_.substr(cur_ + 1, 80).c_str());
                    text.x = position_.x;
                    text.y = position_.y;
                    text.vertical = m == 98;
                    current_tool()->texts.push_back(text);
                    program_pending_ = true;
                }
                return true;
            }
            block_warning(168);
            return true;
        }
        case 'R': {
            --cur_;
            arc_by_ij_ = false;
            arc_radius_ = int32_t(std::lround(std::clamp(read_number(), -2e9, 2e9)));
            break;
        }
        case 'T': {
            const int n = read_code(6, true);
            if (n == 0) {
                // T0 makes the block a plain move without a hit. State 2 records that routing was
                // on, which must be noted before rout_mode_ is cleared.
                t0_state = rout_mode_ ? 2 : 1;
                if (rout_mode_) {
                    finish_rout_path();
                    rout_mode_ = false;
                }
            } else {
                // The path must be finished before the tool changes, so that it belongs to the
                // tool that cut it.
                if (rout_mode_)
                    finish_rout_path();
                select_tool(n);
            }
            break;
        }
        case 'V': {
            const int v = read_code(2, false);
            first = point;
            // Coordinates before the V are already saved in `first`. Forgetting them here means
            // that only coordinates after the V replace that point below.
            xy_seen = false;
            if (v == 1 || v == 2)
                pending = v;
            else
                block_warning(168);
            break;
        }
        case 'W':
            w_count = read_code(5, true);
            if (w_count < 2)
                syntax_warning();
            break;
        case 'X':
        case 'Y':
            --cur_;
            xy_seen = true;
            point = read_point();
            break;
        default:
            block_warning(168);
            return true;
        }
    }
    // A block with V1, V2 or G85 just opens a row pair, a row or a slot and notes its first point;
    // a later block completes it. Opening one while another is still waiting cancels both with a
    // warning.
    if (pending) {
        if (mode) {
            syntax_warning();
            mode = 0;
        } else {
            mode = pending;
            if (xy_seen)
                first = point;
        }
        return true;
    }
    // An action needs a point or a G code, and a selected tool. T0 passes regardless, since it has
    // to move the position. Leaving here keeps the mode, so an opened row or slot goes on waiting.
    if (!((xy_seen || g_seen) && tool_number_ != 0) && t0_state == 0)
        return true;
    switch (mode) {
    case 1: {
        // Two parallel rows are made on opposite sides of the box spanned by both points. From (0,
        // 0) to (3000, 1000) dy is -1000, so the rows run along y at x = 0 and x = 3000. If the
        // second point lies below the first, they run along x at both y values.
        const double dx = double(first.x) - point.x, dy = double(first.y) - point.y;
        const bool along_y = dy <= 0;
        hole_row(w_count, first.x, first.y, along_y ? 0 : dx, along_y ? dy : 0, along_y);
        hole_row(w_count, along_y ? point.x : first.x, along_y ? first.y : point.y,
                 along_y ? 0 : dx, along_y ? dy : 0, along_y);
        break;
    }
    case 2:
        hole_row(w_count, first.x, first.y, double(first.x) - point.x, double(first.y) - point.y,
                 true);
        break;
    case 3:
        // If no slot can be added, the second point is drilled as a single hole.
        if (!add_slot(first, point))
            check_and_add_hit(point);
        break;
    default:
        sm_point_action(point, t0_state);
        break;
    }
    mode = 0;
    return true;
}

// Carries out what a block's point means when no row or slot is open: a move for T0, else the
// shape chosen by the last G code, else a routed edge or a single hit.
void NCImport::sm_point_action(lPOINT p, int t0_state) {
    if (t0_state) {
        position_ = p;
        if (t0_state == 2) {
            finish_rout_path();
            compensation_ = 0;
        }
        return;
    }
    switch (last_g_) {
    case 45:
    case 46:
        rout_circle(p, last_g_ == 45, true);
        return;
    case 47:
    case 48:
        rout_circle(p, last_g_ == 47, false);
        return;
    case 49:
    case 50:
        rout_rectangle(p, last_g_ == 50);
        return;
    case 84:
        // The diameter is twice the radius, worked out in 64 bits because the radius may be as
        // large as 2000000000, and then capped so that it fits in int32_t.
        add_circle(p, int32_t(std::min<int64_t>(2 * int64_t(std::abs(arc_radius_)), 2000000000)));
        // Unlike G45 to G50, this code holds for one point; without the reset the next point would
        // make another circle.
        last_g_ = 1;
        return;
    default:
        break;
    }
    if (rout_mode_) {
        // The edge runs from the old position to the new point, so its start must be saved before
        // position_ is overwritten.
        edge_start_ = position_;
        edge_end_ = p;
        position_ = p;
        add_rout_edge();
    } else {
        check_and_add_hit(p);
    }
}

void NCImport::rout_rectangle(lPOINT centre, bool right_side) {
    if (collecting_)
        finish_rout_path();
    const int64_t w = std::llabs(arc_by_ij_ ? arc_i_ : arc_radius_);
    const int64_t h = std::llabs(arc_by_ij_ ? arc_j_ : arc_radius_);
    if (w == 0 || h == 0)
        return;
    // The half is rounded up, but the upper corner is measured from the lower one, so odd sizes
    // stay exact: a width of 5 runs from -3 to 2 around the centre.
    const int64_t hw = (w + 1) / 2, hh = (h + 1) / 2;
    const lPOINT low = nc_add_points(centre, {int32_t(-hw), int32_t(-hh)});
    const lPOINT high = nc_add_points(low, {int32_t(std::min<int64_t>(w, 2000000000)),
                                            int32_t(std::min<int64_t>(h, 2000000000))});
    check_point(low);
    check_point(high);
    lPOLY outline(lRECT{low.x, low.y, high.x, high.y});
    outline.orient(right_side);
    NCToolData* tool = current_tool();
    auto path = std::make_unique<ROUTING_PATH>(outline, tool_number_, 0, 0);
    path->set_compensation(right_side ? 2 : 1);
    // The tool enters from the middle of the box, straight down to just inside the lower edge.
    const lRECT box = path->path.box;
    // The sum is formed in 64 bits, as two coordinates of the same sign could overflow int32_t.
    const lPOINT mid{int32_t((int64_t(box.xmin) + box.xmax) / 2),
                     int32_t((int64_t(box.ymin) + box.ymax) / 2)};
    // A tool without a size has a diameter of -1, which counts as 0 here.
    const int32_t diameter = std::max(0, tool->desc.diameter);
    set_nc_lead(*path, mid, {mid.x, int32_t(mid.y - (hh / 2 + diameter / 4))}, 1, 0.0);
    path->path_number = next_rout_path_number();
    tool->paths.push_back(std::move(path));
    program_pending_ = true;
}
