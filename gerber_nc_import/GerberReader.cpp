#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/block_aperture.h"

#include "foundation/TEXT_BLOCK_READER.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "foundation/warning_place.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* k_field_letters = "GXYIJDMTW";
enum : int {
    k_field_g = 0,
    k_field_x = 1,
    k_field_y = 2,
    k_field_i = 3,
    k_field_j = 4,
    k_field_d = 5,
    k_field_m = 6,
    k_field_t = 7,
    k_field_w = 8,
};
// Coordinates saturate here; anything this large is out of range after any transform, so the
// value itself no longer matters, only that it cannot overflow.
constexpr int64_t k_coordinate_cap = 100000000000000000LL; // 1e17
constexpr int k_max_total_digits = 30;

int64_t times_ten(int64_t v) {
    return std::llabs(v) >= k_coordinate_cap / 10 ? (v < 0 ? -k_coordinate_cap : k_coordinate_cap)
                                                  : v * 10;
}

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// The full path of a file with links followed, as the include checks compare them.
std::string canonical_path_text(const CString& path) {
    std::error_code ec;
    const std::filesystem::path full =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path.GetString(), ec), ec);
    return ec ? std::string(path.GetString()) : full.string();
}

// Closes the text stream on every way out of a read.
struct StreamCloser {
    ~StreamCloser() { close_text_stream(); }
};

} // namespace

GerberReader::GerberReader(IImportSink& sink, IMPORT_OPTIONS& options, READER_FILE& file)
    : job_sink_(sink), sink_(&sink), options_(options), file_(file) {}

GerberReader::~GerberReader() = default;

int GerberReader::db_decimals(bool file_metric) {
    return (RESOLUTION == 1000 ? 7 : 6) - (file_metric ? 1 : 0);
}

void GerberReader::SetReaderFormat(const GERBER_FORMAT& format) {
    format_ = format;
    full_circle_arcs_ = format.full_circle_arcs();
    const int dbdec = db_decimals(format.metric());
    const int decimals = format.leading_zeros_omitted() ? format.decimal_digits : dbdec;
    total_digits_ = std::min(k_max_total_digits, format.integer_digits + decimals);
    trailing_zeros_ = !format.leading_zeros_omitted();
    too_many_decimals_ = format.decimal_digits > dbdec;
    absolute_ = format.absolute();

    IMPORT_TRANSFORM& t = g_import_transform;
    t.file_metric = format.metric();
    t.db_metric = METRIC_UNITS;
    const double unit_factor = t.file_metric == t.db_metric ? 1.0
                               : t.file_metric              ? 0.39370078740157477
                                                            : 2.54;
    const int digits_short = std::clamp(dbdec - int(format.decimal_digits), -30, 30);
    t.digit_scale =
        format.leading_zeros_omitted() ? std::pow(10.0, digits_short) * unit_factor : unit_factor;
    t.unit_scale = RESOLUTION * (t.file_metric ? 1000.0 : 10000.0) * unit_factor;
    t.update_effective_scales();
}

CString GerberReader::block_text() const {
    return g_block_reader.block_text(true);
}

int GerberReader::current_line() const {
    // Lines are counted from the start of the file up to the stream's position with a reader of
    // our own; messages are rare, so the cost stays small, and the stream is left alone.
    FILE* stream = text_stream_file();
    if (!stream)
        return 0;
    const long pos = std::ftell(stream);
    FILE* f = std::fopen(file_.path.GetString(), "rb");
    if (!f)
        return 0;
    int line = 1;
    long n = 0;
    int c;
    while (n < pos && (c = std::fgetc(f)) != EOF) {
        ++n;
        if (c == '\n')
            ++line;
    }
    std::fclose(f);
    return line;
}

CString GerberReader::location() const {
    CString text;
    text.Format("File '%s', line %d", file_.shown_name().GetString(), current_line());
    return text;
}

void GerberReader::note_problem(const CString& text) {
    // A hostile file may repeat one fault endlessly; the list keeps the first ones.
    if (problems_.size() < 100)
        problems_.push_back(location() + ": " + text);
}

void GerberReader::abort_read(int code) {
    failure_location_ = location();
    throw ReadAbort{code};
}

void GerberReader::skip_rest_of_block() {
    TEXT_BLOCK_READER& r = g_block_reader;
    for (;;) {
        const int c = r.peek_significant();
        if (c < 0 || c == '%')
            break;
        r.take_significant();
        if (c == '*')
            break;
    }
    block_skipped_ = true;
}

void GerberReader::ReportBlockError(int code, bool skip) {
    if (skip)
        skip_rest_of_block();
    const CString text = block_text();
    CString extra;
    extra.Format("%s, block %u: %s", location().GetString(), g_block_reader.block_count,
                 text.GetString());
    note_problem(format_message(true, code, text.GetString()));
    if (!warn_once(extra.GetString(), code, text.GetString()))
        abort_read(-1);
}

void GerberReader::field_repeated(int index) {
    skip_rest_of_block();
    const CString text = block_text();
    note_problem(format_message(false, 40, k_field_letters[index], text.GetString()));
    if (!ask_warning(40, 2, k_field_letters[index], text.GetString()))
        abort_read(-1);
}

namespace {

// An optional sign in front of a number; true for "-".
bool read_sign() {
    TEXT_BLOCK_READER& r = g_block_reader;
    const int c = r.peek_significant();
    if (c != '+' && c != '-')
        return false;
    r.take_significant();
    return c == '-';
}

} // namespace

int32_t GerberReader::ReadInteger(int max_digits, int& digits) {
    TEXT_BLOCK_READER& r = g_block_reader;
    TEXT_BLOCK_READER::BUFFERED_NUMBER quick;
    if (r.take_buffered_number(max_digits, true, quick)) {
        // At most 10 digits: no overflow before the clamp.
        digits = quick.digits;
        const int64_t v = std::min<int64_t>(quick.value, INT32_MAX);
        return int32_t(quick.negative ? -v : v);
    }
    const bool negative = read_sign();
    int c = 0;
    int64_t value = 0;
    digits = 0;
    while (digits < max_digits && is_digit(c = r.peek_significant())) {
        r.take_significant();
        value = value * 10 + (c - '0');
        ++digits;
    }
    if (value > INT32_MAX)
        value = INT32_MAX;
    return int32_t(negative ? -value : value);
}

namespace {

// A coordinate of at most 16 digits read whole: padded to the format's digits when trailing
// zeros are omitted, then signed.
int64_t whole_coordinate(int64_t value, int digits, int total, bool trailing, bool negative) {
    if (trailing)
        for (int k = digits; k < total; ++k)
            value = times_ten(value);
    return negative ? -value : value;
}

// The run of decimal digits at q, at most `most` (below 17) and not beyond end: its length,
// and its value in `value`.
int digit_run(const uint8_t* q, const uint8_t* end, int most, int64_t& value) {
    int64_t v = 0;
    int n = 0;
    for (; n < most && q < end && uint32_t(*q - '0') <= 9; ++q, ++n)
        v = v * 10 + (*q - '0');
    value = v;
    return n;
}

} // namespace

int64_t GerberReader::ReadCoordinate(int total, bool trailing) {
    TEXT_BLOCK_READER& r = g_block_reader;
    // Most coordinates lie whole in the file's buffer, within the format's digits (below 16, so
    // that nothing can saturate) and ended by the next field's letter or the block's end.
    TEXT_BLOCK_READER::BUFFERED_NUMBER quick;
    if (r.take_buffered_number(std::min(total, 16), false, quick))
        return whole_coordinate(quick.value, quick.digits, total, trailing, quick.negative);
    const bool negative = read_sign();
    int c = 0;
    int64_t value = 0;
    int count = 0;
    while (is_digit(c = r.peek_significant())) {
        r.take_significant();
        if (count >= total) {
            if (too_many_digits_answer_ < 0) {
                const CString text = block_text();
                note_problem(format_message(false, 75, int(format_.integer_digits),
                                            int(format_.decimal_digits), total, text.GetString()));
                too_many_digits_answer_ =
                    ask_warning_3way(75, too_many_decimals_ ? 2 : 1, int(format_.integer_digits),
                                     int(format_.decimal_digits), total, text.GetString());
            }
            if (too_many_digits_answer_ == 2)
                abort_read(-1);
            if (too_many_digits_answer_ == 1)
                continue;
        }
        // Below 16 digits the value stays under a tenth of the cap: no saturation to check.
        value = (count < 16 ? value * 10 : times_ten(value)) + (c - '0');
        ++count;
        // The digits that follow at once in the file's buffer, up to the format's count, are
        // taken in one go (below 16 digits in all, so that nothing can saturate).
        uint32_t available = 0;
        const int most = std::min(total, 16) - count;
        if (most <= 0)
            continue;
        if (const uint8_t* run = r.buffered_bytes(available)) {
            const uint32_t limit = std::min(available, uint32_t(most));
            uint32_t n = 0;
            int64_t v = value;
            for (; n < limit && is_digit(run[n]); ++n)
                v = v * 10 + (run[n] - '0');
            value = v;
            count += int(n);
            r.take_buffered_bytes(n);
        }
    }
    if (c == '.') {
        r.take_significant();
        const int keep = db_decimals(false) + 1;
        double fraction = 0.0, unit = 0.1;
        int n = 0;
        while (is_digit(c = r.peek_significant())) {
            r.take_significant();
            if (n++ < keep) {
                fraction += (c - '0') * unit;
                unit /= 10;
            }
        }
        const int decimals = format_.leading_zeros_omitted() ? format_.decimal_digits
                                                             : db_decimals(format_.metric());
        const double v = (double(value) + fraction) * std::pow(10.0, decimals);
        value =
            std::fabs(v) >= double(k_coordinate_cap) ? k_coordinate_cap : int64_t(std::llround(v));
    } else if (trailing) {
        for (int k = count; k < total; ++k)
            value = times_ten(value);
    }
    return negative ? -value : value;
}

void GerberReader::skip_comment() {
    // The comment runs to the end of its block; its text is not used.
    TEXT_BLOCK_READER& r = g_block_reader;
    for (;;) {
        const int c = r.take_significant();
        if (c < 0 || c == '*')
            return;
    }
}

bool GerberReader::read_plain_block() {
    // The block most files are made of, "X123Y-456D01*" after the line end of the one before:
    // fields X, Y, I, J (an optional sign and the format's digits), D, G, M and N (digits
    // only) and the '*' that ends it, all in the stream's buffer. It is read here by the rules
    // of the lexer below, field for field, and the block's text stored as the lexer stores it.
    // Anything else gives up before anything is changed: blanks or other bytes between the
    // fields, lower case, a decimal point, too many digits, a field met twice, comments, G56
    // and G57, a block with no field, a parameter section open, a block that runs past the
    // buffered bytes, a stream that translates or ends blocks at line ends.
    TEXT_BLOCK_READER& r = g_block_reader;
    TEXT_STREAM& s = g_text_stream;
    FILE* const file = s.file;
    if (!file || r.current != 0 || (s.code != k_text_ascii && s.table) || s.newline_ends_block ||
        s.warn_on_star || !r.block.empty() || par_.active || block_skipped_)
        return false;
    const auto* q = reinterpret_cast<const uint8_t*>(file->_IO_read_ptr);
    const auto* const end = reinterpret_cast<const uint8_t*>(file->_IO_read_end);
    if (!q || q >= end)
        return false;
    while (q < end && (*q == '\n' || *q == '\r'))
        ++q;
    const uint8_t* const start = q;
    Fields fields = f_;
    fields.mask = 0;
    bool g_field = false, d_select = false;
    const auto mark = [&fields](int index) {
        const uint32_t bit = 1u << index;
        if (fields.mask & bit)
            return false;
        fields.mask |= bit;
        return true;
    };
    // Digits only, as ReadInteger takes them: 1 to `most` (at most 7).
    const auto integer = [&q, end](int most, int32_t& value) {
        int64_t v = 0;
        const int digits = digit_run(q, end, most, v);
        q += digits;
        value = int32_t(v);
        return digits > 0;
    };
    for (;;) {
        if (q >= end)
            return false;
        const uint8_t c = *q++;
        if (c == '*')
            break;
        int32_t n = 0;
        switch (c) {
        case 'X':
        case 'Y':
        case 'I':
        case 'J': {
            const int most = std::min(total_digits_, 16);
            bool negative = false;
            if (q < end && (*q == '+' || *q == '-')) {
                negative = *q == '-';
                ++q;
            }
            int64_t v = 0;
            const int digits = digit_run(q, end, most, v);
            q += digits;
            if (digits == 0)
                return false;
            const int64_t value =
                whole_coordinate(v, digits, total_digits_, trailing_zeros_, negative);
            if (c == 'X'   ? !mark(k_field_x)
                : c == 'Y' ? !mark(k_field_y)
                : c == 'I' ? !mark(k_field_i)
                           : !mark(k_field_j))
                return false;
            (c == 'X' ? fields.x : c == 'Y' ? fields.y : c == 'I' ? fields.i : fields.j) = value;
            break;
        }
        case 'D':
            if (!integer(5, n))
                return false;
            if (n <= 3) {
                if (!mark(k_field_d))
                    return false;
                fields.d_op = n == 0 ? 2 : n;
            } else {
                if (!mark(k_field_t))
                    return false;
                fields.dcode = n;
                d_select = true;
            }
            break;
        case 'G':
            if (!integer(3, n) || n == 4 || (n >= 40 && n <= 49) || n == 56 || n == 57 ||
                !mark(k_field_g))
                return false;
            fields.g = n;
            g_field = true;
            break;
        case 'M':
            if (!integer(5, n))
                return false;
            if (n == 0 || n == 1 || (n >= 60 && n <= 63))
                break;
            if (!mark(k_field_m))
                return false;
            fields.m = n;
            break;
        case 'N':
            if (!integer(7, n))
                return false;
            break;
        default:
            return false;
        }
    }
    if (!fields.mask)
        return false;
    // The block as the lexer keeps it: its bytes without the '*', with a spare zero after them.
    const uint32_t length = uint32_t(q - 1 - start);
    if (length >= k_max_block_length)
        return false;
    if (length + 2 > r.block.capacity())
        r.block.reserve(length + 2);
    // The block is empty and its room zeroed: the bytes go straight in.
    std::memcpy(r.block.data(), start, length);
    r.block.extend_in_place(length);
    file->_IO_read_ptr = reinterpret_cast<char*>(const_cast<uint8_t*>(q));
    s.last_raw = s.last_char = '*';
    f_ = fields;
    if (g_field)
        end_par_section();
    if (d_select && options_.assume_d2_after_dcode)
        current_d_ = 0;
    return true;
}

bool GerberReader::ReadBlockFields() {
    TEXT_BLOCK_READER& r = g_block_reader;
    f_.mask = 0;
    block_skipped_ = false;
    for (;;) {
        if (block_skipped_) {
            block_skipped_ = false;
            if (f_.mask)
                return true;
            r.end_block();
        }
        if (!f_.mask && read_plain_block())
            return true;
        const int c = r.take_significant();
        if (c < 0) {
            if (start_next_file() || leave_include())
                continue;
            return false;
        }
        // A parameter section of comments ends at the first block that is not a comment.
        if (par_.active && c != 'G' && c != '*' && c != '>')
            end_par_section();
        int digits = 0;
        switch (c) {
        case '*':
            if (f_.mask)
                return true;
            r.end_block();
            continue;
        case '>':
            continue;
        case '%':
            in_parameter_ = true;
            if (!ReadParameterBlock()) {
                in_parameter_ = false;
                abort_read(-1);
            }
            in_parameter_ = false;
            if (!f_.mask)
                r.end_block();
            if (!pending_include_.IsEmpty())
                enter_include();
            continue;
        case 'D': {
            const int32_t n = ReadInteger(5, digits);
            if (!digits || n < 0) {
                ReportBlockError(45, true);
                f_.mask = 0;
                continue;
            }
            if (n <= 3) {
                MarkField(k_field_d);
                f_.d_op = n == 0 ? 2 : n;
            } else {
                MarkField(k_field_t);
                f_.dcode = n;
                if (options_.assume_d2_after_dcode)
                    current_d_ = 0;
            }
            continue;
        }
        case 'G': {
            const int32_t n = ReadInteger(3, digits);
            if (!digits) {
                ReportBlockError(45, true);
                f_.mask = 0;
                continue;
            }
            if (n == 4 || (n >= 40 && n <= 49)) {
                ReadComment();
                f_.mask = 0;
                r.end_block();
                continue;
            }
            if (n == 56) {
                if (r.peek_significant() == 'W') {
                    r.take_significant();
                    f_.w = ReadInteger(6, digits);
                }
                if (r.peek_significant() == 'M') {
                    r.take_significant();
                    ReadInteger(2, digits);
                }
                int d_digits = 0;
                if (r.peek_significant() == 'D') {
                    r.take_significant();
                    ReadInteger(10, d_digits);
                }
                if (!d_digits) {
                    ReportBlockError(138, true);
                    f_.mask = 0;
                    continue;
                }
                skip_comment();
                MarkField(k_field_g);
                f_.g = n;
                return true;
            }
            end_par_section();
            // Old files put a mode code before the interpolation in one block ("G75G03"): the
            // mode takes effect at once and the block keeps the later code.
            if (!((f_.mask & (1u << k_field_g)) && apply_mode_code(f_.g)))
                MarkField(k_field_g);
            f_.g = n;
            if (n == 57) {
                skip_comment();
                return true;
            }
            continue;
        }
        case 'X':
        case 'Y':
        case 'I':
        case 'J': {
            const int64_t v = ReadCoordinate(total_digits_, trailing_zeros_);
            const int index = c == 'X'   ? k_field_x
                              : c == 'Y' ? k_field_y
                              : c == 'I' ? k_field_i
                                         : k_field_j;
            MarkField(index);
            (c == 'X' ? f_.x : c == 'Y' ? f_.y : c == 'I' ? f_.i : f_.j) = v;
            continue;
        }
        case 'U':
        case 'V':
            (c == 'U' ? f_.u : f_.v) = ReadCoordinate(std::max(0, total_digits_ - 1), true);
            continue;
        case 'M': {
            const int32_t n = ReadInteger(5, digits);
            if (!digits) {
                ReportBlockError(45, true);
                f_.mask = 0;
                continue;
            }
            if (n == 0 || n == 1 || (n >= 60 && n <= 63))
                continue;
            MarkField(k_field_m);
            f_.m = n;
            continue;
        }
        case 'N':
            ReadInteger(7, digits);
            continue;
        default:
            ReportBlockError(45, true);
            f_.mask = 0;
            continue;
        }
    }
}

void GerberReader::ResetGerberModal() {
    if (region_ != 0) {
        CloseRegion(true, true);
        region_ = 0;
    }
    sink_->flush_current();
    current_ = previous_ = start_point_;
    current_d_ = 0;
    last_d_used_ = 0;
    last_file_x_ = last_file_y_ = 0;
    last_flash_x_ = last_flash_y_ = 0;
    last_flash_dcode_ = 0;
    sink_->reset_net(false);
    sink_->set_component_name(CString());
    sink_->set_component_pin(CString());
    component_from_pin_ = false;
    drop_open_blocks();
    choose_dcode(10);
    load_mirror_ = 0;
    load_rotation_ = 0.0;
    load_scale_ = 1.0;
    sink_->set_load_transform(LOAD_TRANSFORM{});
    modal_ = 1;
    f_.g = 1;
    f_.d_op = 2;
    f_.x = f_.y = 0;
    sr_pop(true);
    IMPORT_TRANSFORM& t = g_import_transform;
    t.reset_coordinates();
    t.offset_x = start_point_.x;
    t.offset_y = start_point_.y;
    options_.x2_file = 0;
    SetReaderFormat(options_.format);
    file_.x2_file_polarity = file_.x2_layer_kind = 255;
    file_.image_polarity = -1;
    file_.first_lp = -1;
}

void GerberReader::EndGerberImage() {
    if (region_ != 0) {
        CloseRegion(true, true);
        region_ = 0;
    }
    sink_->flush_current();
    current_d_ = 0;
}

bool GerberReader::OpenGerberFile() {
    file_.x2_file_polarity = file_.x2_layer_kind = 255;
    // Line ends end blocks only when the options ask for it; the automatic choice needs the
    // file-type guess, which reads blocks ended by "*".
    const bool line_blocks =
        file_.display_text.IsEmpty() && !file_.quiet && options_.end_of_block == 1;
    // Files punched for tape readers come in EBCDIC or EIA: the stream translates them back.
    const int code = options_.text_code <= 2 ? options_.text_code : k_text_ascii;
    if (!open_text_stream(file_.path.GetString(), "rb", code, line_blocks)) {
        report_file_read_error(file_.path.GetString());
        return false;
    }
    g_block_reader.reset();
    g_block_reader.block_count = 1;
    return true;
}

bool GerberReader::apply_mode_code(int32_t g) {
    switch (g) {
    case 70:
    case 71: {
        GERBER_FORMAT f = format_;
        f.set_flag(k_format_metric, g == 71);
        const int total = total_digits_;
        SetReaderFormat(f);
        total_digits_ = total;
        return true;
    }
    case 74:
    case 75:
        full_circle_arcs_ = g == 75;
        return true;
    case 90:
    case 91:
        absolute_ = g == 90;
        return true;
    default:
        return false;
    }
}

bool GerberReader::process_block() {
    const int32_t code = (f_.mask & (1u << k_field_g)) ? f_.g : modal_;
    switch (code) {
    case 0:
        if (region_ != 0)
            current_d_ = 2;
        modal_ = 1;
        ProcessCoordinateBlock(false);
        break;
    case 1:
        modal_ = 1;
        ProcessCoordinateBlock(false);
        break;
    case 2:
    case 20:
    case 21:
        modal_ = 2;
        ProcessCoordinateBlock(true);
        break;
    case 3:
    case 30:
    case 31:
        modal_ = 3;
        ProcessCoordinateBlock(true);
        break;
    case 36:
        if (region_ == 0)
            region_ = 1;
        ProcessCoordinateBlock(modal_ != 1);
        break;
    case 37:
        CloseRegion(true, true);
        region_ = 0;
        break;
    case 54:
    case 55:
        ProcessCoordinateBlock(modal_ != 1);
        break;
    case 56:
        ReportBlockError(1, false);
        break;
    case 57: {
        const CString text = block_text();
        if (!ask_continue("G57 Message:\n%s", text.GetString()))
            abort_read(-1);
        break;
    }
    case 70:
    case 71: {
        GERBER_FORMAT f = format_;
        f.set_flag(k_format_metric, code == 71);
        const int total = total_digits_;
        SetReaderFormat(f);
        total_digits_ = total;
        ProcessCoordinateBlock(modal_ != 1);
        break;
    }
    case 74:
    case 75:
        // Only the quadrant mode changes: the interpolation stays as it was.
        full_circle_arcs_ = code == 75;
        ProcessCoordinateBlock(modal_ != 1);
        break;
    case 90:
    case 91:
        absolute_ = code == 90;
        if (absolute_) {
            if (!(f_.mask & (1u << k_field_x)))
                f_.x = last_file_x_;
            if (!(f_.mask & (1u << k_field_y)))
                f_.y = last_file_y_;
        } else {
            if (!(f_.mask & (1u << k_field_x)))
                f_.x = 0;
            if (!(f_.mask & (1u << k_field_y)))
                f_.y = 0;
        }
        ProcessCoordinateBlock(modal_ != 1);
        break;
    default:
        // The block has been read to its end: skipping on would drop the block after it (an
        // M02 that follows, say).
        ReportBlockError(1, false);
        break;
    }
    if ((++block_counter_ & 0x1FF) == 0 && check_user_abort())
        abort_read(-1);
    if (f_.mask & (1u << k_field_m)) {
        switch (f_.m) {
        case 2:
            end_code_seen_ = true;
            ResetGerberModal();
            if (on_m02_ && on_m02_())
                return false;
            break;
        case 3:
        case 30:
            end_code_seen_ = true;
            return false;
        case 64:
            g_import_transform.offset_x = current_.x;
            g_import_transform.offset_y = current_.y;
            break;
        default:
            ReportBlockError(143, false);
            break;
        }
    }
    return true;
}

bool GerberReader::ReadGerberFileBody() {
    if (!OpenGerberFile())
        return false;
    StreamCloser closer;
    if (file_.display_text.IsEmpty() && !file_.quiet)
        show_progress("Reading Gerber file '%s'", file_.shown_name().GetString());
    if (file_.seek_offset == 0)
        ResetGerberModal();
    else
        text_stream_seek(file_.seek_offset);
    bool at_end_of_file = true;
    while (ReadBlockFields()) {
        const bool go_on = process_block();
        g_block_reader.end_block();
        if (!go_on) {
            at_end_of_file = false;
            break;
        }
    }
    // Blocks still open here were never closed: named while the line is known.
    drop_open_blocks();
    // A file that stops without its end code was most likely cut short (a transfer that broke
    // off, a disk that filled): what it held is kept, and the user is told.
    if (at_end_of_file && !end_code_seen_ && file_.seek_offset == 0 && includes_.empty()) {
        missing_end_code_ = true;
        const CString text = location() + ": Missing Gerber EOF code (M02): the file may be truncated";
        if (problems_.size() < 100)
            problems_.push_back(text);
        show_warning_text(0, false, text.GetString());
    }
    return true;
}

void GerberReader::enter_include() {
    OpenInclude saved;
    saved.record = file_;
    saved.position = text_stream_file() ? std::ftell(text_stream_file()) : 0;
    saved.block_count = g_block_reader.block_count;
    close_text_stream();
    includes_.push_back(saved);
    include_chain_.push_back(pending_include_.GetString());
    file_.path = pending_include_;
    file_.display_text = CString();
    file_.seek_offset = 0;
    pending_include_ = CString();
    if (!file_.quiet)
        show_progress("Reading included file '%s' (IF)", file_.path.GetString());
    if (!OpenGerberFile())
        abort_read(-1);
}

bool GerberReader::leave_include() {
    if (includes_.empty())
        return false;
    const OpenInclude saved = includes_.back();
    includes_.pop_back();
    include_chain_.pop_back();
    close_text_stream();
    file_ = saved.record;
    if (!OpenGerberFile())
        abort_read(-1);
    // The attributes the including file stated before the include stay.
    file_.x2_file_polarity = saved.record.x2_file_polarity;
    file_.x2_layer_kind = saved.record.x2_layer_kind;
    text_stream_seek(saved.position);
    g_block_reader.reset();
    g_block_reader.block_count = saved.block_count;
    return true;
}

void GerberReader::drop_includes() {
    if (!includes_.empty())
        file_ = includes_.front().record;
    includes_.clear();
    pending_include_ = CString();
}

bool GerberReader::ReadGerber(M02_CALLBACK on_m02, double offset_x, double offset_y,
                              lPOINT start_point) {
    MESSAGE_SCOPE scope;
    const IMPORT_TRANSFORM saved_transform = g_import_transform;
    on_m02_ = std::move(on_m02);
    offset_x_ = offset_x;
    offset_y_ = offset_y;
    start_point_ = start_point;
    failure_code_ = 0;
    failure_location_ = CString();
    end_code_seen_ = false;
    missing_end_code_ = false;
    includes_.clear();
    includes_opened_ = 0;
    pending_include_ = CString();
    par_ = ParSection{};
    env_dcodes_.clear();
    next_files_.clear();
    mda_ = MdaApertures{};
    include_chain_.assign(1, canonical_path_text(file_.path));
    bool ok = false;
    const WARNING_PLACE_SCOPE place(
        [](const void* reader) { return static_cast<const GerberReader*>(reader)->location(); },
        this);
    try {
        ok = ReadGerberFileBody();
        drop_includes();
        drop_open_blocks();
    } catch (const ReadAbort& a) {
        drop_includes();
        open_blocks_.clear();
        open_block_points_.clear();
        sink_ = &job_sink_;
        failure_code_ = a.code == 0 ? -1 : a.code;
        if (a.code > 0)
            report_error_code(a.code);
        else if (g_last_error_code == 0)
            report_error(-1);
        close_text_stream();
        // The numbered message names the problem; the status line names where it stopped.
        show_status("%s: reading ended", failure_location_.GetString());
    } catch (...) {
        drop_includes();
        open_blocks_.clear();
        open_block_points_.clear();
        sink_ = &job_sink_;
        close_text_stream();
        g_import_transform = saved_transform;
        macros_.clear();
        macro_index_.clear();
        throw;
    }
    // The end of the image: an open contour is closed and what is pending emitted (the sink
    // discards it when the read failed).
    EndGerberImage();
    macros_.clear();
    macro_index_.clear();
    g_import_transform = saved_transform;
    return ok && failure_code_ == 0;
}
