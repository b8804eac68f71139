/*
 * Turns an X2 component layer into database elements in one pass over the file. The header part
 * settles decimals, unit and board side and stops at the first "%TA." line, which the statement
 * loop then handles as its own first line. From there attributes, draws and flashes pile up in the
 * reader's members until "%TD", when end_component makes a component or a marker pad of them and
 * clears them. Positions stay in file units until the centre is converted there. Errors travel as
 * texts, and an empty text means the read goes on.
 */
#include "gerber_nc_import/COMPONENT_LAYER_READER.h"

#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/Package.h"
#include "components/PackageStore.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/REGION.h"
#include "database/component_attributes.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "foundation/file_helpers.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "foundation/values_with_units.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr double k_db_limit = 1e9; // database coordinates beyond this are out of range

bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Fields separated by a character, each trimmed.
std::vector<std::string> split(const std::string& text, char separator) {
    // There is always at least one field: empty text gives one empty string, and "a,,b" gives
    // three fields with the middle one empty.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        std::string item = text.substr(start, end == std::string::npos ? end : end - start);
        const size_t a = item.find_first_not_of(" \t");
        const size_t b = item.find_last_not_of(" \t");
        out.push_back(a == std::string::npos ? std::string() : item.substr(a, b - a + 1));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

// An attribute value with its \uXXXX escapes (surrogate pairs joined) turned back into UTF-8.
std::string unescape(const std::string& value) {
    std::string out;
    // Decodes one escape of six characters at the given index. It changes nothing else, so a
    // failed try lets the caller copy the backslash as plain text.
    auto hex4 = [&](size_t at, unsigned& code) {
        if (at + 6 > value.size() || value[at] != '\\' || value[at + 1] != 'u')
            return false;
        code = 0;
        for (size_t k = at + 2; k < at + 6; ++k) {
            const char c = value[k];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return false;
            code = code * 16 + unsigned(d);
        }
        return true;
    };
    for (size_t i = 0; i < value.size();) {
        unsigned code = 0;
        if (!hex4(i, code)) {
            out += value[i++];
            continue;
        }
        i += 6;
        unsigned low = 0;
        if (code >= 0xD800 && code < 0xDC00 && hex4(i, low) && low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// A signed integer at p that fits 32 bits; p moves past it.
bool read_int(const char*& p, long& out) {
    // strtoll would skip leading blanks, so the first character is checked here to keep "X 5" from
    // passing as a number.
    if (!(*p == '-' || *p == '+' || (*p >= '0' && *p <= '9')))
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    // A sign without digits leaves end at p. The range is tested on the long long, before the
    // cast, because long has only 32 bits on some platforms.
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = long(v);
    p = end;
    return true;
}

// The letters and integers of a draw statement "X..Y..[I..J..]D..", all required in order.
bool read_statement(const char* p, const char* letters, long* values) {
    // The values array needs room for one entry per letter. On a mismatch the entries before it
    // are already written, so the caller must not use them after a false return.
    for (int k = 0; letters[k]; ++k) {
        if (*p != letters[k])
            return false;
        ++p;
        if (!read_int(p, values[k]))
            return false;
    }
    return *p == '\0';
}

// The integer after the statement's first letter, which must end the line.
bool int_after_letter(const std::string& line, long& out) {
    // The line must not be empty, since the first character is skipped unseen. "D10" gives 10,
    // while a G04 comment with text behind the number gives false.
    const char* p = line.c_str() + 1;
    return read_int(p, out) && *p == '\0';
}

} // namespace

COMPONENT_LAYER_READER::COMPONENT_LAYER_READER(const char* path, int layer)
    : path_(path ? path : ""), layer_(layer) {
    // A failed open leaves file_ null; read_component_layer tests for that before the first read.
    file_ = open_file_any_separators(path_, "rb");
}

COMPONENT_LAYER_READER::~COMPONENT_LAYER_READER() {
    if (file_)
        std::fclose(file_);
}

CString COMPONENT_LAYER_READER::component_layer_error(const char* message) const {
    CString out;
    // The line number and raw text are those of the last read_line call, so an error has to be
    // built before another line is read. The raw line goes in as an argument, so a "%" in it is
    // not taken as a format code.
    out.Format("%s\n%s\nLine %d:\n%s", message, path_.GetString(), line_number_, raw_line_.c_str());
    return out;
}

// Returns false only when the file ends before another byte. A last line without a newline still
// counts, and so does an overlong one, which the caller has to recognise by too_long.
bool COMPONENT_LAYER_READER::read_line(bool& too_long) {
    too_long = false;
    std::string text;
    int c;
    bool any = false;
    while ((c = std::fgetc(file_)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (text.size() >= k_max_line) {
            too_long = true;
            break;
        }
        text.push_back(char(c));
    }
    if (!any)
        return false;
    ++line_number_;
    const size_t a = text.find_first_not_of(" \t\r\v\f");
    const size_t b = text.find_last_not_of(" \t\r\v\f");
    raw_line_ = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
    // Shortened so that the error text quotes at most 80 characters of an overlong line.
    if (too_long)
        raw_line_ = raw_line_.substr(0, 80) + "...";
    line_ = raw_line_;
    // Only trailing marks go: "%MOMM*%" becomes "%MOMM", and a "%" alone becomes an empty line.
    // The leading "%" stays because the statement loop switches on it.
    while (!line_.empty() && (line_.back() == '%' || line_.back() == '*'))
        line_.pop_back();
    return true;
}

// The unit and the board side belong to the whole file and must survive from one component to the
// next.
void COMPONENT_LAYER_READER::clear_component() {
    designator_.Empty();
    package_.Empty();
    footprint_.Empty();
    part_number_.Empty();
    outline_.clear();
    pins_.clear();
    pin_names_.clear();
    have_position_ = false;
    rotation_ = 0;
}

CString COMPONENT_LAYER_READER::read_component_layer() {
    if (!file_)
        return format_cstring("Can't read %s", path_.GetString());
    bool too_long = false;
    if (!read_line(too_long))
        return "Missing FSLA";
    int decimals = 0;
    bool body = false;
    for (;;) {
        if (too_long)
            return component_layer_error("Line too long");
        if (starts_with(line_, "%TA.")) {
            body = true;
            break;
        }
        if (starts_with(line_, "%FSLA")) {
            // The digit at index 7 is the number of decimals of X: "%FSLAX46Y46" gives 6. A line
            // that is too short or has no digit there gives 0, which is refused after the header.
            decimals = line_.size() >= 8 && line_[7] >= '0' && line_[7] <= '9' ? line_[7] - '0' : 0;
        } else if (line_ == "%MOMM") {
            // The unit code is also what the conversion to database units and the new packages
            // receive; -1 means that no unit statement has been seen.
            unit_ = 3;
        } else if (line_ == "%MOIN") {
            unit_ = 0;
        } else if (starts_with(line_, "%TF.FileFunction,")) {
            const auto fields = split(line_, ',');
            // The side is the fourth field, as in "%TF.FileFunction,Component,L1,Top", so the
            // count has to be exact before fields[3] is read.
            if (fields.size() != 4)
                return component_layer_error("Incorrect FileFunction");
            bottom_ = fields[3] == "Bot";
        }
        if (!read_line(too_long))
            break;
    }
    if (decimals <= 0)
        return "Missing FSLA";
    if (unit_ < 0)
        return "Missing MO";
    // A valid header without any aperture or object attributes is an empty layer, not an error.
    if (!body)
        return CString();
    // With 6 decimals the scale is 1000000, so X1500000 is 1.5 in the file's unit.
    const double scale = std::pow(10.0, decimals);

    std::map<long, int> functions; // D code -> 1 main, 2 outline, 3 pin
    int function = 0;
    long dcode = -1;
    int interpolation = 1; // 1 linear, 2 clockwise, 3 counter-clockwise
    bool single_quadrant = false;
    // The body test comes at the end because line_ already holds the "%TA." line that ended the
    // header loop; reading first would lose it.
    do {
        if (too_long)
            return component_layer_error("Line too long");
        // In a do loop, continue jumps to the condition, so the next line is still read.
        if (line_.empty())
            continue;
        switch (line_[0]) {
        case '%':
            if (starts_with(line_, "%TA.AperFunction,")) {
                const auto fields = split(line_, ',');
                // The matched prefix ends in a comma, so split has returned at least two fields
                // and fields[1] exists.
                if (starts_with(fields[1], "ComponentMain"))
                    function = 1;
                else if (starts_with(fields[1], "ComponentOutline"))
                    function = 2;
                else if (starts_with(fields[1], "ComponentPin"))
                    function = 3;
                else
                    return component_layer_error("Invalid AperFunction");
            } else if (starts_with(line_, "%ADD")) {
                const char* p = line_.c_str() + 4;
                long n = 0;
                if (!read_int(p, n) || n < 10)
                    return component_layer_error("Invalid ADD");
                // An aperture takes the function in force when it is defined, so the
                // "%TA.AperFunction" line must precede its "%ADD". Later function changes do not
                // touch codes already entered.
                functions[n] = function;
            } else if (starts_with(line_, "%TO.")) {
                const auto fields = split(line_, ',');
                if (fields.size() < 2)
                    return component_layer_error("Incorrect TO statement");
                // Drops the four characters "%TO.", so "%TO.CRot" leaves "CRot".
                const std::string name = fields[0].substr(4);
                const CString value(unescape(fields[1]).c_str());
                if (name == "P") {
                    if (fields.size() < 3)
                        return component_layer_error("Missing pin name");
                    // A pin line repeats the component's designator: "%TO.P,U1,3" passes only
                    // after "%TO.C,U1".
                    if (value != designator_)
                        return component_layer_error("Reference designator does not match");
                    if (pin_names_.size() >= k_max_pins)
                        return component_layer_error("Too many pins");
                    // Names and flashes are matched by index alone, so the file must give both in
                    // the same order.
                    pin_names_.push_back(CString(unescape(fields[2]).c_str()));
                } else if (name == "C") {
                    designator_ = value;
                } else if (name == "CRot") {
                    char* end = nullptr;
                    const double r = std::strtod(fields[1].c_str(), &end);
                    // strtod also accepts "inf" and "nan", which would spoil the cosine and sine
                    // of every package point.
                    if (end == fields[1].c_str() || !std::isfinite(r) || std::abs(r) > 1e6)
                        return component_layer_error("Invalid rotation");
                    rotation_ = r;
                } else if (name == "CFtp") {
                    footprint_ = value;
                } else if (name == "CPgn") {
                    package_ = value;
                } else if (name == "CMPN") {
                    part_number_ = value;
                }
            } else if (line_ == "%TD") {
                // The only place where a component enters the job; one still open at M02 or at the
                // end of the file is not added.
                const CString error = end_component();
                if (!error.IsEmpty())
                    return error;
            }
            break;
        case 'D': {
            long n = 0;
            // Codes below 10 are operations such as draw, move and flash, not apertures, and
            // cannot be selected. Whether the aperture is defined is checked only when it is used.
            if (!int_after_letter(line_, n) || n < 10)
                return component_layer_error("Invalid D Code");
            dcode = n;
            break;
        }
        case 'G': {
            long n = 0;
            if (!int_after_letter(line_, n))
                break;
            if (n >= 1 && n <= 3)
                interpolation = int(n);
            else if (n == 74)
                single_quadrant = true;
            else if (n == 75)
                single_quadrant = false;
            break;
        }
        case 'M': {
            long n = 0;
            if (int_after_letter(line_, n) && n == 2)
                return CString();
            break;
        }
        case 'X': {
            long v[5] = {0, 0, 0, 0, 0};
            long d = 0;
            bool with_offsets = false;
            // The shorter form is tried first. On an arc it stops at "I" with two values written,
            // and the second try then overwrites them from the start.
            if (read_statement(line_.c_str(), "XYD", v)) {
                d = v[2];
            } else if (read_statement(line_.c_str(), "XYIJD", v)) {
                d = v[4];
                with_offsets = true;
            } else {
                return component_layer_error("Invalid draw command");
            }
            const auto found = functions.find(dcode);
            if (found == functions.end())
                return format_cstring("Undefined D Code: %ld", dcode);
            const double x = double(v[0]) / scale, y = double(v[1]) / scale;
            if (d == 1) {
                if (found->second != 2)
                    return component_layer_error("Drawing with non-outline D Code");
                // Room for two nodes, because an arc adds its centre as well as its end.
                if (outline_.size() + 2 > k_max_nodes)
                    return component_layer_error("Too many outline points");
                // An arc needs a start point; with an empty outline only its end is stored, as the
                // first point.
                if (interpolation != 1 && !outline_.empty()) {
                    double i = with_offsets ? double(v[2]) / scale : 0;
                    double j = with_offsets ? double(v[3]) / scale : 0;
                    const NODE& start = outline_.back();
                    if (single_quadrant) {
                        // Unsigned offsets: the signs follow from where the arc goes.
                        j = start.x > x ? -j : start.x == x ? 0 : j;
                        // Counter-clockwise from (1,0) to (0,1) with I1 J0: y rises, so i becomes
                        // -1 and the centre is (0,0).
                        i = y > start.y ? -i : y == start.y ? 0 : i;
                        // The signs above suit a counter-clockwise arc; clockwise takes the
                        // opposite. From (0,1) to (1,0) with I0 J1, j turns from 1 to -1 and the
                        // centre is again (0,0).
                        if (interpolation == 2) {
                            i = -i;
                            j = -j;
                        }
                    }
                    // The centre goes in before the arc's end, giving the order start, centre, end
                    // that the package outline keeps. The new node is built from start before
                    // push_back can move the storage start refers to.
                    outline_.push_back({interpolation == 3 ? 1 : 2, start.x + i, start.y + j});
                }
                outline_.push_back({0, x, y});
            } else if (d == 2) {
                // A move supplies the first point only; once the outline has points, moves add
                // nothing.
                if (outline_.empty())
                    outline_.push_back({0, x, y});
            } else if (d == 3) {
                if (found->second == 1) {
                    have_position_ = true;
                    x_ = x;
                    y_ = y;
                } else if (found->second == 3) {
                    if (pins_.size() >= k_max_pins)
                        return component_layer_error("Too many pins");
                    pins_.emplace_back(x, y);
                } else {
                    return format_cstring("Invalid flash: %s", line_.c_str());
                }
            } else {
                return format_cstring("Invalid D value: %s", line_.c_str());
            }
            break;
        }
        default:
            break;
        }
    } while (read_line(too_long));
    return CString();
}

CString COMPONENT_LAYER_READER::end_component() {
    lPOINT centre(0, 0);
    if (have_position_) {
        // The centre must land within the database's coordinate range.
        const double per_unit = db_units_per(unit_);
        // Tested in floating point before the conversion to whole database units. The negated
        // comparison would also turn away a NaN.
        if (!(std::max(std::abs(x_), std::abs(y_)) * per_unit < k_db_limit))
            return component_layer_error("Coordinates out of range");
        centre = POINT_WITH_UNITS{x_, y_, unit_}.to_db();
    }
    // Without a body there is no package to build, so the component is shown as a round pad at its
    // centre. If no aperture slot can be had, none is added and the read goes on.
    if (outline_.empty()) {
        if (have_position_) {
            APERTURE marker;
            marker.reset(k_shape_circle);
            marker.x = 5000;
            int slot = k_no_dcode_slot;
            if (get_dcode_slot_for(&slot, marker, 5, 10, true)) {
                REGION* region = EL_PLACE{0, layer_, 0}.add_region(KIND_PAD, slot);
                if (add_pad_item(centre)) {
                    // The new pad is taken from the walk cursor, so nothing that moves the cursor
                    // may come between the add and this line.
                    ITEM_LINK* item = g_walk_cursor.item;
                    static_cast<PAD_ITEM*>(item)->net = -64;
                    if (!designator_.IsEmpty())
                        set_component_name(DBP{region, item}, designator_);
                    ++added_;
                }
                // The region was made before the pad, so it has to go again if the pad could not
                // be added.
                delete_region_if_empty(region);
            }
        }
    } else {
        // create_component_package indexes pin_names_ by pin number and relies on this check.
        if (pins_.size() != pin_names_.size())
            return component_layer_error("Missing pin names");
        const int package = create_component_package();
        if (package < 0)
            return "Can't create package";
        if (have_position_) {
            EL_PLACE{0, layer_, 0}.add_region(KIND_COMPONENT, k_no_dcode_slot);
            auto record = std::make_shared<KRV::ComponentInfo>(uint32_t(package), centre);
            record->refDesignator = designator_;
            record->ccwDegrees = rotation_;
            record->mirrorX = bottom_;
            cursor_insert_item(new COMP_ITEM(std::move(record)));
            delete_current_region();
            ++added_;
        }
    }
    // Every "%TD" ends what was collected, so nothing of one component reaches the next.
    clear_component();
    return CString();
}

int COMPONENT_LAYER_READER::create_component_package() {
    // The package name wins over the footprint name; the footprint serves only when no package
    // name was given.
    const CString name = !package_.IsEmpty() ? package_ : footprint_;
    if (name.IsEmpty())
        return -1;
    // The first component with a name fixes the package's shape. Later ones with that name share
    // it, and their own outline and pins are not used.
    const int found = KRV::g_packages.find_by_name(name);
    if (found >= 0)
        return found;
    auto package = std::make_unique<KRV::Package>();
    package->name = name;
    if (!part_number_.IsEmpty())
        package->manufacturerPartNumber = part_number_;
    package->units = unit_;
    // File coordinates into the package's frame: relative to the centre, mirrored for the
    // bottom side (which also turns every arc the other way), turned back by the rotation.
    const double angle = -rotation_ * M_PI / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    auto local = [&](double x, double y) {
        // With centre (10,10) and rotation 90, a point at (10,12) has the offset (0,2); c is 0 and
        // s is -1, so it lands at (2,0). The mirror has to come before the turn, as the two do not
        // commute.
        double dx = x - x_, dy = y - y_;
        if (bottom_)
            dx = -dx;
        return std::pair<double, double>(dx * c - dy * s, dx * s + dy * c);
    };
    KRV::PackagePolygon outline;
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    for (const NODE& n : outline_) {
        const auto [px, py] = local(n.x, n.y);
        int kind = n.kind == 0   ? KRV::k_point_vertex
                   : n.kind == 1 ? KRV::k_point_centre_ccw
                                 : KRV::k_point_centre_cw;
        if (bottom_ && kind != KRV::k_point_vertex)
            kind =
                kind == KRV::k_point_centre_ccw ? KRV::k_point_centre_cw : KRV::k_point_centre_ccw;
        outline.points.push_back({kind, px, py});
        // Arc centres need not lie on the outline, so they are kept out of the extents.
        if (n.kind == 0) {
            xmin = std::min(xmin, px);
            xmax = std::max(xmax, px);
            ymin = std::min(ymin, py);
            ymax = std::max(ymax, py);
        }
    }
    package->outlines.push_back(std::move(outline));
    // False only if no vertex was met; the DBL_MAX starting values must not reach the package.
    if (xmin <= xmax) {
        package->xmin = xmin;
        package->xmax = xmax;
        package->ymin = ymin;
        package->ymax = ymax;
    }
    // The file gives only a pin's centre, so its size is taken from the body: a 3 by 1.5 body
    // gives a diameter of 0.1.
    const double diameter = xmin <= xmax ? std::min(xmax - xmin, ymax - ymin) / 15.0 : 0.0;
    const double r = diameter / 2;
    for (size_t k = 0; k < pins_.size(); ++k) {
        const auto [px, py] = local(pins_[k].first, pins_[k].second);
        KRV::PackagePin pin;
        pin.name = pin_names_[k];
        // A full circle as two counter-clockwise halves, from the right side to the left and back,
        // both about the pin's centre.
        pin.outline.points = {{KRV::k_point_vertex, px + r, py},
                              {KRV::k_point_centre_ccw, px, py},
                              {KRV::k_point_vertex, px - r, py},
                              {KRV::k_point_centre_ccw, px, py},
                              {KRV::k_point_vertex, px + r, py}};
        package->pins.push_back(std::move(pin));
    }
    KRV::g_packages.packages.push_back(std::move(package));
    // The package was appended just above, so its index is the last one. Components store this
    // index, so the order of the table matters.
    return int(KRV::g_packages.size() - 1);
}

CString read_component_layer_file(const char* path, int layer) {
    COMPONENT_LAYER_READER reader(path, layer);
    return reader.read_component_layer();
}
