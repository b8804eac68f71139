/*
 * Turns the text of an NC drill program into hits per tool and hands them to the import sink.
 * read() settles the dialect and number format first, derives the scales from them, resets the
 * modal state and runs the reader of that dialect. The readers take one block at a time and move a
 * cursor through it; coordinates pass through scaling, mirroring and offsets before a hit is
 * range-checked and stored with the current tool. finish_program() then transfers what was
 * collected. Failures that end the read leave through abort_read(), which throws.
 */
#include "gerber_nc_import/NCImport.h"

#include "database/db_units.h"
#include "foundation/COORD_FORMAT.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "foundation/units.h"
#include "foundation/warning_place.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/nc_format_guess.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t k_max_block = 3000;
constexpr int k_max_hits = 10000000;
constexpr double k_coord_clamp = 2.0e9;

// A real coordinate as an integer, half away from zero; beyond the 32-bit range it is pinned
// to +/-2e9 so that the point check reports it instead of the arithmetic wrapping.
int32_t to_coord(double v) {
    // The negated comparison also catches NaN, for which every comparison is false; it ends up at
    // +2e9.
    if (!(v < k_coord_clamp))
        return v > 0 || std::isnan(v) ? int32_t(k_coord_clamp) : int32_t(-k_coord_clamp);
    if (v <= -k_coord_clamp)
        return int32_t(-k_coord_clamp);
    // The floor works on the magnitude, so both signs round alike: 2.5 gives 3 and -2.5 gives -3.
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Sums are formed in 64 bits and pinned here. The limit stays clear of the smallest 32-bit value,
// so a result can still be negated by mirror() without overflow.
int32_t sat(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -int64_t(k_coord_clamp), int64_t(k_coord_clamp)));
}

bool is_number_char(int c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

} // namespace

lPOINT nc_add_points(lPOINT a, lPOINT b) {
    return {sat(int64_t(a.x) + b.x), sat(int64_t(a.y) + b.y)};
}

NCImport::NCImport(const NC_IMPORT_OPTIONS& options, const NC_READER_SETTINGS& settings)
    : options_(options), settings_(settings) {
    first_new_dcode = options.first_new_dcode;
}

NCImport::~NCImport() = default;

// Blocks ---------------------------------------------------------------------------------

bool NCImport::read_block() {
    // Loads the next non-empty line into block_ and puts the cursor at its start; false at the end
    // of the text. Tabs become blanks and other control characters are dropped, so a line of
    // control characters alone counts as empty.
    const std::string& t = *text_;
    for (;;) {
        block_.clear();
        cur_ = 0;
        // Line ends and empty lines are skipped without counting.
        while (pos_ < t.size() && (t[pos_] == '\r' || t[pos_] == '\n'))
            ++pos_;
        if (pos_ >= t.size())
            return false;
        block_start_ = pos_;
        bool too_long = false;
        while (pos_ < t.size() && t[pos_] != '\r' && t[pos_] != '\n') {
            const unsigned char c = (unsigned char)t[pos_++];
            if (too_long)
                continue;
            if (c == '\t')
                block_ += ' ';
            else if (c >= 32)
                block_ += char(c);
            // A block is too long once 3000 characters are kept, so 2999 is the longest accepted.
            // The loop still runs to the line end; otherwise the tail would be read as a block of
            // its own.
            if (block_.size() >= k_max_block)
                too_long = true;
        }
        if (block_.empty())
            continue;
        ++block_counter_;
        if (too_long) {
            CString extra;
            extra.Format("File '%s'\nSyntax error\nBlock will be ignored", file_name_.GetString());
            if (!warn_once(extra.GetString(), 91, block_counter_, block_.c_str()))
                abort_read(91);
            continue;
        }
        return true;
    }
}

void NCImport::skip_blanks() {
    while (peek() == ' ')
        ++cur_;
}

bool NCImport::rest_contains(const char* word, bool ignore_case) const {
    const size_t n = std::strlen(word);
    // The bound is written as a sum because a subtraction of these unsigned sizes would wrap when
    // the word is longer than the block.
    for (size_t i = cur_; i + n <= block_.size(); ++i) {
        bool same = true;
        for (size_t k = 0; k < n && same; ++k) {
            const char a = block_[i + k], b = word[k];
            same = ignore_case ? std::toupper((unsigned char)a) == std::toupper((unsigned char)b)
                               : a == b;
        }
        if (same)
            return true;
    }
    return false;
}

// Reads at most max_digits digits and then drops whatever is left of the number: with a limit of
// 2, "0123" gives 1 and "23" is skipped. Without a digit it returns 0 when optional, else it ends
// the read with error 170.
int NCImport::read_code(int max_digits, bool optional) {
    if (peek() == '+')
        ++cur_;
    int value = 0, digits = 0;
    while (digits < max_digits && std::isdigit(peek())) {
        value = value * 10 + (peek() - '0');
        ++cur_;
        ++digits;
    }
    if (digits == 0 && !optional) {
        report_error(170, block_counter_, block_.c_str(), int(cur_ + 1));
        abort_read(170);
    }
    while (is_number_char(peek()) || peek() == ' ')
        ++cur_;
    return value;
}

std::string NCImport::read_number_text() {
    skip_blanks();
    const size_t start = cur_;
    while (is_number_char(peek()))
        ++cur_;
    return block_.substr(start, cur_ - start);
}

double NCImport::read_value() {
    const std::string text = read_number_text();
    const char* b = text.c_str();
    // from_chars takes a minus but no plus, so the plus is stepped over. When nothing can be
    // converted v keeps its 0.
    if (*b == '+')
        ++b;
    double v = 0;
    std::from_chars(b, text.c_str() + text.size(), v);
    return std::isfinite(v) ? v : 0.0;
}

// Reads a number whose trailing zeros may be missing and pads it to width places: "25" with width
// 6 gives 250000. Text with a decimal point gives 0.
int NCImport::read_scaled_int(int width) {
    const std::string text = read_number_text();
    if (text.find('.') != std::string::npos)
        return 0;
    long long v = 0;
    int digits = 0;
    // Nine digits at most are taken, and the padding below stops once the value has reached
    // 100000000, so the result stays under 10^9 and fits an int.
    for (char c : text)
        if (std::isdigit((unsigned char)c) && digits < 9) {
            v = v * 10 + (c - '0');
            ++digits;
        }
    if (!text.empty() && text[0] == '-')
        v = -v;
    for (int k = int(text.size()); k < width && std::llabs(v) < 100000000; ++k)
        v *= 10;
    return int(v);
}

// A number without a point counts tenths: "25" gives 2.5, while "2.5" is taken as it stands. The
// search may find no point or one in a later field; both positions are not below the cursor.
double NCImport::read_tenths() {
    const size_t start = cur_;
    const double v = read_value();
    const bool point = block_.find('.', start) < cur_;
    return point ? v : v / 10.0;
}

// Reads a field such as X015 into database units, with the cursor on its letter. A written point
// makes the value literal, so only the unit scale applies; otherwise the digits are placed by the
// number format and scaled by digit_scale_.
double NCImport::read_number() {
    ++cur_; // the field letter
    skip_blanks();
    const size_t sign_at = cur_;
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
        negative = peek() == '-';
        ++cur_;
    }
    // Digits beyond what a double holds exactly only shift the value: they are counted, not
    // accumulated, so a run of any length neither overflows nor loops long.
    double value = 0;
    int digits = 0;
    while (std::isdigit(peek())) {
        if (digits < 17)
            value = value * 10 + (peek() - '0');
        else
            value *= 10;
        if (value > 1e300)
            value = 1e300;
        ++digits;
        ++cur_;
    }
    // The text is parsed again from its sign, so the digits gathered so far are discarded and the
    // sign must not be applied a second time.
    if (peek() == '.') {
        while (is_number_char(peek()))
            ++cur_;
        std::string text = block_.substr(sign_at, cur_ - sign_at);
        const char* b = text.c_str();
        if (*b == '+')
            ++b;
        double v = 0;
        const auto r = std::from_chars(b, text.c_str() + text.size(), v);
        if (r.ec == std::errc::result_out_of_range)
            v = negative ? -1e300 : 1e300; // far beyond the range: the point check refuses it
        else if (r.ec != std::errc() || !std::isfinite(v))
            v = 0;
        return v * unit_scale_;
    }
    // The digits are left-aligned in the format. With 2 integer and 4 decimal places, "015"
    // becomes 15000, which digit_scale_ makes 1.5 file units; "12345678" is cut to 123456. Without
    // this step "015" would mean 0.0015.
    if (trailing_zeros_omitted_ && digits > 0) {
        if (digits > total_digits_)
            value = std::trunc(value / std::pow(10.0, std::min(digits - total_digits_, 300)));
        else if (digits < total_digits_)
            value *= std::pow(10.0, total_digits_ - digits);
    }
    value *= digit_scale_;
    return negative ? -value : value;
}

// Coordinates -----------------------------------------------------------------------------

lPOINT NCImport::read_abs_xy() {
    // Coordinates are modal: an axis that is not named keeps its last value, so X100 after (50,
    // 70) gives (100, 70) in equal units. X and Y may come in either order; a second X or Y stops
    // the loop and is left for the caller.
    bool x_seen = false, y_seen = false;
    for (;;) {
        skip_blanks();
        if (peek() == 'X' && !x_seen) {
            x_seen = true;
            // The origin is subtracted before rounding, so the two are rounded once, together.
            last_x_ = to_coord(read_number() - origin_x_);
        } else if (peek() == 'Y' && !y_seen) {
            y_seen = true;
            last_y_ = to_coord(read_number() - origin_y_);
        } else {
            break;
        }
    }
    return {last_x_, last_y_};
}

lPOINT NCImport::read_rel_xy() {
    lPOINT p;
    bool x_seen = false, y_seen = false;
    for (;;) {
        skip_blanks();
        if (peek() == 'X' && !x_seen) {
            x_seen = true;
            // This is a step, which is the same from any origin, so none is subtracted, and the
            // modal last_x_ and last_y_ stay as they are.
            p.x = to_coord(read_number());
        } else if (peek() == 'Y' && !y_seen) {
            y_seen = true;
            p.y = to_coord(read_number());
        } else {
            break;
        }
    }
    return p;
}

// Bit 1 negates X, bit 2 negates Y and bit 4 swaps the axes, in that order. Mirror 5 takes (10,
// 20) to (-10, 20) and then to (20, -10). recompute_last_xy() undoes the steps in reverse, so the
// two must change together.
lPOINT NCImport::mirror(lPOINT p) const {
    if (mirror_ & 1)
        p.x = -p.x;
    if (mirror_ & 2)
        p.y = -p.y;
    if (mirror_ & 4)
        std::swap(p.x, p.y);
    return p;
}

lPOINT NCImport::read_point() {
    // Absolute points are mirrored from the modal values, which themselves stay unmirrored for the
    // next block, and then shifted by the zero and pattern offsets. Relative ones are added to
    // position_, which this method does not move; the caller stores the result.
    if (absolute_) {
        read_abs_xy();
        return nc_add_points(nc_add_points(mirror({last_x_, last_y_}), zero_offset_),
                             pattern_origin_);
    }
    return nc_add_points(mirror(read_rel_xy()), position_);
}

void NCImport::set_zero_here() {
    // When zero settings are ignored the coordinates must still be consumed, or the cursor would
    // remain in front of them. The relative reader does that without touching the modal values.
    if (settings_.ignore_zero_set) {
        read_rel_xy();
        return;
    }
    // Cleared before reading so that an axis left out means 0 and not its old value, and again at
    // the end because later coordinates count from the new zero.
    last_x_ = last_y_ = 0;
    zero_offset_ = read_abs_xy();
    position_ = nc_add_points(zero_offset_, pattern_origin_);
    last_x_ = last_y_ = 0;
}

// The inverse of the absolute branch of read_point(): it finds the modal values that would lead to
// position_ under the present offsets and mirroring. Without it, a block naming one axis would
// take the other from an outdated value.
void NCImport::recompute_last_xy() {
    lPOINT p{sat(int64_t(position_.x) - zero_offset_.x - pattern_origin_.x),
             sat(int64_t(position_.y) - zero_offset_.y - pattern_origin_.y)};
    if (mirror_ & 4)
        std::swap(p.x, p.y);
    if (mirror_ & 2)
        p.y = -p.y;
    if (mirror_ & 1)
        p.x = -p.x;
    last_x_ = p.x;
    last_y_ = p.y;
}

void NCImport::check_point(lPOINT p) {
    // Widened before abs, since the smallest 32-bit integer has no positive counterpart in 32
    // bits. A point exactly on the limit passes; one beyond it is reported and ends the read.
    if (std::abs(int64_t(p.x)) <= k_max_db_magnitude &&
        std::abs(int64_t(p.y)) <= k_max_db_magnitude)
        return;
    CString largest, point, format;
    point_text(largest, lPOINT{k_max_db_magnitude, k_max_db_magnitude}, ", ");
    point_text(point, p, ", ");
    const GERBER_FORMAT& f = options_.format;
    format = DescribeCoordFormat(COORD_FORMAT::of(f.leading_zeros_omitted(), f.absolute(),
                                                  f.metric(), f.integer_digits, f.decimal_digits));
    report_error(4, file_name_.GetString(), largest.GetString(), block_.c_str(), point.GetString(),
                 format.GetString());
    abort_read(4);
}

void NCImport::add_hit(lPOINT p) {
    // The count runs over the whole text and not per tool or program, as read() alone sets it
    // back. Hit number 10000000 is still stored; the next one ends the read.
    if (++hits_read_ > k_max_hits) {
        // Far beyond any real board: a hostile pattern must not fill the memory.
        show_error("File '%s': more than %d holes", file_name_.GetString(), k_max_hits);
        abort_read(8);
    }
    current_tool()->hits.push_back(p);
    program_pending_ = true;
}

void NCImport::check_and_add_hit(lPOINT p) {
    // The position moves in rout mode too, where no hit is made, so that relative coordinates
    // continue from the right place.
    position_ = p;
    if (rout_mode_)
        return;
    check_point(p);
    add_hit(p);
}

// Messages --------------------------------------------------------------------------------

void NCImport::block_warning(int code, const char* extra) {
    // The file and line head the box (the reader's warning place).
    CString box_extra;
    if (code == 37)
        box_extra = "Block will be ignored";
    else
        box_extra.Format("%s\nBlock will be ignored", extra);
    if (!warn_once(box_extra.GetString(), code, block_counter_, block_.c_str(), extra))
        abort_read(code);
}

int NCImport::block_line() const {
    int line = 1;
    if (text_) {
        const size_t end = std::min(block_start_, text_->size());
        line += int(std::count(text_->begin(), text_->begin() + long(end), '\n'));
    }
    return line;
}

void NCImport::abort_read(int code) {
    throw NC_READ_ABORT{code, block_line()};
}

// A number below 1 gives a syntax warning and false; the caller then keeps the tool it has.
bool NCImport::check_tool_number(int number) {
    if (number >= 1)
        return true;
    syntax_warning();
    return false;
}

// State -----------------------------------------------------------------------------------

NCToolData* NCImport::current_tool() {
    if (!tool_) {
        // A hit before any tool was chosen, or after M00 moved on: the next tool number.
        tool_number_ = std::max(0, tool_number_) + 1;
        tool_ = find_tool(tool_number_);
    }
    return tool_;
}

void NCImport::unload_tool() {
    tool_number_ = 0;
    tool_ = nullptr;
}

// Unlike unload_tool() this leaves tool_ set, so the next hits go to tool 0. After an unload,
// current_tool() finds no tool and moves on to number 1.
void NCImport::load_tool_zero() {
    tool_number_ = 0;
    tool_ = find_tool(0);
}

int NCImport::select_tool(int number) {
    if (number == 0) {
        // Number 0 is a real tool only if the file gave it a diameter; otherwise it unloads the
        // current one.
        const auto zero = tools_.find(0);
        if (zero != tools_.end() && zero->second->desc.diameter > 0)
            load_tool_zero();
        else
            unload_tool();
        return 0;
    }
    if (!check_tool_number(number))
        return tool_number_;
    tool_number_ = number;
    tool_ = find_tool(number);
    return tool_number_;
}

void NCImport::free_patterns() {
    patterns_.clear();
    pattern_index_ = 0;
}

void NCImport::push_pattern_entry() {
    PATTERN_ENTRY e;
    e.origin = pattern_origin_;
    e.mirror = mirror_;
    // read_block() has already moved pos_ behind the current block, so the entry points at what
    // follows it. At the start of a read that is offset 0.
    e.body_offset = pos_;
    e.body_block = block_counter_;
    patterns_.push_back(e);
}

void NCImport::reset_state() {
    zero_offset_ = {};
    // Relies on absolute_, so reapply_format() has to run first. In absolute mode read_abs_xy()
    // already takes off the origin, and the pattern origin starts at zero.
    pattern_origin_ = absolute_ ? lPOINT{} : lPOINT{to_coord(-origin_x_), to_coord(-origin_y_)};
    position_ = {};
    last_x_ = last_y_ = 0;
    // The tool number stays. Unless unload_tool() follows, as in read(), the next hit without a
    // tool choice opens the number after it.
    tool_ = nullptr;
    format1_ = !settings_.format2;
    last_g_ = 0;
    compensation_ = 0;
    rout_mode_ = false;
    announced_units_ = 0;
    block_delete_ = settings_.block_delete == 0 ? 3 : settings_.block_delete == 2 ? 1 : 0;
    mirror_ = 0;
    replays_ = 0;
    free_patterns();
    // Comes last because the entry copies the pattern origin and mirroring set above.
    push_pattern_entry();
}

void NCImport::reapply_format() {
    g_import_transform.reset_coordinates();
    const GERBER_FORMAT& f = options_.format;
    const int integer = std::clamp(int(f.integer_digits), 0, 9);
    const int decimals = std::clamp(int(f.decimal_digits), 0, 9);
    total_digits_ = integer + decimals;
    // Padding on the right is wanted only if the format keeps leading zeros and the file neither
    // writes all digits nor uses explicit points.
    trailing_zeros_omitted_ = !f.leading_zeros_omitted() &&
                              !(options_.zero_flags & (k_nc_all_digits | k_nc_explicit_point));
    absolute_ = f.absolute();
    const bool file_metric = f.metric();
    const double unit_factor = file_metric == bool(METRIC_UNITS) ? 1.0
                               : file_metric                     ? 1.0 / 2.54
                                                                 : 2.54;
    // Database units per file unit. An inch file in a metric database gets 10000 * 2.54 = 25400
    // times RESOLUTION, the same as 25.4 mm at 1000 each; a metric file in an inch database gets
    // 1000 / 2.54, about 393.7 times.
    unit_scale_ = RESOLUTION * (file_metric ? 1000.0 : 10000.0) * unit_factor;
    digit_scale_ = unit_scale_ / std::pow(10.0, decimals);
    g_import_transform.file_metric = file_metric;
    g_import_transform.db_metric = METRIC_UNITS;
    g_import_transform.unit_scale = unit_scale_;
    g_import_transform.digit_scale = digit_scale_;
    g_import_transform.update_effective_scales();
}

void NCImport::finish_program() {
    // An open rout path has to be closed before the transfer, or it would not be part of what is
    // handed over. The new layer is started after it, so these holes still go to the present one.
    if (rout_mode_)
        finish_rout_path();
    // Adding 6 turns the language into the numbering that nc_guess_dialect() returns (6, 7, 8).
    transfer(options_.language + 6, settings_.renumber_all);
    program_pending_ = false;
    free_patterns();
    // Whatever follows an end of program in the middle of the file is another layer's.
    if (sink)
        sink->start_new_layer();
}

void NCImport::transfer(int file_type, bool renumber_all) {
    // A program without data leaves the layer's type and span alone. This also covers the closing
    // call from read() when the last program was already transferred.
    if (!holds_anything())
        return;
    NCDataMap::transfer(file_type, renumber_all);
    if (sink) {
        // What the file says of its holes (plated or not, drilled or routed) comes first; then
        // what the import knew of the file before (a Gerber job file, the file's name), when
        // that is a drill or rout type; else an ordinary drill layer.
        int type = k_layer_type_dri;
        const int stated = file_function_layer_type(file_function_);
        // A type stated by the file wins. If it states a kind that is none of these three, the
        // sink's earlier type is not consulted either and the layer becomes an ordinary drill
        // layer.
        if (stated == k_layer_type_dri || stated == k_layer_type_nth || stated == k_layer_type_rou)
            type = stated;
        else if (file_function_.layer_kind == 255 &&
                 (sink->layer_type() == k_layer_type_nth || sink->layer_type() == k_layer_type_rou))
            type = sink->layer_type();
        sink->set_layer_type(type);
        sink->set_layer_span(file_function_.span_first, file_function_.span_last);
    }
}

// Reading a file --------------------------------------------------------------------------

int nc_guess_dialect(const std::string& text) {
    // Judges by the first nine non-blank lines, 100 characters of each, and the first line that
    // fits decides. 6 to 8 are the dialects read() can switch to; 9 marks a bracketed header and
    // 16 means nothing fitted.
    size_t pos = 0;
    int lines = 0;
    while (pos < text.size() && lines < 9) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, std::min<size_t>(end - pos, 100));
        // After a CR LF pair this stops on the LF, which makes an empty line that is skipped
        // without using up one of the nine.
        pos = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        line.erase(0, first);
        ++lines;
        if (line.compare(0, 2, "%%") == 0) {
            int n = 0, digits = 0;
            for (size_t i = 2;
                 i < line.size() && std::isdigit((unsigned char)line[i]) && digits < 6;
                 ++i, ++digits)
                n = n * 10 + (line[i] - '0');
            if (n >= 1000)
                return 8;
        } else if (line[0] == 'M') {
            int n = 0, digits = 0;
            for (size_t i = 1;
                 i < line.size() && std::isdigit((unsigned char)line[i]) && digits < 4;
                 ++i, ++digits)
                n = n * 10 + (line[i] - '0');
            if (n == 48)
                return 6;
            // An M20 line needs an X behind the code to decide: "M20T01X100" gives 7, while
            // "M20T01" alone leaves the search going.
            if (n == 20 && line.find('X', 3) != std::string::npos)
                return 7;
        } else if (line[0] == '[') {
            CString l(line.c_str());
            if (l.Left(17).CompareNoCase("[Singulation Data") == 0 ||
                l.Left(5).CompareNoCase("[Tab]") == 0)
                return 9;
        }
    }
    return 16;
}

void NCImport::read(const std::string& text, const CString& file_name, double origin_x,
                    double origin_y) {
    // Only the address is kept, so the text must outlive the call; the pointer is cleared at the
    // end.
    text_ = &text;
    file_name_ = file_name;
    // The place is worked out from the reader when the callback runs, so it names the block being
    // read then and not the start of the file.
    const WARNING_PLACE_SCOPE place(
        [](const void* reader) {
            const auto& r = *static_cast<const NCImport*>(reader);
            CString where;
            where.Format("File '%s', line %d", r.file_name_.GetString(), r.block_line());
            return where;
        },
        this);
    hits_read_ = 0;
    origin_x_ = origin_x;
    origin_y_ = origin_y;
    pos_ = 0;
    collector_.start();
    collecting_ = false;
    if (!settings_.keep_format) {
        const int dialect = nc_guess_dialect(text);
        // Results 9 and 16 leave the language given in the options.
        if (dialect >= 6 && dialect <= 8)
            options_.language = int8_t(dialect - 6);
    }
    show_progress("Reading %s NC file '%s'", nc_language_name(options_.language),
                  file_name.GetString());
    recognised_format_.Empty();
    recognised_with_doubt_ = false;
    if (!settings_.keep_format && options_.language == k_nc_language_excellon)
        recognise_number_format(text);
    // The order matters: the recognised format is written into options_, the scales and absolute_
    // come from there, and reset_state() needs absolute_.
    reapply_format();
    block_counter_ = 0;
    reset_state();
    unload_tool();
    plating_default_ = 7;
    sm_percent_seen_ = false;
    switch (options_.language) {
    case k_nc_language_excellon:
        read_excellon_program();
        break;
    case k_nc_language_wessel:
        read_wessel_program();
        break;
    case k_nc_language_sieb_meyer:
        read_sieb_meyer_program();
        break;
    default:
        break;
    }
    // Transfers what came after the last end of program, or everything if the text has none.
    finish_program();
    collector_.start();
    text_ = nullptr;
}

void NCImport::recognise_number_format(const std::string& text) {
    const NcFormatGuess guess = guess_nc_number_format(text, options_);
    // A program that says which zeros it omits is read by its own statements alone, and one
    // without coordinates places nothing.
    if (guess.zeros_stated || guess.coordinates == 0)
        return;
    apply_nc_format_guess(guess, options_);
    recognised_format_ = describe_nc_format_guess(guess);
    recognised_with_doubt_ = !guess.certain();
    if (guess.certain()) {
        show_status("File '%s' states no number format: read as %s", file_name_.GetString(),
                    recognised_format_.GetString());
        return;
    }
    // With a doubtful guess the user decides; a No ends the read before any hole is taken.
    if (!show_warning_text(
            1, true, "File '%s' does not state its number format, and %s.\nRead it as %s?",
            file_name_.GetString(), guess.doubt.GetString(), recognised_format_.GetString()))
        abort_read(0);
}

void NCImport::read_wessel_program() {
    while (read_block()) {
        // The letter must be the first character: a block with a leading blank gets the warning
        // and is skipped too.
        if (peek() != 'M') {
            syntax_warning();
            continue;
        }
        ++cur_;
        const int code = read_code(2, false);
        if (code == 1) {
            if (absolute_) {
                read_abs_xy();
                // The modal values are used as read, without the mirroring and offsets
                // read_point() would add.
                position_ = {last_x_, last_y_};
            } else {
                position_ = nc_add_points(position_, read_rel_xy());
            }
            if (!rout_mode_)
                check_and_add_hit(position_);
        } else if (code == 20) {
            // Steps over the one character in front of the tool number, whatever it is: for "M20
            // T5", read_code() has already consumed the blank, T is skipped and 5 is read. With no
            // number, read_code() ends the read.
            if (!at_end())
                ++cur_;
            // Code 3 is accepted without effect, and reading continues to the end of the text.
            select_tool(read_code(6, false));
        } else if (code != 3) {
            syntax_warning();
        }
    }
}
