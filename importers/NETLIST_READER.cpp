/*
 * Turns fixed-column netlist records into pads, traces, outline segments and net elements for an
 * INetlistSink. open_netlist_file or open_text sets the source, read_netlist_records runs one
 * pass, next_record cuts out a padded record, and its first characters choose the method that
 * parses it. The methods fill the shared `element` and `aperture` and then pass the reader itself
 * to the sink. The survey pass gathers apertures, via_pairs and highest_access, net_info gathers
 * net elements, and build hands over features. Build derives via layers from the survey's results,
 * so the survey must come first, with rewind() called between passes.
 */
#include "importers/NETLIST_READER.h"

#include "database/PROP_REGISTRY.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/units.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Layer numbers are stored in element.netlist_layer through a uint8_t cast, so 255 is the largest
// that survives it.
constexpr int k_max_layer = 255;
// Keeps a converted coordinate inside int32_t, and the difference of two of them as well: at most
// 2e9, below 2147483647.
constexpr double k_coordinate_limit = 1e9;
// A netlist file is read a buffer at a time; larger files are refused with a message, so
// that no file costs more than scanning 1 GiB per pass.
constexpr uint64_t k_max_netlist_bytes = uint64_t(1) << 30;
constexpr size_t k_netlist_buffer = 1 << 16;

// A decimal number at text[*at] with an optional sign; blanks before it are skipped when
// `skip_blanks`. False when no digit follows; the value saturates far beyond any coordinate so
// that the range checks see it.
bool read_number(const std::string& text, size_t* at, long long* out, bool skip_blanks = true) {
    size_t i = *at;
    if (skip_blanks)
        while (i < text.size() && text[i] == ' ')
            ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // On failure neither *at nor *out has changed, so the caller can try another reading at the
    // same place.
    if (i >= text.size() || !isdigit(static_cast<unsigned char>(text[i])))
        return false;
    long long v = 0;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) {
        // Digits stop counting once v has reached 10^12, so v stays below 10^13 and cannot
        // overflow. The remaining digits are still consumed, which leaves *at behind the whole
        // number.
        if (v < 1000000000000LL)
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    *out = negative ? -v : v;
    *at = i;
    return true;
}

// The limits leave room for std::abs on the result. A number outside them returns false with *out
// unchanged, but *at has then already moved past it.
bool read_int(const std::string& text, size_t* at, int* out) {
    long long v = 0;
    if (!read_number(text, at, &v) || v < -2000000000LL || v > 2000000000LL)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Consumes c only when it stands at *at. That lets a record layout be written as one && chain that
// stops at the first field that does not match.
bool expect(const std::string& text, size_t* at, char c) {
    if (*at < text.size() && text[*at] == c) {
        ++*at;
        return true;
    }
    return false;
}

// Past up to two coordinate tokens ('X' or 'Y' and a number) from `at`, blanks before each
// skipped when asked.
size_t skip_coordinate_tokens(const std::string& r, size_t at, bool skip_blanks) {
    for (int token = 0; token < 2; ++token) {
        while (skip_blanks && at < r.size() && r[at] == ' ')
            ++at;
        size_t t = at;
        long long v = 0;
        if (t >= r.size() || (r[t] != 'X' && r[t] != 'Y'))
            break;
        ++t;
        if (!read_number(r, &t, &v, false))
            break;
        // Moves only after a whole token, so an 'X' or 'Y' without digits is left for the caller.
        at = t;
    }
    return at;
}

CString trimmed(const std::string& text) {
    CString s(text.c_str());
    s.Trim();
    return s;
}

} // namespace

// Gives the first free number for renamed no-connect nets: with N/C-3 and N/C-12 in the table
// under negative ids the result is 13, with none it is 1. The 0 returned when not renaming is also
// the counter value at which resolve_net leaves names alone.
int nc_rename_start(bool renaming) {
    if (!renaming)
        return 0;
    int largest = 0;
    for (const auto& [name, id] : g_net_table.entries()) {
        if (id >= 0 || name.size() <= 4 || strncmp(name.c_str(), "N/C-", 4) != 0)
            continue;
        const int k = atoi(name.c_str() + 4);
        // The cap keeps `largest + 1` within int.
        largest = std::max(largest, std::min(k, 1 << 30));
    }
    return largest + 1;
}

bool NETLIST_READER::open_netlist_file(const char* path, const CString& display) {
    FILE* f = open_file_any_separators(path, "rb");
    if (!f) {
        report_error(25, "read", path);
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(f, &std::fclose);
    // Asked of the open handle, so the answer belongs to the file that will be read. A regular
    // file has a size for the limit and the progress display, and it can be sought back to its
    // start for the next pass.
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        report_file_read_error(path);
        return false;
    }
    if (uint64_t(st.st_size) > k_max_netlist_bytes) {
        show_error("Can't read %s '%s': larger than %llu bytes", "net file", path,
                   (unsigned long long)k_max_netlist_bytes);
        return false;
    }
    // open_text clears the state of the previous input and closes its file, so the new handle,
    // size and path must be set after it. Attached earlier, the file would be closed again here.
    open_text(std::string(), display);
    file_ = std::move(file);
    size_ = uint64_t(st.st_size);
    path_ = path;
    // Loads the first buffer and decides the record form: a newline within the first 560 bytes
    // (seven cards of 80 columns) means lines, otherwise the file is cut into 80-column cards.
    line_ended_ = more_bytes() &&
                  memchr(data_.data(), '\n', std::min<size_t>(data_.size(), 560)) != nullptr;
    set_progress_interval(3);
    return true;
}

void NETLIST_READER::open_text(std::string text, const CString& display) {
    file_.reset();
    data_ = std::move(text);
    size_ = data_.size();
    buffer_start_ = 0;
    display_name = display;
    line_ended_ = memchr(data_.data(), '\n', std::min<size_t>(data_.size(), 560)) != nullptr;
    // Until a UNITS parameter is read, numbers count as being in the database's own unit system,
    // with angles in degrees.
    metric = METRIC_UNITS != 0;
    radians = false;
    scale = RESOLUTION;
    rewind();
}

void NETLIST_READER::rewind() {
    pos_ = 0;
    record_number = 0;
    // While the first buffer is still loaded it is simply read again. Later ones are dropped, so
    // that more_bytes starts from an empty buffer and buffer_start_ stays 0 for the first read.
    if (file_ && buffer_start_ != 0) {
        data_.clear();
        buffer_start_ = 0;
        if (std::fseek(file_.get(), 0, SEEK_SET) != 0)
            throw KRV_EXCEPTION(format_cstring("Can't read net file '%s': %s", path_.GetString(),
                                               std::strerror(errno)));
    }
}

// Whether a byte is left at pos_: from the file, the next buffer is read when this one is used
// up. A read error ends the read.
bool NETLIST_READER::more_bytes() {
    if (pos_ < data_.size())
        return true;
    if (!file_)
        return false;
    // buffer_start_ is the file offset of data_[0], so the used-up buffer is added before it is
    // overwritten. buffer_start_ + pos_ is the place the progress display uses.
    buffer_start_ += data_.size();
    data_.resize(k_netlist_buffer);
    const size_t n = std::fread(data_.data(), 1, data_.size(), file_.get());
    data_.resize(n);
    pos_ = 0;
    if (n == 0 && std::ferror(file_.get()))
        throw KRV_EXCEPTION(format_cstring("Can't read net file '%s': %s", path_.GetString(),
                                           std::strerror(errno)));
    return n > 0;
}

bool NETLIST_READER::to_db(double value, int32_t* out) const {
    const double v = value * scale;
    // Rounds halves away from zero, so mirrored coordinates stay mirrored: 2.5 gives 3 and -2.5
    // gives -3.
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    // Written as a negated <= so that a NaN is refused too. *out keeps its value then.
    if (!(std::fabs(r) <= k_coordinate_limit))
        return false;
    *out = static_cast<int32_t>(r);
    return true;
}

CString NETLIST_READER::record_text() const {
    CString s(record_.substr(0, 80).c_str());
    s.TrimRight(' ');
    return s;
}

// Throws and so does not return. Callers continue on the next line as if their check had passed.
void NETLIST_READER::fatal(const char* message) const {
    fatal_with_text(message, record_text());
}

// The message names the file too (", in 'board.ipc'"): a script's log shows which of its files
// failed.
void NETLIST_READER::fatal_with_text(const char* message, const CString& text) const {
    const CString named = display_name.IsEmpty()
                              ? CString(message)
                              : format_cstring("%s, in %s", message, display_name.GetString());
    throw KRV_EXCEPTION(62, record_number, named.GetString(), text.GetString());
}

// Returns only when the warning is accepted. Declining it ends the read with an exception without
// text.
void NETLIST_READER::ask_record_warning(int code, const char* message,
                                        const char* consequence) const {
    const CString text = record_text();
    if (!ask_warning(code, 1, record_number, message, text.GetString(), consequence))
        throw KRV_EXCEPTION("");
}

// Columns count from 1, while the `at` positions used by the parsers count from 0: col(19) is
// record_[18], and parsing from at = 19 starts in column 20. A column past the end reads as a
// blank.
char NETLIST_READER::col(int column) const {
    const size_t i = static_cast<size_t>(column - 1);
    return i < record_.size() ? record_[i] : ' ';
}

// Both ends are included: columns(4, 17) takes 14 characters, trimmed. A field that starts past
// the end of the record is empty.
CString NETLIST_READER::columns(int first, int last) const {
    const size_t a = static_cast<size_t>(first - 1);
    if (a >= record_.size())
        return CString();
    return trimmed(record_.substr(a, static_cast<size_t>(last - first + 1)));
}

bool NETLIST_READER::next_record() {
    // A line keeps up to 133 characters, and the rest of it is consumed and dropped. A card ends
    // at 80 even without a newline.
    const size_t limit = line_ended_ ? 133 : 80;
    for (;;) {
        if (!more_bytes())
            return false;
        record_.clear();
        while (more_bytes()) {
            const unsigned char c = static_cast<unsigned char>(data_[pos_++]);
            if (c == '\n')
                break;
            // Drops control characters such as the carriage return before a newline and tabs. A
            // dropped tab shifts the following text one column to the left.
            if (c < 32)
                continue;
            if (record_.size() < limit) {
                record_ += static_cast<char>(c);
                if (record_.size() == limit && !line_ended_)
                    break; // a card image ends at its 80th column
            }
        }
        if (record_.empty() || record_ == " ")
            continue;
        // Kept before the padding, as test_record needs the real length to tell whether the record
        // goes on past column 80.
        record_length_ = record_.size();
        // Padding to 80 columns lets the parsers index fixed columns, or compare from c_str() + 9,
        // without checking the length of a short line.
        if (record_.size() < 80)
            record_.resize(80, ' ');
        // Counts the records handed out, not the lines: blank ones have been skipped by now, so
        // the number in a message can be lower than the line number.
        if (++record_number > max_records)
            fatal(format_cstring("More than %d records, the limit of one net file", max_records)
                      .GetString());
        return true;
    }
}

// Runs one pass from the current position to the end of the input. It does not rewind by itself.
void NETLIST_READER::read_netlist_records(NetlistPass pass, int pass_index, int pass_count,
                                          INetlistSink& sink, std::vector<CString>* nnames,
                                          std::vector<NETLIST_TEST_POINT>* upper,
                                          std::vector<NETLIST_TEST_POINT>* lower) {
    const auto show_reading = [&] {
        // The percentage runs over all passes together: with 1000 bytes and two passes, byte 500
        // of the second pass (pass_index 1) gives (500 + 1000) * 100 / 2000 = 75.
        const double total = double(size_) * std::max(pass_count, 1);
        const double at = double(buffer_start_ + pos_);
        const int percent =
            total > 0 ? int(std::lround((at + double(size_) * pass_index) * 100 / total)) : 100;
        show_progress("Reading net file %s (%d%%)", display_name.GetString(), percent);
    };
    // The pass says where it starts at once: a big file reads for seconds before the first
    // interval has passed.
    show_reading();
    while (next_record()) {
        // An abort is looked for every 4096 records (some milliseconds), the progress shown
        // every few seconds.
        if ((record_number & 4095) == 0)
            throw_if_user_abort();
        if ((record_number & 15) == 0 && progress_interval_elapsed()) {
            show_reading();
            throw_if_user_abort();
        }
        const char first = record_[0];
        if (isdigit(static_cast<unsigned char>(first))) {
            // Takes up to three leading digits and ignores leading zeros, so "078" is handled as
            // 78 and "317" as 317.
            size_t at = 0;
            int code = 0;
            while (at < 3 && isdigit(static_cast<unsigned char>(record_[at])))
                code = code * 10 + (record_[at++] - '0');
            operation_record(code, pass, sink, upper, lower);
        } else if (first == ' ') {
            continue;
        } else if (first == 'C') {
            if (record_[1] == ' ') {
                if (pass != NetlistPass::build)
                    comment_record(pass, sink);
            } else if (record_[1] == '$' && (record_[2] == 'T' || record_[2] == 'V')) {
                extension_record(record_[2] == 'T', pass, sink);
            }
        } else if (first == 'P') {
            // Read in every pass, as the unit settings apply to the records that follow them.
            parameter_record(nnames);
        } else {
            char message[64];
            snprintf(message, sizeof message, "Unexpected character encountered: %d",
                     static_cast<unsigned char>(first));
            fatal(message);
        }
    }
}

void NETLIST_READER::operation_record(int code, NetlistPass pass, INetlistSink& sink,
                                      std::vector<NETLIST_TEST_POINT>* upper,
                                      std::vector<NETLIST_TEST_POINT>* lower) {
    switch (code) {
    case 317:
    case 327:
    case 367:
    case 307:
    case 7:
    case 17:
    case 27:
        test_record(code, pass, sink);
        return;
    case 378:
    case 78:
        conductor_record(code == 78, pass, sink);
        return;
    // Outlines matter to the build pass only: they carry no net and use a fixed fill aperture, so
    // there is nothing to gather earlier.
    case 389:
    case 89:
        if (pass == NetlistPass::build)
            outline_record(code == 89, sink);
        return;
    case 99:
        if (pass == NetlistPass::build)
            test_point_record(upper, lower);
        return;
    // Accepted without effect. 999 does not stop the pass, so records after it are still read. A
    // code not listed in this switch ends the read.
    case 70:
    case 79:
    case 80:
    case 88:
    case 90:
    case 309:
    case 370:
    case 379:
    case 380:
    case 390:
    case 999:
        return;
    default: {
        char message[64];
        snprintf(message, sizeof message, "Unsupported operation code: %d", code);
        fatal(message);
    }
    }
}

void NETLIST_READER::read_position(int32_t* x, int32_t* y) const {
    for (int axis = 0; axis < 2; ++axis) {
        const char letter = axis == 0 ? 'X' : 'Y';
        // The letter stands in column 42 or 50, the sign in the next one, and the digits follow.
        // "X-035648" is read as 35648, negated below, and then scaled to database units.
        const int at_letter = axis == 0 ? 42 : 50;
        char message[16];
        snprintf(message, sizeof message, "%c field", letter);
        if (col(at_letter) != letter)
            fatal(message);
        size_t at = static_cast<size_t>(at_letter + 1); // column of the digits, 0-based
        long long v = 0;
        // Some writers put the sign of a negative value after a '+' in the sign column
        // ("X+-35648"): the digits field then carries it.
        if (!read_number(record_, &at, &v, false) &&
            !(record_[at] == '-' && read_number(record_, &at, &v, false)))
            fatal(message);
        if (col(at_letter + 1) == '-')
            v = -v;
        int32_t converted = 0;
        // A value scaled beyond the coordinate range is refused here rather than becoming an
        // invalid point that later steps take for a real position.
        if (!to_db(double(v), &converted))
            fatal(message);
        (axis == 0 ? *x : *y) = converted;
    }
}

// Sets net and flags for the element. The flags start from 0 here, so other flags, such as the
// mid-point one, must be set after this call.
void NETLIST_READER::resolve_net(const CString& name) {
    int32_t net = parse_net_text(name);
    element.flags = 0;
    if (net < 0 && is_no_connect_name(name.GetString())) {
        element.flags = k_net_el_no_connection;
        // Each call takes the next number, so two pins that are both marked as unconnected become
        // N/C-13 and N/C-14 instead of sharing one net.
        if (nc_rename_counter > 0) {
            CString renamed;
            renamed.Format("N/C-%d", nc_rename_counter++);
            net = parse_net_text(renamed);
        }
    }
    element.net = net;
}

// An empty field gives a null pointer instead of a registry entry for an empty text.
void NETLIST_READER::set_component(const CString& reference, const CString& pin) {
    element.reference = reference.IsEmpty()
                            ? nullptr
                            : g_prop_registry.find_or_add(reference.GetString(), k_prop_text_value);
    element.pin =
        pin.IsEmpty() ? nullptr : g_prop_registry.find_or_add(pin.GetString(), k_prop_text_value);
}

bool NETLIST_READER::valid_layer_or_skip(int layer) {
    if (layer >= 1 && layer <= k_max_layer)
        return true;
    // A negative invalid_layer_answer means that the question has not been asked yet. Once
    // accepted, later records with a bad layer are skipped without asking again. Layer 0 is
    // refused here, although test_record accepts it as an access code.
    if (invalid_layer_answer < 0) {
        const CString text = record_text();
        const bool ignore = ask_warning(63, 1, layer, record_number, text.GetString());
        if (!ignore)
            throw KRV_EXCEPTION("");
        invalid_layer_answer = 0;
    }
    return false;
}

// Expects element and aperture to be filled in. The net_info pass gets nothing, as it has no use
// for pad shapes.
void NETLIST_READER::hand_over_pad(NetlistPass pass, INetlistSink& sink) {
    if (pass == NetlistPass::survey)
        sink.collect_aperture(*this);
    else if (pass == NetlistPass::build)
        sink.add_netlist_feature(*this, false);
}

// Replaces the aperture with the fill shape, so a caller that continues with the record must set
// up the aperture again.
void NETLIST_READER::zero_hole_pad(NetlistPass pass, INetlistSink& sink, bool warn) {
    if (warn)
        ask_record_warning(58, "Hole diameter is 0", "It will be mapped to \"F\" D Code");
    aperture = NETLIST_APERTURE{};
    aperture.shape = k_shape_fill;
    hand_over_pad(pass, sink);
}

// Accepts D-code 0 or 4 to 99999 and a known shape letter. On false the aperture is unchanged, and
// the callers treat that as an error of the file.
bool NETLIST_READER::apply_shape_letter(char letter, int dcode) {
    if (dcode != 0 && (dcode < 4 || dcode > 99999))
        return false;
    const int shape = shape_from_letter(letter);
    if (shape >= k_shape_none || letter == ' ')
        return false;
    // 'R' covers both squares and rectangles. A square keeps its side in x with y at 0, so a
    // rectangle of 60 by 60 becomes x = 60, y = 0.
    if (toupper(static_cast<unsigned char>(letter)) == 'R') {
        if (aperture.shape == k_shape_square || aperture.shape == k_shape_drill ||
            (aperture.shape == k_shape_rectangle && aperture.x == aperture.y)) {
            aperture.shape = k_shape_square;
            aperture.y = 0;
        } else {
            aperture.shape = k_shape_rectangle;
        }
    } else if (toupper(static_cast<unsigned char>(letter)) == 'M') {
        aperture.shape = k_shape_named_custom;
    } else {
        aperture.shape = static_cast<uint8_t>(shape);
    }
    aperture.dcode = dcode;
    return true;
}

// Handles one pad record, which can yield a drill, a feature or both. The passes leave at
// different steps: net_info after the net fields, survey after collecting apertures without
// looking at the net, and build after handing features to the sink.
void NETLIST_READER::test_record(int code, NetlistPass pass, INetlistSink& sink) {
    const char kind = record_[1]; // '0' via, '1' through, '2' surface, '6' tooling
    // Codes below 300 do not have their name columns read: element keeps the net, reference and
    // pin set by an earlier record.
    const bool named = code >= 300;
    const bool surface = kind == '2';

    // 1. The colon extension of a long record.
    extension_.clear();
    // Possible only in files with line ends, as cards stop at 80 columns.
    if (record_length_ > 80 && record_[80] == ':') {
        extension_ = record_.substr(81);
        // Fields from its second character: a number, a letter, a number and a number.
        size_t at = 1;
        long long first = 0;
        int third = 0;
        int fourth = 0;
        // Skips the whole record when the fourth field is 30 or 31. With "T5:R:2:30" the number 5,
        // any one character, then 2 and 30 are read, and the record is left before its position is
        // looked at.
        if (read_number(extension_, &at, &first) && expect(extension_, &at, ':') &&
            at < extension_.size() && (++at, expect(extension_, &at, ':')) &&
            read_int(extension_, &at, &third) && expect(extension_, &at, ':') &&
            read_int(extension_, &at, &fourth) && (fourth == 30 || fourth == 31))
            return;
    }

    // 2. Position.
    int32_t x = 0;
    int32_t y = 0;
    read_position(&x, &y);
    element.x1 = element.x2 = x;
    element.y1 = element.y2 = y;

    // 3. Layer.
    int layer = 0;
    // The layer pair starts in column 75. "L01L04" gives key 4 * 100 + 1 = 401, and a pair in
    // descending order is refused.
    if (kind == '0') {
        int first = 0;
        int second = 0;
        size_t at = 74;
        if (!(expect(record_, &at, 'L') && read_int(record_, &at, &first) &&
              expect(record_, &at, 'L') && read_int(record_, &at, &second)) ||
            second < first || (long long)second * 100 + first < 0 || first < 0 ||
            second > k_max_layer)
            fatal("Via record (307) has no layer info");
        const int key = second * 100 + first;
        if (pass == NetlistPass::net_info)
            return;
        if (pass == NetlistPass::survey) {
            // Keeps via_pairs sorted and without duplicates, since the place in the list decides
            // the layer number.
            auto it = std::lower_bound(via_pairs.begin(), via_pairs.end(), key);
            if (it == via_pairs.end() || *it != key)
                via_pairs.insert(it, key);
            layer = 0;
        } else {
            // Each via pair gets a layer of its own above the highest access. With highest_access
            // 4 and the pairs 201, 401 and 403, key 401 lands on 4 + 1 + 1 = 6. Both values must
            // be final by now, or vias of the same pair would spread over several layers.
            auto it = std::lower_bound(via_pairs.begin(), via_pairs.end(), key);
            layer = highest_access + 1 + int(it - via_pairs.begin());
        }
    } else {
        if (col(40) == ' ' && col(41) == ' ') {
            ask_record_warning(51, "Access field (col #40) is empty",
                               surface ? "01 will be assumed" : "00 will be assumed");
            layer = surface ? 1 : 0;
        } else {
            const std::string access = record_.substr(39, 2);
            size_t a = 0;
            if (!read_int(access, &a, &layer))
                layer = 0;
        }
        // Not raised during build, because the via layers are counted from it.
        if (pass != NetlistPass::build)
            highest_access = std::max(highest_access, layer);
    }
    // Also catches via layers pushed past the limit: highest_access 250 with six pairs would need
    // layer 256.
    if (layer < 0 || layer > k_max_layer) {
        char message[80];
        snprintf(message, sizeof message, "Invalid layer number (%d).\nMust be between 0 and %d",
                 layer, k_max_layer);
        fatal(message);
    }
    element.netlist_layer = static_cast<uint8_t>(layer);

    // 4. Net and component.
    if (pass != NetlistPass::survey) {
        if (named) {
            const CString name = columns(4, 17);
            if (name.IsEmpty())
                return;
            resolve_net(name);
            set_component(columns(21, 26), columns(28, 31));
        }
        // Cleared explicitly because a record without a name keeps the flags of the one before it.
        if (col(32) == 'M')
            element.flags |= k_net_el_mid_point;
        else
            element.flags &= static_cast<uint8_t>(~k_net_el_mid_point);
        if (pass == NetlistPass::net_info) {
            sink.add_net_element(*this, false);
            return;
        }
    }

    // 5. Hole.
    aperture = NETLIST_APERTURE{};
    const bool unplated = col(38) == 'U';
    bool has_hole = false;
    int diameter = 0;
    {
        // 'D' is expected in column 33 with the diameter after it. Column 38 tells whether the
        // hole is unplated.
        size_t at = 32;
        if (expect(record_, &at, 'D') && read_int(record_, &at, &diameter))
            has_hole = true;
    }
    // Neither a hole nor plating: the record yields nothing.
    if (!has_hole) {
        if (unplated)
            return;
    } else if (diameter < 1) {
        // An unplated zero hole counts as no hole, and the feature is still read. Otherwise a fill
        // pad stands in for the hole, and has_hole stays true so that step 8 does not hand over a
        // second one.
        if (unplated) {
            has_hole = false;
        } else {
            zero_hole_pad(pass, sink, !surface && named);
        }
    } else {
        aperture.shape = k_shape_drill;
        aperture.x = diameter;
        aperture.tool = 0;
        if (!extension_.empty() && extension_[0] == 'T') {
            size_t at = 1;
            int tool = 0;
            if (read_int(extension_, &at, &tool))
                aperture.tool = tool;
        }
        aperture.tool_type = unplated ? 1 : kind == '6' ? 2 : 0;
        hand_over_pad(pass, sink);
        // An unplated hole has no pad around it. A plated one goes on, so its record can deliver a
        // drill and a feature.
        if (unplated)
            return;
    }
    if (kind == '6')
        return;

    // 6. Feature.
    aperture = NETLIST_APERTURE{};
    int fx = 0;
    int fy = 0;
    int fr = 0;
    int read = 0;
    {
        // Size field from column 58, such as "X0600Y0300R090". Y and R are optional, and blanks
        // may stand between the parts.
        size_t at = 57;
        if (expect(record_, &at, 'X') && read_int(record_, &at, &fx)) {
            read = 1;
            while (at < record_.size() && record_[at] == ' ')
                ++at;
            if (expect(record_, &at, 'Y') && read_int(record_, &at, &fy)) {
                read = 2;
                while (at < record_.size() && record_[at] == ' ')
                    ++at;
                if (expect(record_, &at, 'R') && read_int(record_, &at, &fr))
                    read = 3;
            }
        }
    }
    if (read == 0) {
        aperture.shape = k_shape_undefined;
        if (has_hole)
            return;
    } else {
        fx = std::abs(fx);
        fy = std::abs(fy);
        // X without Y is a circle: "X0600Y0000" has diameter 600.
        if (fy == 0) {
            aperture.shape = k_shape_circle;
            aperture.x = fx;
        } else {
            if (fx == 0)
                fx = fy;
            // The angle field then holds hundredths of a radian: 157 gives 157 * 180 / 314 = 90
            // degrees. Fractions are cut off, so 78 gives 44.
            if (radians)
                fr = static_cast<int>(std::trunc(fr * 180.0 / 314.0));
            // Quarter turns are resolved by swapping the sides: 600 by 300 at 90 degrees is stored
            // as 300 by 600 without rotation. Any other angle keeps its sides and becomes a custom
            // shape with the rotation.
            const int turn = std::abs(fr) % 360;
            if (turn == 90 || turn == 270)
                std::swap(fx, fy);
            aperture.x = fx;
            aperture.y = fy;
            if (turn == 0 || turn == 90 || turn == 180 || turn == 270) {
                aperture.shape = fx == fy ? k_shape_square : k_shape_rectangle;
                if (fx == fy)
                    aperture.y = 0;
            } else {
                aperture.shape = k_shape_custom;
                aperture.rotation = fr;
            }
        }
        // Used for the range check only. The aperture keeps its sizes in file units, whereas the
        // element's coordinates are in database units.
        int32_t converted = 0;
        const bool sizes_ok = aperture.x > 0 && to_db(aperture.x, &converted) &&
                              to_db(aperture.y, &converted) && converted >= 0;
        if (!sizes_ok) {
            if (fx == 0 && fy == 0)
                aperture = NETLIST_APERTURE{0, k_shape_fill};
            else
                fatal("Invalid feature size field");
        }
    }

    // 7. Extension shape.
    if (!extension_.empty() && aperture.shape != k_shape_custom) {
        // A custom shape is left out above, since a letter would replace the shape that carries
        // its rotation. With "D12:R:" the D-code is 12 and the letter 'R'. After a leading 'T' the
        // number is a tool, so the D-code becomes 0.
        size_t at = 1;
        int dcode = 0;
        if (read_int(extension_, &at, &dcode) && expect(extension_, &at, ':') &&
            at + 1 < extension_.size() && extension_[at + 1] == ':') {
            const char letter = extension_[at];
            if (extension_[0] == 'T')
                dcode = 0;
            if (!apply_shape_letter(letter, dcode))
                fatal_with_text("Shape problem", CString(extension_.c_str()));
        }
    }

    // 8. Placement.
    if (!has_hole && layer == 0) {
        // Without a hole and a layer there is no place for the feature: a surface pad is dropped,
        // and other kinds become a fill pad.
        if (!surface)
            zero_hole_pad(pass, sink, named);
        return;
    }
    if (!named &&
        (aperture.shape == k_shape_undefined || aperture.shape == k_shape_fill || aperture.x == 0))
        return;
    if (pass == NetlistPass::survey) {
        sink.collect_aperture(*this);
        return;
    }
    if (layer != 0) {
        sink.add_netlist_feature(*this, false);
        return;
    }
    // A through pad lands on both outer layers.
    element.netlist_layer = 1;
    sink.add_netlist_feature(*this, false);
    // With highest_access 4 the pad is handed over for layers 1 and 4, while inner layers get
    // none. With 1 both outer layers are the same, and a second call would duplicate the pad.
    if (highest_access > 1 && highest_access <= k_max_layer) {
        element.netlist_layer = static_cast<uint8_t>(highest_access);
        sink.add_netlist_feature(*this, false);
    }
    element.netlist_layer = 0;
}

// Joins successive points into segments. slot_, current_ and previous_ outlive the call, so a
// continuation record goes on from the last point of the record before it.
void NETLIST_READER::read_points(size_t at, NetlistPass pass, INetlistSink& sink) {
    const std::string& r = record_;
    for (;;) {
        while (at < r.size() && r[at] == ' ')
            ++at;
        if (at >= r.size())
            return;
        const char c = r[at];
        if (c == '*') {
            // The next point starts a new chain and is not joined to the previous one.
            slot_ = 0;
            ++at;
            continue;
        }
        // The arc's tokens are passed over without touching slot_ or previous_, so the next point
        // continues from the last one before the arc. The warning is asked once per reader.
        if (c == 'A') {
            if (!arcs_warned_) {
                ask_record_warning(67, "Arcs are not currently supported", "They will be ignored");
                arcs_warned_ = true;
            }
            at = skip_coordinate_tokens(r, at + 1, true);
            continue;
        }
        // A missing axis keeps its last value: "X100Y200 X300" describes the points (100, 200) and
        // (300, 200).
        int32_t point[2] = {current_[0], current_[1]};
        bool any = false;
        for (int token = 0; token < 2; ++token) {
            size_t t = at;
            if (t >= r.size() || (r[t] != 'X' && r[t] != 'Y'))
                break;
            const int axis = r[t] == 'X' ? 0 : 1;
            ++t;
            long long v = 0;
            if (!read_number(r, &t, &v, false))
                break;
            // The clamp only keeps the cast within int32_t. Whether the coordinate is usable is
            // decided by to_db.
            point[axis] = static_cast<int32_t>(std::clamp(v, -2000000000LL, 2000000000LL));
            at = t;
            any = true;
        }
        if (!any)
            return;
        current_[0] = point[0];
        current_[1] = point[1];
        if (slot_ == 0) {
            slot_ = 1;
        } else if (pass != NetlistPass::survey) {
            int32_t a[2];
            int32_t b[2];
            if (!to_db(previous_[0], &a[0]) || !to_db(previous_[1], &a[1]))
                fatal(!to_db(previous_[0], &a[0]) ? "X field" : "Y field");
            if (!to_db(current_[0], &b[0]) || !to_db(current_[1], &b[1]))
                fatal(!to_db(current_[0], &b[0]) ? "X field" : "Y field");
            if (pass == NetlistPass::net_info) {
                // Ends in a fixed order so that equal segments compare equal.
                if (b[0] < a[0] || (b[0] == a[0] && b[1] < a[1]))
                    std::swap(a, b);
                element.x1 = a[0];
                element.y1 = a[1];
                element.x2 = b[0];
                element.y2 = b[1];
                sink.add_net_element(*this, true);
            } else if (a[0] != b[0] || a[1] != b[1]) {
                // Segments whose ends round to the same database point do not get here in the
                // build pass, but net_info still receives them.
                element.x1 = a[0];
                element.y1 = a[1];
                element.x2 = b[0];
                element.y2 = b[1];
                sink.add_netlist_feature(*this, true);
            }
        }
        previous_[0] = current_[0];
        previous_[1] = current_[1];
    }
}

// A starting record sets the width, net and layer, and continuations reuse them. A layer that is
// refused also drops the continuations that follow, up to the next starting record that is
// accepted.
void NETLIST_READER::conductor_record(bool continuation, NetlistPass pass, INetlistSink& sink) {
    if (col(19) == 'L') {
        size_t at = 19;
        int layer = -1;
        if (!read_int(record_, &at, &layer))
            layer = -1;
        if (!valid_layer_or_skip(layer)) {
            skip_continuation_ = true;
            return;
        }
        element.netlist_layer = static_cast<uint8_t>(layer);
        if (pass != NetlistPass::build)
            highest_access = std::max(highest_access, layer);
    }
    if (continuation) {
        if (pass == NetlistPass::survey || skip_continuation_)
            return;
        read_points(4, pass, sink);
        return;
    }
    size_t at = 22;
    int w = 0;
    int h = 0;
    if (!(expect(record_, &at, 'X') && read_int(record_, &at, &w)))
        fatal("Invalid trace shape");
    {
        // Works on a copy, so `at` passes the height only when it is complete. A blank after the
        // width ends the size, and what follows is read as points: "X0100Y0200" is a rectangle of
        // 100 by 200, "X0100" a circle of 100.
        size_t t = at;
        if (expect(record_, &t, 'Y') && read_int(record_, &t, &h))
            at = t;
    }
    aperture = NETLIST_APERTURE{};
    aperture.x = std::abs(w);
    if (h != 0) {
        aperture.shape = k_shape_rectangle;
        aperture.y = std::abs(h);
    } else {
        aperture.shape = k_shape_circle;
    }
    // The points are not needed yet, and resolving the net here would use up no-connect numbers.
    if (pass == NetlistPass::survey) {
        sink.collect_aperture(*this);
        return;
    }
    resolve_net(columns(4, 17));
    element.reference = element.pin = nullptr;
    skip_continuation_ = false;
    slot_ = 0;
    read_points(at, pass, sink);
}

void NETLIST_READER::outline_record(bool continuation, INetlistSink& sink) {
    if (!continuation) {
        const char kind = col(19);
        // Other kinds of outline are passed over together with their continuations.
        if ((kind != ' ' && kind != 'P' && kind != 'S') || col(20) != ' ' || col(21) != ' ') {
            skip_continuation_ = true;
            return;
        }
        skip_continuation_ = false;
        slot_ = 0;
        size_t at = 22;
        if (kind == ' ') {
            // A size group of up to two tokens comes first and is not used.
            at = skip_coordinate_tokens(record_, at, false);
        }
        // Clears what a previous pad or trace left in element: outline segments belong to no net
        // or component and use layer 0.
        element.net = -1;
        element.flags = 0;
        element.netlist_layer = 0;
        element.reference = element.pin = nullptr;
        aperture = NETLIST_APERTURE{0, k_shape_fill};
        read_points(at, NetlistPass::build, sink);
        return;
    }
    if (skip_continuation_)
        return;
    read_points(4, NetlistPass::build, sink);
}

void NETLIST_READER::test_point_record(std::vector<NETLIST_TEST_POINT>* upper,
                                       std::vector<NETLIST_TEST_POINT>* lower) {
    int access = 0;
    size_t a = 0;
    if (!read_int(record_.substr(39, 2), &a, &access))
        access = 0;
    NETLIST_TEST_POINT p;
    read_position(&p.x, &p.y);
    // Access 0, 1 or an unreadable field goes to the upper list, anything higher to the lower. A
    // null list drops its points.
    std::vector<NETLIST_TEST_POINT>* list = access <= 1 ? upper : lower;
    if (list)
        list->push_back(p);
}

// Reads a trace or pad written as colon-separated fields. "C$VGND:2:10:R:X100Y200:60:60" is net
// GND on layer 2, D-code 10, letter 'R', at (100, 200), 60 by 60. A trace has two points. A record
// that does not follow this layout is passed over like an ordinary comment.
void NETLIST_READER::extension_record(bool trace, NetlistPass pass, INetlistSink& sink) {
    const size_t colon = record_.find(':', 3);
    if (colon == std::string::npos)
        return;
    const CString name = trimmed(record_.substr(3, colon - 3));
    size_t at = colon + 1;
    int layer = 0;
    int dcode = 0;
    int v[6] = {};
    char letter = 0;
    if (!(read_int(record_, &at, &layer) && expect(record_, &at, ':') &&
          read_int(record_, &at, &dcode) && expect(record_, &at, ':') && at < record_.size()))
        return;
    letter = record_[at++];
    const int points = trace ? 2 : 1;
    if (!expect(record_, &at, ':'))
        return;
    for (int p = 0; p < points; ++p) {
        if (!(expect(record_, &at, 'X') && read_int(record_, &at, &v[2 * p]) &&
              expect(record_, &at, 'Y') && read_int(record_, &at, &v[2 * p + 1]) &&
              expect(record_, &at, ':')))
            return;
    }
    int sx = 0;
    int sy = 0;
    if (!(read_int(record_, &at, &sx) && expect(record_, &at, ':') && read_int(record_, &at, &sy)))
        return;
    if (!valid_layer_or_skip(layer))
        return;
    element.netlist_layer = static_cast<uint8_t>(layer);
    if (pass != NetlistPass::survey) {
        resolve_net(name);
        element.reference = element.pin = nullptr;
    }
    if (pass != NetlistPass::build)
        highest_access = std::max(highest_access, layer);
    int32_t ends[4] = {};
    for (int i = 0; i < 2 * points; ++i)
        if (!to_db(v[i], &ends[i]))
            fatal(i % 2 == 0 ? "X field" : "Y field");
    // A pad is stored as a segment with equal ends.
    if (!trace) {
        ends[2] = ends[0];
        ends[3] = ends[1];
    }
    // Ends are put in ascending order, as read_points does, so that a segment compares equal in
    // whichever direction it was written.
    if (pass == NetlistPass::net_info) {
        if (ends[2] < ends[0] || (ends[2] == ends[0] && ends[3] < ends[1])) {
            std::swap(ends[0], ends[2]);
            std::swap(ends[1], ends[3]);
        }
    }
    element.x1 = ends[0];
    element.y1 = ends[1];
    element.x2 = ends[2];
    element.y2 = ends[3];
    // A trace whose ends round to one point is handed over as a pad instead of being dropped.
    const bool as_trace = trace && (ends[0] != ends[2] || ends[1] != ends[3]);
    if (pass == NetlistPass::net_info) {
        sink.add_net_element(*this, as_trace);
        return;
    }
    aperture = NETLIST_APERTURE{};
    aperture.x = std::abs(sx);
    aperture.y = std::abs(sy);
    // D-codes above 99999 stand for drill tools: 100000 is tool 1 and 100254 is tool 255, the last
    // one accepted.
    if (dcode > 99999) {
        const int tool = dcode - 99999;
        if (tool < 1 || tool > 255)
            fatal("Cannot map shape");
        aperture.shape = k_shape_drill;
        aperture.y = 0;
        aperture.tool = tool;
        aperture.tool_type = 6;
    } else if (!apply_shape_letter(letter, dcode)) {
        fatal("Cannot map shape");
    }
    if (pass == NetlistPass::survey)
        sink.collect_aperture(*this);
    else
        sink.add_netlist_feature(*this, as_trace);
}

void NETLIST_READER::parameter_record(std::vector<CString>* nnames) {
    if (strncasecmp(record_.c_str() + 3, "UNITS", 5) == 0) {
        bool file_metric = false;
        radians = false;
        // SI means metric with radians, CUST 1 metric with degrees, CUST 2 inch with radians, and
        // anything else inch with degrees.
        if (col(10) == 'S') {
            file_metric = true;
            radians = true;
        } else if (strncmp(record_.c_str() + 9, "CUST 1", 6) == 0) {
            file_metric = true;
        } else if (strncmp(record_.c_str() + 9, "CUST 2", 6) == 0) {
            radians = true;
        }
        metric = file_metric;
        const bool db_metric = METRIC_UNITS != 0;
        // Converts only when file and database differ: for a metric file and an inch database,
        // 1000 becomes about 393.7 before RESOLUTION is applied.
        const double factor = file_metric == db_metric ? 1.0 : file_metric ? 1 / 2.54 : 2.54;
        scale = factor * RESOLUTION;
        return;
    }
    // Entries are appended in each pass that is given a list, so the list should be passed in one
    // pass only, or its entries repeat.
    if (strncasecmp(record_.c_str() + 3, "NNAME", 5) == 0 && nnames) {
        if (col(9) == ' ')
            return;
        // The number starts in column 9 and may have up to five characters. The entry stored below
        // keeps the number and the name together as one text.
        const size_t end = record_.find(' ', 8);
        const size_t length = (end == std::string::npos ? record_.size() : end) - 8;
        if (length > 5)
            return;
        CString entry(record_.substr(8).c_str());
        entry.TrimRight(' ');
        nnames->push_back(entry);
    }
}

// Picks layer descriptions out of comments such as "C  Layer 2 SIG A02 C:\jobs\top.pho": the type
// word, the access number 2 and the file name top.pho. Comments of any other form are ignored.
void NETLIST_READER::comment_record(NetlistPass pass, INetlistSink& sink) {
    const std::string text(trimmed(record_.substr(2)).GetString());
    // Words with the position after each, so that the rest of the line can be taken whole.
    std::vector<std::pair<std::string, size_t>> words;
    size_t i = 0;
    while (words.size() < 4 && i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start), i);
    }
    if (words.empty())
        return;
    const bool is_layer = words[0].first == "Layer";
    size_t w = 1; // the type word
    if (is_layer) {
        if (words.size() < 2)
            return;
        // Only checked for its range. The number passed to the sink is the one in the access word.
        const int n = atoi(words[1].first.c_str());
        if (n < 1 || n > 255)
            return;
        w = 2;
    } else if (words[0].first != "Primary" && words[0].first != "Secondary") {
        return;
    }
    if (words.size() < w + 2)
        return;
    const std::string& type_word = words[w].first;
    const std::string& access_word = words[w + 1].first;
    if (access_word[0] != 'A')
        return;
    // Taken from the line itself rather than from the words, so a file name may contain blanks.
    std::string rest = text.substr(words[w + 1].second);
    const size_t cut = rest.find("Netlist number");
    if (cut != std::string::npos)
        rest.resize(cut);
    CString name = trimmed(rest);
    if (name.IsEmpty())
        return;
    const int slash =
        std::max({name.ReverseFind('\\'), name.ReverseFind('/'), name.ReverseFind(':')});
    if (slash >= 0)
        name = name.Mid(slash + 1);
    const int access = atoi(access_word.c_str() + 1);
    if (access < 0 || access > 255)
        return;
    if (pass == NetlistPass::survey) {
        const int type = layer_type_from_abbrev(type_word.c_str());
        // Access 0 is accepted only for the Primary line, and a type word without a known layer
        // type drops the description.
        if ((access == 0 && words[0].first != "Primary") || type < 0)
            return;
        // Described layers count as well, so via layers are placed above them even when no pad or
        // trace uses them.
        highest_access = std::max(highest_access, access);
        sink.describe_layer(*this, access, type, name);
        layers_described = true;
    } else if (pass == NetlistPass::net_info && is_layer) {
        sink.describe_layer(*this, access, -1, name);
    }
}
