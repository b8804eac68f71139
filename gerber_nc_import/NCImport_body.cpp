// The body of Excellon programs (fields, G and M codes, hits, slots, circles, canned patterns,
// pattern repetition, rout paths) and the rout-path machinery shared with Sieb & Meyer.

#include "gerber_nc_import/NCImport.h"

#include "database/db_units.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The most holes one canned row or repeat makes, and the pattern replays of one program: a
// hostile count cannot keep the reader busy for long.
constexpr int k_max_row_holes = 100000;
constexpr int k_max_replays = 10000;

// In metric mode RESOLUTION units make a micrometre, 25,400 of which go into an inch; otherwise
// they make a tenth of a mil, 10,000 to the inch.
double db_per_inch() {
    return METRIC_UNITS ? RESOLUTION * 1000.0 * 25.4 : RESOLUTION * 10000.0;
}

int32_t round_half_away(double v) {
    v = std::clamp(v, -2.0e9, 2.0e9);
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The centre of the circle of radius r through s and e: right of s->e for a clockwise arc, left
// for a counter-clockwise one (the arc of at most half a turn). A radius shorter than half the
// chord gives the chord's midpoint.
lPOINT centre_through_points(lPOINT s, lPOINT e, double r, bool ccw) {
    const double dx = double(e.x) - s.x, dy = double(e.y) - s.y;
    const double d = std::hypot(dx, dy);
    const double mx = (double(s.x) + e.x) / 2, my = (double(s.y) + e.y) / 2;
    // Coinciding ends have no chord direction, and d is the divisor below.
    if (d == 0)
        return {round_half_away(mx), round_half_away(my)};
    // h is the distance from the chord's midpoint to the centre. For s = (0,0), e = (10,0), r = 13
    // it is sqrt(169 - 25) = 12, and a clockwise arc gets the centre (5,-12), to the right of the
    // travel.
    const double h2 = r * r - d * d / 4;
    const double h = h2 > 0 ? std::sqrt(h2) : 0;
    const double side = ccw ? -1.0 : 1.0;
    return {round_half_away(mx + side * h * dy / d), round_half_away(my - side * h * dx / d)};
}

} // namespace

// Runs over the text twice: the first pass just looks at tool sizes, the second starts again at
// offset 0 and executes the blocks. patterns_ must already hold its base entry.
void NCImport::read_excellon_program() {
    // Tool sizes with a decimal point anywhere decide how sizes without a unit are read.
    while (read_block()) {
        skip_blanks();
        if (peek() != 'T')
            continue;
        // In "T01C0.8" the scan starts behind the C, passes the 0 and stops at the point. Without
        // a C it starts right behind the T.
        size_t i = block_.find('C', cur_);
        i = i == std::string::npos ? cur_ + 1 : i + 1;
        while (i < block_.size() && (std::isdigit((unsigned char)block_[i]) || block_[i] == ' '))
            ++i;
        if (i < block_.size() && block_[i] == '.')
            sizes_with_point_ = true;
    }
    pos_ = 0;
    block_counter_ = 0;
    patterns_.front().body_offset = 0;
    patterns_.front().body_block = 0;
    reparse_ = false;
    while (reparse_ || read_block()) {
        reparse_ = false;
        cur_ = 0;
        int flags = 0;
        do
            flags = read_excellon_field(flags & ~1);
        while (flags & 1);
        if ((flags & 2) && rout_mode_)
            add_rout_edge();
    }
}

// Reads the one field at cur_ and returns the flags for the block loop. Fields take effect in the
// order written, so what stands before a field that ends the block has already been applied.
int NCImport::read_excellon_field(int flags) {
    if (at_end())
        return flags & ~1;
    const size_t field_start = cur_;
    const int c = block_[cur_++];
    const int more = flags | 1, done = flags & ~1;
    switch (c) {
    case '=':
        return done;
    case ' ':
        return more;
    case '%':
        if (text_->compare(0, 2, "%%") == 0 && text_->size() > 2 &&
            std::isdigit((unsigned char)(*text_)[2]))
            syntax_warning();
        // A rewind drops patterns, mirroring and the loaded tool. The base entry is pushed again
        // at once because repeat_pattern and M08 read patterns_.front() without a test.
        last_x_ = last_y_ = 0;
        mirror_ = 0;
        free_patterns();
        push_pattern_entry();
        unload_tool();
        return done;
    case '/':
        // With block delete on, the rest of the block is dropped; otherwise reading goes on as if
        // the slash were not there.
        return (block_delete_ & 1) ? done : more;
    case ';':
        read_comment();
        return done;
    case 'A':
        // Steps back so that read_number gets the letter as well. A radius and an I/J centre
        // exclude each other, and the one read last decides how the arc is built.
        --cur_;
        arc_by_ij_ = false;
        arc_radius_ = std::abs(round_half_away(read_number()));
        return done | 2;
    case 'D':
        block_warning(177);
        return done;
    case 'F': {
        const int feed = read_scaled_int(3);
        // A feed of 0 leaves the tool's value alone, and the file's units are filled in just where
        // the tool has none yet (2 metric, 1 inch).
        if (tool_ && feed != 0) {
            tool_->desc.params.feed = feed;
            if (tool_->desc.params.units == 0)
                tool_->desc.params.units = options_.format.metric() ? 2 : 1;
        }
        return done;
    }
    case 'G':
        return read_excellon_g_code() ? more : done;
    case 'I':
        if (block_.compare(cur_, 2, "NC") == 0) {
            read_units_statement(CString(block_.c_str() + field_start));
            return done;
        }
        [[fallthrough]];
    case 'J': {
        --cur_;
        arc_by_ij_ = true;
        const int32_t v = round_half_away(read_number());
        (c == 'I' ? arc_i_ : arc_j_) = v;
        return more | 2;
    }
    case 'M':
        if (block_.compare(cur_, 3, "ETR") == 0) {
            read_units_statement(CString(block_.c_str() + field_start));
            return done;
        }
        return read_excellon_m_code(0) ? done : more;
    case 'N':
        read_code(9, true);
        return more;
    case 'P':
        block_warning(169);
        return done;
    case 'R': {
        // "R5X100" repeats holes, "R3M02X100" repeats a pattern. The count is passed on to the M
        // code, where the pattern repeat alone uses it.
        const int count = read_code(4, false);
        if (peek() == 'M') {
            ++cur_;
            read_excellon_m_code(count);
        } else if (peek() == 'X' || peek() == 'Y') {
            repeat_holes(count);
        } else {
            syntax_warning();
        }
        return done;
    }
    case 'T': {
        // The open path belongs to the tool that cut it, so it must be stored before another tool
        // is loaded.
        if (rout_mode_)
            finish_rout_path();
        size_t digits = 0;
        while (cur_ + digits < block_.size() && std::isdigit((unsigned char)block_[cur_ + digits]))
            ++digits;
        // Of exactly four digits the first two are the tool: "T0102" loads tool 1 and leaves "02"
        // in the block. Other lengths are read as one number of up to six digits.
        const int number = read_code(digits == 4 ? 2 : 6, true);
        const size_t paren = block_.find('(', cur_);
        if (paren != std::string::npos)
            block_.resize(paren);
        if (number == 0) {
            // "T0C0.006" defines tool 0; a bare T0 selects it when it has a size.
            load_tool_zero();
        } else {
            select_tool(number);
            if (tool_number_ == 0)
                return done;
        }
        skip_blanks();
        // Coordinates behind the T code make the block a hit or move rather than a definition.
        // Tool 0 has to be settled first, since the next field already uses the tool.
        if (peek() == 'X' || peek() == 'Y') {
            if (number == 0)
                select_tool(0);
            return more;
        }
        // Turns a decimal comma into a point, so "C0,8" reads as 0.8. A comma that no digit
        // follows is kept.
        for (size_t i = cur_; i + 1 < block_.size(); ++i)
            if (block_[i] == ',' && std::isdigit((unsigned char)block_[i + 1]))
                block_[i] = '.';
        if (tool_)
            read_tool_definition(number);
        if (number == 0)
            select_tool(0);
        if (block_.find(';', cur_) != std::string::npos) {
            cur_ = block_.find(';', cur_);
            read_comment();
        }
        return done;
    }
    case 'X':
    case 'Y': {
        // A T code behind the coordinates already applies to this point, so it is looked up before
        // the point is used. At most six digits are taken, which keeps n below 1,000,000; T0 and
        // the tool already loaded change nothing here.
        const size_t t = block_.find('T', cur_);
        if (t != std::string::npos) {
            int n = 0;
            for (size_t i = t + 1;
                 i < block_.size() && i < t + 7 && std::isdigit((unsigned char)block_[i]); ++i)
                n = n * 10 + (block_[i] - '0');
            if (n > 0 && n != tool_number_) {
                if (rout_mode_)
                    finish_rout_path();
                select_tool(n);
            }
        }
        cur_ = field_start;
        const lPOINT p = read_point();
        skip_blanks();
        if (strncasecmp(block_.c_str() + cur_, "G85", 3) == 0) {
            cur_ += 3;
            const lPOINT p2 = read_point();
            // A slot whose ends coincide is refused by add_slot; the code then runs on and treats
            // the point as an ordinary hit or move.
            if (add_slot(p, p2))
                return done;
        } else if (strncasecmp(block_.c_str() + cur_, "G84", 3) == 0) {
            cur_ += 3;
            skip_blanks();
            // A size that starts with a letter goes through read_number; a bare value is scaled by
            // the file's units here.
            const double d = std::isalpha(peek()) ? read_number() : read_value() * unit_scale_;
            add_circle(p, round_half_away(d));
            return done;
        } else if (peek() == 'R') {
            ++cur_;
            const int count = read_code(4, true);
            // In "X100R5" the coordinates are the step, not a place: the cursor returns to them so
            // that repeat_holes can read them a second time as a relative move.
            cur_ = field_start;
            repeat_holes(count);
            return done;
        }
        if (peek() == 'M') {
            ++cur_;
            read_excellon_m_code(0);
        }
        if (rout_mode_) {
            // The edge is merely noted here and added at the end of the block. position_ moves on
            // now, so the next move starts where this one ends.
            edge_start_ = position_;
            edge_end_ = p;
            position_ = p;
            return more | 2;
        }
        check_and_add_hit(p);
        return at_end() ? done : more;
    }
    case 'Z':
    case 'S':
    case 'C':
    case 'B':
    case 'H':
        // Machine parameters of a block without a tool: depth, speed and the like.
        read_value();
        return more;
    default: {
        CString extra;
        extra.Format("Unknown field delimiter: '%c'", c);
        syntax_warning(extra.GetString());
        return done;
    }
    }
}

// Returns true when the rest of the block is still to be read, the opposite of
// read_excellon_m_code.
bool NCImport::read_excellon_g_code() {
    const int code = read_code(2, false);
    last_g_ = code;
    auto block_point = [&](lPOINT fallback) {
        skip_blanks();
        return (peek() == 'X' || peek() == 'Y') ? read_point() : fallback;
    };
    switch (code) {
    case 0: {
        // A rapid move lifts the tool: the path routed so far ends here.
        if (collecting_)
            finish_rout_path();
        // compensation_ may be cleared only after the path above is finished, because
        // finish_rout_path stores the value in force at that moment.
        rout_mode_ = true;
        compensation_ = 0;
        const lPOINT p = block_point(position_);
        check_point(p);
        position_ = p;
        return false;
    }
    case 1:
        interpolation_ = 0;
        return true;
    case 2:
        interpolation_ = 1;
        return true;
    case 3:
        interpolation_ = 3;
        return true;
    case 40:
    case 41:
    case 42:
        // G40, G41 and G42 become 0, 1 and 2. Since the value is read when the path ends, the last
        // code before that end holds for the whole path.
        compensation_ = code - 40;
        return true;
    case 4:
        return false;
    case 5:
    case 81:
        if (collecting_)
            finish_rout_path();
        rout_mode_ = false;
        return false;
    case 32:
    case 33: {
        const lPOINT p = block_point(position_);
        skip_blanks();
        // Without an A field the radius read earlier is used again; if that is 0, rout_circle adds
        // nothing.
        if (peek() == 'A') {
            arc_radius_ = std::abs(round_half_away(read_number()));
            arc_by_ij_ = false;
        }
        rout_circle(p, code == 33, true);
        return true;
    }
    case 70:
    case 71:
        announce_units(code == 71);
        return false;
    case 82:
        dip_holes();
        return false;
    case 83:
        lpack_holes();
        return false;
    case 90:
    case 91:
        options_.format.set_flag(k_format_absolute, code == 90);
        absolute_ = code == 90;
        return false;
    case 92:
    case 93:
        set_zero_here();
        return false;
    default:
        block_warning(168);
        return false;
    }
}

// The open path is finished first so that it still belongs to the program being ended. The base
// pattern entry pushed last lets another program follow in the same text.
void NCImport::end_of_program_code() {
    if (rout_mode_)
        finish_rout_path();
    reset_state();
    finish_program();
    push_pattern_entry();
}

// Returns true when the block is finished and false when more of it is to be read. repeat is the
// count of an R field in front, 0 without one.
bool NCImport::read_excellon_m_code(int repeat) {
    const int code = read_code(2, false);
    auto m00_option = [&] {
        // Setting 1 matches neither test, so the code is then ignored.
        if (settings_.m00 == 2)
            tool_ = nullptr;
        else if (settings_.m00 == 0)
            end_of_program_code();
    };
    switch (code) {
    case 0:
        if (!format1_)
            m00_option();
        return true;
    case 1:
    case 24:
        if (code == 1 && format1_)
            return true;
        // The index counts the pattern ends met since the body started, so the same pattern finds
        // the same entry when the body is read again. An entry is pushed just for an end met for
        // the first time; the base entry counts towards the limit of 20, leaving 19 patterns.
        ++pattern_index_;
        if (pattern_index_ >= patterns_.size()) {
            if (patterns_.size() >= k_nc_max_patterns) {
                --pattern_index_;
                syntax_warning("Patterns nested too deeply");
                return true;
            }
            push_pattern_entry();
        }
        return true;
    case 2:
    case 26:
        // In format 1 M02 ends the program and M00 does nothing; in format 2 M00 ends it and M02
        // repeats a pattern. M26 repeats in both.
        if (code == 2 && format1_)
            m00_option();
        else
            repeat_pattern(repeat);
        return true;
    case 4:
    case 6:
    case 9:
    case 18:
    case 60:
    case 61:
        return true;
    case 8:
    case 27: {
        const PATTERN_ENTRY& base = patterns_.front();
        pattern_origin_ = base.origin;
        mirror_ = base.mirror;
        if (options_.language != k_nc_language_excellon)
            last_x_ = last_y_ = 0;
        skip_blanks();
        if (!at_end())
            end_of_program_code();
        return true;
    }
    case 15:
        if (collecting_)
            finish_rout_path();
        // The path starts at the current position, before any move. If no usable edge follows,
        // this is the point where finish_rout_path drills its single hole.
        collector_.start(&position_);
        collecting_ = true;
        first_collected_ = last_collected_ = position_;
        return false;
    case 16:
    case 17:
        if (rout_mode_)
            finish_rout_path();
        return true;
    case 25:
    case 31:
        mirror_ = 0;
        free_patterns();
        push_pattern_entry();
        return true;
    case 30:
        end_of_program_code();
        return true;
    case 47:
        if (peek() == ',') {
            // Answering No ends the read with code 0, a declined question. The operator's text is
            // passed as an argument, so percent signs in it are not taken as format codes.
            if (!ask_continue("Operator message: '%s'", block_.c_str() + cur_ + 1))
                abort_read(0);
        }
        return true;
    case 48:
        read_excellon_header();
        mirror_ = 0;
        free_patterns();
        push_pattern_entry();
        return true;
    case 70:
    case 72:
    case 71:
        announce_units(code == 71);
        return true;
    case 97:
    case 98:
        return add_canned_text(code == 98);
    case 99:
        block_warning(169);
        // The block after M99 is read and dropped: returning true stops the field loop before it
        // looks at it.
        read_block();
        return true;
    default:
        block_warning(168);
        return true;
    }
}

// Drills count holes beyond the current position, not one at the position itself: from x = 0 a
// step of 100 and a count of 3 give 100, 200 and 300. In rout mode the position moves without
// holes.
void NCImport::repeat_holes(int count) {
    const lPOINT step = mirror(read_rel_xy());
    count = std::min(count, k_max_row_holes);
    for (int k = 0; k < count; ++k) {
        position_ = nc_add_points(position_, step);
        if (!rout_mode_) {
            check_point(position_);
            add_hit(position_);
        }
    }
    recompute_last_xy();
}

bool NCImport::add_slot(lPOINT p1, lPOINT p2) {
    if (p1 == p2)
        return false;
    position_ = p2;
    check_point(p1);
    check_point(p2);
    current_tool()->slots.push_back({p1, p2});
    program_pending_ = true;
    return true;
}

void NCImport::add_circle(lPOINT centre, int32_t diameter) {
    NCToolData* tool = current_tool();
    const int32_t size = std::max(0, tool->desc.diameter);
    // The tool's centre runs on a circle of half the difference: a 6000 hole with a 1000 tool
    // needs radius 2500. A difference of 1 would halve to radius 0, so it adds nothing; the 64-bit
    // sum cannot overflow.
    if (int64_t(diameter) <= int64_t(size) + 1)
        return;
    check_circle(centre, (diameter - size) / 2);
    position_ = centre;
    tool->circles.push_back(lARC::make_circle(centre, (diameter - size) / 2));
    program_pending_ = true;
}

bool NCImport::add_canned_text(bool vertical) {
    if (peek() != ',')
        return true;
    ++cur_;
    NC_TEXT text;
    // The text must be copied before the next block is read, since read_block replaces the buffer.
    text.text = CString(block_.substr(cur_, 80).c_str());
    lPOINT at = position_;
    bool consumed = false;
    if (read_block()) {
        skip_blanks();
        if (peek() == 'X' || peek() == 'Y') {
            at = read_point();
            consumed = true;
        } else {
            // The block read ahead is not a location. The flag makes the main loop parse it from
            // its start instead of reading past it.
            reparse_ = true;
        }
    }
    check_point(at);
    text.x = at.x;
    text.y = at.y;
    text.vertical = vertical;
    text.mirror_x = mirror_ & 1;
    text.mirror_y = (mirror_ >> 1) & 1;
    current_tool()->texts.push_back(text);
    position_ = at;
    program_pending_ = true;
    return consumed || reparse_;
}

// Reads the step and its mirror codes, which may be combined; brackets and blanks between them are
// passed over. Anything else returns false, and the caller warns and makes no copy.
bool NCImport::read_pattern_step(lPOINT& step, uint8_t& mirror_bits) {
    step = read_rel_xy();
    mirror_bits = 0;
    while (!at_end()) {
        const int c = peek();
        if (c == '(' || c == ')' || c == ' ') {
            ++cur_;
            continue;
        }
        if (c != 'M')
            return false;
        ++cur_;
        const int m = read_code(2, false);
        if (m == 21 || m == 80)
            mirror_bits |= 1;
        else if (m == 22 || m == 90)
            mirror_bits |= 2;
        else if (m == 23 || m == 70)
            mirror_bits |= 4;
        else
            return false;
    }
    return true;
}

// Copies are made by moving the origin and reading the body again from its start. Each pass meets
// the same repeat blocks again, so after_offset, the end of the last repeat carried out, tells new
// ones (beyond it) from the current one (equal) and those already done (before it). Returns 1 when
// the text was rewound, otherwise 0.
int NCImport::repeat_pattern(int count) {
    if (pattern_index_ == 0 || pattern_index_ >= patterns_.size()) {
        syntax_warning();
        return 0;
    }
    PATTERN_ENTRY& entry = patterns_[pattern_index_];
    const size_t here = pos_;
    lPOINT step;
    uint8_t bits = 0;
    if (here > entry.after_offset) {
        if (!read_pattern_step(step, bits)) {
            syntax_warning();
            return 0;
        }
        // A repeat without step or mirroring would lay the copy on the original, so nothing is
        // read again.
        if (step == lPOINT{} && bits == 0)
            return 0;
        entry.after_offset = here;
        entry.after_block = block_counter_;
        entry.repeat = count;
        if (count > 0) {
            // A count followed by the end of the patterns includes the first copy.
            const size_t save_pos = pos_;
            const int save_counter = block_counter_;
            const std::string save_block = block_;
            const size_t save_cur = cur_;
            bool lower = true;
            if (read_block()) {
                skip_blanks();
                if (peek() == 'M') {
                    ++cur_;
                    int m = 0;
                    read_code_if_digit(2, m);
                    lower = m == 1 || m == 8 || m == 24 || m == 27;
                }
            }
            // The look ahead must leave no trace, or the block behind the repeat would be skipped.
            pos_ = save_pos;
            block_counter_ = save_counter;
            block_ = save_block;
            cur_ = save_cur;
            // With a count of 4 before M08 the entry holds 3: this call makes one copy and the
            // countdown allows two more, four patterns including the original. Before another
            // code, such as a further M02, the full count stands and gives four copies besides the
            // original.
            if (lower)
                --entry.repeat;
        }
    } else if (here == entry.after_offset) {
        // The current repeat is used up: reading goes on behind it with the origin and mirroring
        // of the next pattern, or of the base entry when there is none.
        if (--entry.repeat < 1) {
            const PATTERN_ENTRY& next = pattern_index_ + 1 < patterns_.size()
                                            ? patterns_[pattern_index_ + 1]
                                            : patterns_.front();
            pattern_origin_ = next.origin;
            position_ = nc_add_points(next.origin, zero_offset_);
            mirror_ = next.mirror;
            return 0;
        }
        if (!read_pattern_step(step, bits)) {
            syntax_warning();
            return 0;
        }
    } else {
        return 0;
    }
    if (++replays_ > k_max_replays) {
        syntax_warning("Too many pattern repeats");
        return 0;
    }
    // Apply the step: the pattern moves, and its body is read again from the base entry.
    const uint8_t saved = mirror_;
    // mirror() works with mirror_, so the entry's own mirroring is put in place while the step is
    // turned. The origin adds up: two steps of 10 put the second copy at 20.
    mirror_ = entry.mirror;
    entry.origin = nc_add_points(entry.origin, mirror(step));
    mirror_ = saved;
    pattern_origin_ = entry.origin;
    // Exclusive or makes mirroring twice on one axis cancel out. The entry's own value stays
    // unchanged, so the codes of one repeat do not carry over to the next.
    mirror_ = entry.mirror ^ bits;
    // The inner patterns start afresh in the new copy.
    for (size_t i = 1; i < pattern_index_; ++i) {
        patterns_[i].origin = pattern_origin_;
        patterns_[i].mirror = mirror_;
        // Any repeat block ends beyond offset 0, so the inner repeats count as new and are carried
        // out again.
        patterns_[i].after_offset = 0;
    }
    // The body is read again from its start, so its pattern ends count from the first again.
    pattern_index_ = 0;
    pos_ = patterns_.front().body_offset;
    block_counter_ = patterns_.front().body_block;
    block_.clear();
    cur_ = 0;
    return 1;
}

// Without a digit out keeps its value, so the caller's default stands.
bool NCImport::read_code_if_digit(int max_digits, int& out) {
    if (!std::isdigit(peek()))
        return false;
    out = read_code(max_digits, true);
    return true;
}

// Rout paths -----------------------------------------------------------------------------------

void NCImport::add_rout_edge() {
    const lPOINT s = edge_start_, e = edge_end_;
    check_point(s);
    check_point(e);
    if (!collecting_) {
        collector_.start(&s);
        collecting_ = true;
        first_collected_ = s;
    }
    collector_.add_point(s);
    last_collected_ = e;
    // An arc ending on its own start is not taken as a full circle; those come from rout_circle.
    if (s == e || !(interpolation_ & 1)) {
        collector_.add_point(e);
        return;
    }
    bool ccw = interpolation_ & 2;
    lPOINT centre;
    if (arc_by_ij_) {
        const lPOINT offset = mirror({arc_i_, arc_j_});
        if (options_.language != k_nc_language_excellon && sm_format_code_ < 3000) {
            centre = centre_through_points(s, e, std::hypot(double(arc_i_), double(arc_j_)), ccw);
        } else {
            // The file names the centre: the arc keeps the direction and sweep it gives, also
            // beyond half a turn.
            centre = nc_add_points(s, offset);
        }
    } else {
        double r = arc_radius_;
        // A negative radius reverses the direction of the arc.
        if (r < 0) {
            r = -r;
            ccw = !ccw;
        }
        if (r == 0) {
            collector_.add_point(e);
            return;
        }
        centre = centre_through_points(s, e, r, ccw);
    }
    // This test must precede the subtractions below: with both points within 1,000,000,000 the
    // differences stay within 2,000,000,000 and fit 32 bits.
    if (std::abs(int64_t(centre.x)) > k_max_db_magnitude ||
        std::abs(int64_t(centre.y)) > k_max_db_magnitude) {
        collector_.add_point(e);
        return;
    }
    lARC arc;
    arc.centre = centre;
    arc.start = {s.x - centre.x, s.y - centre.y};
    arc.end = {e.x - centre.x, e.y - centre.y};
    try {
        arc.complete(ccw);
    } catch (...) {
        // Ends that no centre fits: the move is kept as a straight cut.
        collector_.add_point(e);
        return;
    }
    // The arc is cut at its quadrant points: a circle reaching beyond the coordinate range
    // (a radius from a hostile centre offset) is kept as a straight cut instead.
    const int64_t r = arc.radius;
    if (std::llabs(centre.x) + r > k_max_db_magnitude ||
        std::llabs(centre.y) + r > k_max_db_magnitude) {
        collector_.add_point(e);
        return;
    }
    collector_.add_arc(arc, -1);
}

void NCImport::check_circle(lPOINT centre, int32_t r) {
    // Two opposite corners of the enclosing square cover all four sides. The pinned addition
    // cannot wrap, so a circle that reaches too far is refused.
    check_point(nc_add_points(centre, {r, r}));
    check_point(nc_add_points(centre, {-r, -r}));
}

void NCImport::finish_rout_path() {
    // Callers may finish at any time; without an open path nothing happens.
    if (!collecting_)
        return;
    collecting_ = false;
    NCToolData* tool = current_tool();
    if (collector_.vertex_count() >= 2) {
        const bool closed = first_collected_ == last_collected_;
        auto path = std::make_unique<ROUTING_PATH>(
            make_routing_path(collector_, tool_number_, compensation_, closed));
        if (path->vertex_count() >= 2) {
            // The number is taken just for a path that is kept, so a plunge drilled as a hole uses
            // none up.
            path->path_number = next_rout_path_number();
            tool->paths.push_back(std::move(path));
            program_pending_ = true;
            collector_.start();
            return;
        }
    }
    // A plunge without moves, or moves too short to be edges, drills one hole.
    check_point(first_collected_);
    add_hit(first_collected_);
    collector_.start();
}

void NCImport::rout_circle(lPOINT centre, bool ccw, bool mode) {
    // The circle uses the same collector as the open path, which would otherwise be lost.
    if (collecting_)
        finish_rout_path();
    const int32_t r = arc_radius_;
    if (r <= 0)
        return;
    check_circle(centre, r);
    collector_.start();
    collector_.add_arc(lARC::make_circle(centre, r), ccw ? 1 : 0);
    NCToolData* tool = current_tool();
    // G33, counter-clockwise, gets 1 like G41, and G32, clockwise, gets 2 like G42: both keep the
    // tool inside the circle. With mode false the sides are swapped.
    auto path = std::make_unique<ROUTING_PATH>(
        make_routing_path(collector_, tool_number_, int(mode != ccw) + 1, true));
    if (path->vertex_count() < 2)
        return;
    collector_.start();
    // This is 1 mm in metric mode and 0.1 inch otherwise. A lead is added just to circles of
    // larger radius, and needs a known tool diameter because the length is divided by it.
    const int32_t reach = RESOLUTION * 1000;
    const int32_t diameter = std::max(0, tool->desc.diameter);
    if (options_.language == k_nc_language_excellon && r > reach && diameter > 0) {
        const lRECT box = path->path.box;
        const lPOINT centre{int32_t((int64_t(box.xmin) + box.xmax) / 2),
                            int32_t((int64_t(box.ymin) + box.ymax) / 2)};
        const lPOINT toward{centre.x + (ccw != mode ? -reach : reach),
                            centre.y + (mode ? -reach : reach)};
        set_nc_lead(*path, centre, toward, 2, path->length() / (2.0 * diameter));
    }
    path->path_number = next_rout_path_number();
    tool->paths.push_back(std::move(path));
    program_pending_ = true;
}

// Canned hole patterns -----------------------------------------------------------------------

void NCImport::hole_row(int count, double x, double y, double dx, double dy, bool along_y) {
    double sx = 0, sy = 0;
    if (count <= 0) {
        const double step = db_per_inch() * 0.1;
        const double extent = along_y ? dy : dx;
        const double s = extent < 0 ? -step : step;
        (along_y ? sy : sx) = s;
        // Without a count the holes stand 0.1 inch apart, so 0.7 inch gives 7 + 1 = 8. The limit
        // is applied before the conversion to int, which a huge extent would overflow.
        count = int(std::min(std::round(std::fabs(extent) / step), double(k_max_row_holes))) + 1;
    } else if (count > 1) {
        sx = dx / (count - 1);
        sy = dy / (count - 1);
    }
    count = std::min(count, k_max_row_holes);
    for (int k = 0; k < count; ++k) {
        const lPOINT p{round_half_away(x - k * sx), round_half_away(y - k * sy)};
        position_ = p;
        if (!rout_mode_) {
            check_point(p);
            add_hit(p);
        }
    }
}

// The G82 block may give the hole pitch in X and the row spacing in Y, by default 100 and 300 mil.
// The next two blocks are opposite corners; if the text ends before both are read, no hole is
// made.
void NCImport::dip_holes() {
    skip_blanks();
    lPOINT given = read_rel_xy();
    const double mil = db_per_inch() / 1000;
    const double pitch = given.x != 0 ? std::fabs(double(given.x)) : 100 * mil;
    const double spacing = given.y != 0 ? std::fabs(double(given.y)) : 300 * mil;
    lPOINT corner[2];
    for (lPOINT& c : corner) {
        if (!read_block())
            return;
        skip_blanks();
        c = read_point();
        check_point(c);
    }
    const double ddx = double(corner[0].x) - corner[1].x, ddy = double(corner[0].y) - corner[1].y;
    // The rows run along Y when the corners lie one row spacing apart in X, otherwise along X.
    // Corners (0,0) and (300,700) mil give two columns, at x = 0 and x = 300, of 700 / 100 + 1 = 8
    // holes.
    const bool along_y = std::fabs(std::fabs(ddx) - spacing) < 0.5;
    const double along = along_y ? ddy : ddx;
    const int count = int(std::min(std::fabs(along) / pitch, double(k_max_row_holes))) + 1;
    const double ex = along_y ? 0 : ddx, ey = along_y ? ddy : 0;
    hole_row(count, corner[0].x, corner[0].y, ex, ey, along_y);
    const double x2 = along_y ? corner[1].x : corner[0].x;
    const double y2 = along_y ? corner[0].y : corner[1].y;
    hole_row(count, x2, y2, ex, ey, along_y);
}

void NCImport::lpack_holes() {
    lPOINT p[2];
    for (lPOINT& c : p) {
        if (!read_block())
            return;
        skip_blanks();
        c = read_point();
        check_point(c);
    }
    // The diameter is 0.4 inch in both unit systems: 10,160 micrometres or 4000 tenths of a mil.
    const int32_t r = (METRIC_UNITS ? RESOLUTION * 10160 : RESOLUTION * 4000) / 2;
    lPOINT centre = p[0];
    const int64_t dx = int64_t(p[1].x) - p[0].x, dy = int64_t(p[1].y) - p[0].y;
    // The second point just shows the direction: the centre lies one radius from the first point
    // along the longer axis, X on a tie. The first point is thus itself one of the eight holes.
    if (std::llabs(dx) >= std::llabs(dy))
        centre = nc_add_points(centre, {dx < 0 ? -r : r, 0});
    else
        centre = nc_add_points(centre, {0, dy < 0 ? -r : r});
    // The diagonal holes lie at 45 degrees, so a radius of 2000 gives offsets of 1414.
    const int32_t k = round_half_away(r * 0.7071067811865476);
    const lPOINT offsets[8] = {{r, 0},  {k, k},   {0, r},  {-k, k},
                               {-r, 0}, {-k, -k}, {0, -r}, {k, -k}};
    for (const lPOINT& o : offsets) {
        const lPOINT h = nc_add_points(centre, o);
        position_ = h;
        if (!rout_mode_) {
            check_point(h);
            add_hit(h);
        }
    }
}
