// Aperture definitions ("AD") and aperture macros ("AM") of the Gerber reader.

#include "foundation/StringUtil.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportWorkspace.h"
#include "gerber_nc_import/block_aperture.h"
#include "gerber_nc_import/macro_expression.h"
#include "gerber_nc_import/reader_limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Factor from degrees to radians. Angles stay in degrees throughout this code and are multiplied
// by it just before a sine or cosine.
constexpr double k_degree = 0.017453292519943295;
// Upper bound for the vertex count of macro primitive 5 and of the standard P aperture. The count
// comes from the file as a double, so it is compared with this bound before it is converted to
// int.
constexpr int k_max_polygon_vertices = 10000;
constexpr int k_max_moire_rings = 10000;
// Sizes are capped here, a little under the int32_t maximum of 2147483647, so that rounding a huge
// value from a file cannot overflow.
constexpr int32_t k_max_size = 2000000000;

// Turns a point counter-clockwise for positive degrees: (100,0) by 90 about the origin gives
// (0,100). Zero degrees returns the point untouched, without rounding. The result can be
// lPOINT::invalid(), so a caller has to test it before using it in sums.
lPOINT rotated(const lPOINT& p, double degrees, const lPOINT& about = {}) {
    if (degrees == 0.0)
        return p;
    const double s = std::sin(degrees * k_degree), c = std::cos(degrees * k_degree);
    const double x = double(p.x) - about.x, y = double(p.y) - about.y;
    const double rx = x * c - y * s + about.x, ry = x * s + y * c + about.y;
    // Written as a negated "inside the range" test so that a NaN, which fails both comparisons,
    // also ends as an invalid point instead of reaching round_to_int.
    if (!(std::fabs(rx) < 2e9 && std::fabs(ry) < 2e9))
        return lPOINT::invalid();
    return {round_to_int(rx), round_to_int(ry)};
}

lPOINT plus(const lPOINT& a, const lPOINT& b) {
    return {a.x + b.x, a.y + b.y};
}

// A primitive of a standard aperture turned with the image: a rectangle a quarter turn off
// exchanges its sides, one at another angle becomes its outline.
void turn_with_image(ReaderPrimitive& p, double degrees) {
    switch (p.kind) {
    case k_prim_rect:
        // At a quarter turn a rectangle of 40 by 20 becomes one of 20 by 40 and stays a rectangle.
        // At 180 degrees the sides stay as they are. In these cases just the centre p1 has to
        // move, which is done below.
        if (degrees == 90.0 || degrees == 270.0) {
            std::swap(p.size, p.size2);
        } else if (degrees != 180.0) {
            const int32_t hx = p.size / 2, hy = p.size2 / 2;
            p.outline.clear();
            // The corners run counter-clockwise from the upper right. Each is first placed round
            // p1 and then turned about the origin, so the outline holds final positions and its
            // centre turns with it.
            for (const lPOINT& corner :
                 {lPOINT{hx, hy}, lPOINT{-hx, hy}, lPOINT{-hx, -hy}, lPOINT{hx, -hy}})
                p.outline.push_back(rotated(plus(corner, p.p1), degrees));
            p.kind = k_prim_outline;
        }
        p.p1 = rotated(p.p1, degrees);
        break;
    case k_prim_line_round:
    case k_prim_line_square:
        p.p2 = rotated(p.p2, degrees);
        [[fallthrough]];
    case k_prim_circle:
        p.p1 = rotated(p.p1, degrees);
        break;
    case k_prim_outline:
        for (lPOINT& q : p.outline)
            q = rotated(q, degrees);
        break;
    // DefineStandardAperture builds its paint and holes from rectangles, circles, round lines and
    // outlines, so the other primitive kinds need no turning here.
    default:
        break;
    }
}

bool drill_layer_type(int type) {
    // DRI, VIA, VID, PTH, NTH, BLI, BUR.
    return type == 2 || type == 3 || type == 4 || (type >= 135 && type <= 138);
}

} // namespace

// Gives the name for messages. define_aperture_from puts "<Embedded>" before the names read from a
// parameter block, and this removes it: "<Embedded>DONUT" gives "DONUT". When nothing follows the
// '>' the whole name is returned, so a message does not lose it.
CString GerberReader::MacroNameText() const {
    if (definition_name_.GetLength() > 0 && definition_name_[0] == '<') {
        const int close = definition_name_.Find('>');
        if (close >= 0 && close + 1 < definition_name_.GetLength())
            return definition_name_.Mid(close + 1);
    }
    return definition_name_;
}

// ReadValue steps over the separator behind a value, so a trailing separator also counts as the
// end: after the 2 of "1,2," no further empty value is reported.
bool GerberReader::at_value_end() const {
    return cursor_ >= cursor_text_->GetLength();
}

// Takes the text from cursor_ up to the next separator, moves the cursor behind that separator and
// evaluates the text with variables_. On "0.5X0.2" the first call gives 0.5 and leaves the cursor
// at "0.2". At the end of the text it returns false and leaves `value` alone, which lets callers
// preset a default.
bool GerberReader::ReadValue(double& value) {
    const CString& t = *cursor_text_;
    if (at_value_end())
        return false;
    int end = cursor_;
    // In an AD statement 'X' separates values and is accepted in lower case too. Inside a macro
    // the separator is ',' and an 'x' stays in the text handed to the evaluator, where it belongs
    // to the expression.
    const bool x_separator = separator_ == 'X';
    while (end < t.GetLength() && t[end] != separator_ && !(x_separator && t[end] == 'x'))
        ++end;
    const CString text = t.Mid(cursor_, end - cursor_);
    cursor_ = end < t.GetLength() ? end + 1 : end;
    // Inside a macro every value read is work: a statement of many values that adds nothing
    // must not be visited without bound.
    if (executing_macro_)
        count_macro_visit();
    value = EvaluateExpression(text, variables_, !x_separator);
    return true;
}

// Converts a length to database units along one axis. The absolute value keeps sizes positive when
// a scale is negative: 2 with a scale of -1 and a unit scale of 1000 gives 2000. Sizes too large
// are cut to k_max_size rather than refused.
int32_t GerberReader::size_value(double v, int axis) const {
    const IMPORT_TRANSFORM& t = g_import_transform;
    const double s = std::fabs(v * (axis == 0 ? t.scale_x : t.scale_y) * t.unit_scale);
    return s >= k_max_size ? k_max_size : round_to_int(s);
}

lPOINT GerberReader::point_value(double x, double y) const {
    return g_import_transform.apply_file_units(x, y);
}

// Adds the image rotation and then reverses the sum for a one-axis mirror: 30 with an image angle
// of 90 gives 120, or -120 when mirrored. fmod keeps the sign, so the result lies between -360 and
// 360, both excluded. An infinite or NaN angle becomes 0.
double GerberReader::ReadAngle(double value) const {
    double a = value + g_import_transform.angle;
    if (g_import_transform.one_axis_mirror())
        a = -a;
    a = std::fmod(a, 360.0);
    return std::isfinite(a) ? a : 0.0;
}

// Appends a clear primitive centred on the origin: a rectangle when hy is above 0, else a circle
// of diameter hx. An hx of 0 means no hole. It must be appended after the paint it cuts. It
// bypasses add_primitive, so it is not counted against the shape limits, but a definition gets one
// hole at most.
void GerberReader::add_hole(std::vector<ReaderPrimitive>& prims, int32_t hx, int32_t hy) const {
    if (hx <= 0)
        return;
    ReaderPrimitive p;
    p.polarity = 0;
    if (hy > 0) {
        p.kind = k_prim_rect;
        p.size = hx;
        p.size2 = hy;
    } else {
        p.kind = k_prim_circle;
        p.size = hx;
    }
    prims.push_back(p);
}

// The constant false lets ParsePrimitive write "return missing_dimension(...)": the false travels
// up to ExecuteMacro, which then registers the D code with an undefined shape. A refused question
// throws instead and abandons the read.
bool GerberReader::missing_dimension(const CString& statement) {
    // The definition is ignored (the primitive unusable) unless the question is refused.
    const CString name = MacroNameText();
    note_problem(
        format_message(true, 132, definition_dcode_, name.GetString(), statement.GetString()));
    if (!warn_once("Definition will be ignored", 132, definition_dcode_, name.GetString(),
                   statement.GetString()))
        throw ParamAbort{-1};
    return false;
}

// Does not return, so code after a call may rely on the tested condition. ParamAbort is not a
// KRV_EXCEPTION, so the handler in DefineAperture does not catch it: unlike a value that is no
// number, a wrong shape is not reduced to a skipped definition.
void GerberReader::shape_error(const CString& statement) {
    const CString name = MacroNameText();
    note_problem(format_message(true, 77, name.GetString(), statement.GetString()));
    report_error(77, name.GetString(), statement.GetString());
    throw ParamAbort{-1};
}

void GerberReader::DefineCurrentDCode(ReaderAperture& aperture) {
    // A definition read from a parameter block may be mapped to another D code of the job
    // when the option asks for it; elsewhere (aperture files) the number is kept.
    const bool transcode = in_parameter_ && options_.has(k_import_auto_transcode);
    if (!sink_->define_dcode(definition_dcode_, aperture, transcode))
        throw ParamAbort{-1};
    file_.apertures_defined = 1;
}

// Last step for apertures built from primitives: names the shape, records its drawing cost, hands
// it to the sink and empties working_ for the next definition. Without primitives, for instance
// when an outline had too few points, the D code becomes a zero-width aperture.
void GerberReader::FinishCustomAperture() {
    if (working_.primitives.empty()) {
        working_.make_zero_width();
    } else {
        working_.shape = k_shape_custom;
        working_.name = definition_name_.IsEmpty() ? CString("<Embedded>") : definition_name_;
        if (working_.name.GetLength() > 30)
            working_.name = working_.name.Left(30);
    }
    file_.apertures_defined = 1;
    if (working_.shape == k_shape_custom) {
        // The cost is one for each primitive plus its outline vertices: a circle and a four-corner
        // outline count 2 + 4 = 6.
        uint64_t points = working_.primitives.size();
        for (const ReaderPrimitive& p : working_.primitives)
            points += p.outline.size();
        dcode_points_[definition_dcode_] = points;
        // The single-entry lookup cache may still hold the old count of this same D code, so it is
        // dropped whenever dcode_points_ changes.
        points_dcode_ = INT32_MIN;
    }
    DefineCurrentDCode(working_);
    // A clear primitive in first place has no earlier paint of this aperture to remove, which is
    // worth a warning. The aperture is already defined at this point and the answer is not used.
    if (working_.shape == k_shape_custom && working_.primitives.front().polarity == 0) {
        note_problem(format_message(false, 77, definition_dcode_, definition_name_.GetString()));
        ask_warning(77, 0, definition_dcode_, definition_name_.GetString());
    }
    working_ = ReaderAperture{};
}

namespace {
// Aperture definitions are read without white space, so a macro named with blanks
// ("VB_Custom_LFPAK4 Pin5 Copper") is known by its name without them.
std::string macro_key(const CString& name) {
    const CString key = without_white_space(name);
    return std::string(key.GetString(), size_t(key.GetLength()));
}
} // namespace

const GerberReader::Macro* GerberReader::find_macro(const CString& name) const {
    // The newest definition of a name wins; the index keeps it, so that a call costs the same
    // however many macros the file defines.
    const auto it = macro_index_.find(macro_key(name));
    // The pointer leads into macros_, so it is valid until StoreMacro appends another macro, which
    // may move the elements. Do not keep it beyond the definition being made.
    return it != macro_index_.end() && it->second < macros_.size() ? &macros_[it->second] : nullptr;
}

// `first` is the index of the first body statement; those before it are passed over. The text is
// kept unevaluated, because its variables get their values when an aperture calls the macro.
void GerberReader::StoreMacro(const CString& name, const std::vector<CString>& statements,
                              size_t first) {
    Macro m;
    m.name = name;
    int skip = 0;
    for (size_t k = first; k < statements.size(); ++k) {
        CString s = statements[k];
        s.Trim();
        if (s.IsEmpty())
            continue;
        if (s[0] == '0') {
            // A comment primitive; the environment marker of our own writer keeps what follows
            // it and replaces the next three statements.
            CString after = s.Mid(1);
            // The text behind the marker is stored as a primitive in its own right, whatever its
            // code, and ParsePrimitive later reads it like the others.
            if (after.GetLength() >= 10 && after.Left(10).CompareNoCase("---BTIenv:") == 0) {
                CString primitive = after.Mid(10);
                primitive.Trim();
                if (!primitive.IsEmpty())
                    m.statements.push_back(primitive);
                skip = 3;
            }
            continue;
        }
        // Empty statements and comments have been passed over above, so they do not use up the
        // count. With a marker followed by primitives A, B, C and D, the marker's own primitive
        // and D are stored.
        if (skip > 0) {
            --skip;
            continue;
        }
        m.statements.push_back(s);
    }
    // Statements are kept trimmed and without comments: a macro is prepared once here, however
    // often it is executed or called.
    macro_index_[macro_key(name)] = macros_.size();
    macros_.push_back(std::move(m));
}

// Expects definition_dcode_, definition_name_ and variables_ to be set by define_aperture_from. It
// runs the statements in order, collects their primitives in working_ and registers the result in
// one of three ways: undefined, zero width or custom. The counters for one aperture start again
// here, while those for the file run on.
void GerberReader::ExecuteMacro(const Macro& macro) {
    working_ = ReaderAperture{};
    working_.shape = k_shape_none;
    macro_visits_ = 0;
    aperture_vertices_ = 0;
    // The flag makes ReadValue count its work. A guard object clears it because a statement can
    // leave by an exception; otherwise the values of later standard apertures would be counted as
    // macro work.
    struct EXECUTING {
        bool& flag;
        explicit EXECUTING(bool& f) : flag(f) { flag = true; }
        ~EXECUTING() { flag = false; }
    } executing(executing_macro_);
    const char saved_separator = separator_;
    separator_ = ',';
    int skip = 0, count = 0;
    for (const CString& statement : macro.statements) {
        // False means a primitive that cannot be used. The aperture as a whole is then given up,
        // including the primitives already collected, since a partial shape would be drawn wrongly
        // without notice.
        if (!ParsePrimitive(statement, skip, count, {}, 0)) {
            working_.shape = k_shape_undefined;
            working_.primitives.clear();
            DefineCurrentDCode(working_);
            separator_ = saved_separator;
            return;
        }
    }
    separator_ = saved_separator;
    // `count` is the number of statements that were to place something; those of zero size and
    // macro calls take themselves out again. At 0 the macro was valid but draws nothing, so the D
    // code is defined with zero width rather than left undefined.
    if (count == 0) {
        working_.make_zero_width();
        DefineCurrentDCode(working_);
    } else {
        FinishCustomAperture();
    }
}

// Sets the polarity from primitive_polarity_, which ParsePrimitive stores for the statement being
// read, so callers need not fill it in. Lines at an oblique angle and round-ended lines pass
// through otherwise unchanged.
void GerberReader::NormaliseLinePrimitive(ReaderPrimitive line) {
    line.polarity = primitive_polarity_;
    if (line.kind == k_prim_line_square && (line.p1.x == line.p2.x || line.p1.y == line.p2.y)) {
        const int64_t len =
            std::llabs(int64_t(line.p2.x) - line.p1.x) + std::llabs(int64_t(line.p2.y) - line.p1.y);
        if (len < line.size) {
            // Shorter than wide: the same area as a rectangle along its longer side.
            ReaderPrimitive r;
            r.kind = k_prim_rect;
            r.polarity = line.polarity;
            const bool horizontal = line.p1.y == line.p2.y;
            r.size = horizontal ? int32_t(len) : line.size;
            r.size2 = horizontal ? line.size : int32_t(len);
            r.p1 = mid_point(line.p1, line.p2);
            add_primitive(r);
            return;
        }
    }
    add_primitive(std::move(line));
}

// The depth limit on macro calls does not bound the work by itself: macros that each call the next
// ten times reach 10,000 statements after four levels. The limit for the file stops the same
// effect spread over many apertures.
void GerberReader::count_macro_visit() {
    ++macro_visits_;
    ++file_macro_visits_;
    if (macro_visits_ > k_max_macro_visits)
        description_too_long("macro statements and values read for this aperture",
                             k_max_macro_visits);
    if (file_macro_visits_ > k_max_file_macro_visits)
        description_too_long("macro statements and values read in this file",
                             k_max_file_macro_visits);
}

// The outline is counted before the primitive is moved into the list. The first test uses >=
// because this primitive is not in the list yet. A four-corner outline adds 5 to the total of the
// file and a circle adds 1.
void GerberReader::add_primitive(ReaderPrimitive primitive) {
    const uint64_t vertices = primitive.outline.size();
    if (working_.primitives.size() >= k_max_aperture_primitives)
        description_too_long("primitives in one aperture", k_max_aperture_primitives);
    aperture_vertices_ += vertices;
    file_shape_points_ += 1 + vertices;
    if (aperture_vertices_ > k_max_aperture_vertices)
        description_too_long("vertices in one aperture", k_max_aperture_vertices);
    if (file_shape_points_ > k_max_file_shape_points)
        description_too_long("primitives and vertices of apertures in this file",
                             k_max_file_shape_points);
    working_.primitives.push_back(std::move(primitive));
}

void GerberReader::description_too_long(const char* what, uint64_t limit) {
    // Error 23 names the aperture; the limit that was reached follows in parentheses.
    CString label;
    const CString name = MacroNameText();
    if (name.IsEmpty())
        label.Format("D%d (more than %llu %s)", int(definition_dcode_), (unsigned long long)limit,
                     what);
    else
        label.Format("D%d %s (more than %llu %s)", int(definition_dcode_), name.GetString(),
                     (unsigned long long)limit, what);
    note_problem(format_message(true, 23, label.GetString()));
    report_error(23, label.GetString());
    working_ = ReaderAperture{};
    throw ParamAbort{-1};
}

// Turns the line first and adds the offset of the macro call afterwards, so the offset itself is
// not turned. Returns false when the turned line leaves the range or its ends coincide, which
// makes ExecuteMacro give up the aperture.
bool GerberReader::AddLinePrimitive(ReaderPrimitive line, lPOINT centre, lPOINT offset,
                                    double rotation) {
    if (rotation != 0.0) {
        // Chooses between the line's own centre and the macro origin. A line from (100,0) to
        // (200,0) turned by 90 degrees becomes (150,-50) to (150,50) about its centre, but (0,100)
        // to (0,200) about the origin. X2 files use the origin whatever the option says.
        const bool own_centre = options_.rotation_centre == 0 && !options_.x2_file;
        const lPOINT about = own_centre ? centre : lPOINT{};
        line.p1 = rotated(line.p1, rotation, about);
        line.p2 = rotated(line.p2, rotation, about);
        if (line.p1.is_invalid() || line.p2.is_invalid())
            return false;
    }
    if (line.p1 == line.p2)
        return false;
    line.p1 = plus(line.p1, offset);
    line.p2 = plus(line.p2, offset);
    NormaliseLinePrimitive(line);
    return true;
}

// Reads one macro statement: the first value selects the primitive and the rest are its parameters
// in file order. `offset` is the sum of the offsets of the calls that led here and `depth` their
// number. True means go on, also when nothing was added; false gives up the whole aperture.
bool GerberReader::ParsePrimitive(const CString& statement, int& skip, int& count, lPOINT offset,
                                  int depth) {
    // Every visit counts, also of statements that add nothing: a call tree of empty leaves
    // costs as much time as one that adds primitives.
    count_macro_visit();
    if (statement.IsEmpty())
        return true;
    if (statement[0] == '0')
        return true;
    if (skip > 0) {
        --skip;
        return true;
    }
    // The cursor is shared reader state, not local. A nested macro call moves it to the statements
    // of the called macro, so a statement must read its own values before it calls another macro.
    cursor_text_ = &statement;
    cursor_ = 0;
    double code_value = 0;
    // A statement with nothing behind its first value places nothing. The value has still been
    // evaluated with variables_ by then, and `count` is not raised.
    if (!ReadValue(code_value) || at_value_end())
        return true;
    ++count;
    // Clamping before the conversion keeps a huge number from overflowing the int. Such codes end
    // as -1 or 1000, which no case handles, so they reach the shape error.
    const int code = int(std::clamp(code_value, -1.0, 1000.0));
    // Reads a required value; a statement that ends too early is a shape error. The order of the
    // calls is the order of the fields in the file, so calls must not be rearranged.
    auto need = [&]() {
        double v = 0;
        if (!ReadValue(v))
            shape_error(statement);
        return v;
    };
    auto optional = [&](double fallback) {
        double v = fallback;
        if (!at_value_end())
            ReadValue(v);
        return v;
    };
    // Rotations turn the other way for the clockwise option (not in X2 files) and for a
    // one-axis mirror.
    auto rotation_of = [&](double r) {
        if (options_.has(k_import_macro_rotation_clockwise) && !options_.x2_file)
            r = -r;
        if (g_import_transform.one_axis_mirror())
            r = -r;
        return std::isfinite(r) ? std::fmod(r, 360.0) : 0.0;
    };
    uint8_t polarity = 1;
    // These four codes carry no exposure field. Reading one would take their first parameter, such
    // as the centre's x or the name of the called macro, and shift those after it. For the other
    // codes a value other than 0 paints and 0 clears.
    if (code != 6 && code != 7 && code != 3 && code != 122)
        polarity = need() != 0 ? 1 : 0;
    primitive_polarity_ = polarity;
    switch (code) {
    case 1: {
        const int32_t d = size_value(need(), 0);
        const double cx = need(), cy = need();
        const double rot = rotation_of(optional(0));
        // The angle moves the circle's centre about the macro origin; the circle itself looks the
        // same at every angle. The call offset is added later, so that it is not turned.
        lPOINT c = rotated(point_value(cx, cy), rot);
        // A circle of no size is left out without a message. Taking it back from `count` lets a
        // macro made of nothing else end as a zero-width aperture.
        if (d <= 0) {
            --count;
            return true;
        }
        if (c.is_invalid())
            shape_error(statement);
        ReaderPrimitive p;
        p.kind = k_prim_circle;
        p.polarity = polarity;
        p.size = d;
        p.p1 = plus(c, offset);
        add_primitive(p);
        return true;
    }
    case 2:
    case 20:
    case 120: {
        ReaderPrimitive line;
        line.kind = code == 120 ? k_prim_line_round : k_prim_line_square;
        line.size = size_value(need(), 0);
        const double sx = need(), sy = need();
        double ex = sx, ey = sy;
        // The end point may be missing. It then equals the start point, and the statement is
        // dropped below as a line without length.
        if (!at_value_end()) {
            ex = need();
            ey = need();
        }
        const double rot = rotation_of(optional(0));
        line.p1 = point_value(sx, sy);
        line.p2 = point_value(ex, ey);
        if (line.p1.is_invalid() || line.p2.is_invalid())
            shape_error(statement);
        if (line.p1 == line.p2 || line.size <= 0) {
            --count;
            return true;
        }
        if (!AddLinePrimitive(line, mid_point(line.p1, line.p2), offset, rot))
            return false;
        return true;
    }
    case 21:
    case 22: {
        const double w = need();
        if (at_value_end())
            return missing_dimension(statement);
        const double h = need();
        const double x = need(), y = need();
        const double rot = rotation_of(optional(0));
        const int32_t sw = size_value(w, 0), sh = size_value(h, 1);
        lPOINT c = point_value(x, y);
        if (c.is_invalid())
            shape_error(statement);
        if (code == 22)
            c = {c.x + (sw + 1) / 2, c.y + (sh + 1) / 2};
        if (sw <= 0 || sh <= 0) {
            --count;
            return true;
        }
        ReaderPrimitive line;
        line.kind = k_prim_line_square;
        // The rectangle is stored as a square-ended line along its longer side, so its length is
        // not below its width. Subtracting the half from the full size keeps odd sizes whole: 5
        // runs from -2 to +3.
        if (sw >= sh) {
            line.size = sh;
            line.p1 = {c.x - sw / 2, c.y};
            line.p2 = {c.x + (sw - sw / 2), c.y};
        } else {
            line.size = sw;
            line.p1 = {c.x, c.y - sh / 2};
            line.p2 = {c.x, c.y + (sh - sh / 2)};
        }
        return AddLinePrimitive(line, c, offset, rot);
    }
    case 3:
        return true;
    case 4: {
        const double n = need();
        std::vector<double> values;
        double v;
        while (ReadValue(v))
            values.push_back(v);
        // The vertices come from the values present; the stated count is just tested to be at
        // least 1. The last value is the rotation and is removed before the rest are paired as x
        // and y.
        if (values.size() < 3 || n < 1)
            shape_error(statement);
        const double rot = rotation_of(values.back());
        values.pop_back();
        ReaderPrimitive p;
        p.kind = k_prim_outline;
        p.polarity = polarity;
        for (size_t k = 0; k + 1 < values.size(); k += 2) {
            const lPOINT q = point_value(values[k], values[k + 1]);
            // Accepting the warning leaves out this outline alone: it is emptied, dropped by the
            // test for three points, and the macro goes on. Refusing it ends in a shape error.
            if (q.is_invalid() || std::abs(q.x) > MAX_VALID_COORD ||
                std::abs(q.y) > MAX_VALID_COORD) {
                const CString name = MacroNameText();
                note_problem(format_message(false, 55, name.GetString(), "Coordinates out of range",
                                            statement.GetString()));
                if (!ask_warning(55, 2, name.GetString(), "Coordinates out of range",
                                 statement.GetString()))
                    shape_error(statement);
                p.outline.clear();
                break;
            }
            // Repeated neighbouring points are merged, and the closing point that repeats the
            // first is removed below. A square written with five points is stored with four
            // corners.
            if (p.outline.empty() || !(p.outline.back() == q))
                p.outline.push_back(q);
        }
        if (p.outline.size() > 1 && p.outline.front() == p.outline.back())
            p.outline.pop_back();
        if (p.outline.size() < 3)
            return true;
        // Turns the outline about the centre of its bounding box or about the macro origin, by the
        // same option as for lines. The box centre is computed in 64 bits because the sum of two
        // coordinates may exceed 32 bits.
        if (rot != 0.0) {
            lPOINT about;
            if (options_.rotation_centre == 0 && !options_.x2_file) {
                lRECT box;
                for (const lPOINT& q : p.outline)
                    box.include_point(q);
                about = {int32_t((int64_t(box.xmin) + box.xmax) / 2),
                         int32_t((int64_t(box.ymin) + box.ymax) / 2)};
            }
            for (lPOINT& q : p.outline) {
                q = rotated(q, rot, about);
                if (q.is_invalid())
                    shape_error(statement);
            }
        }
        for (lPOINT& q : p.outline)
            q = plus(q, offset);
        add_primitive(std::move(p));
        return true;
    }
    case 5: {
        const double nv = need();
        const double cx = need(), cy = need();
        const int32_t d = size_value(need(), 0);
        const double rot = rotation_of(optional(0));
        // The negated form also refuses a NaN, and the test stands before the conversion to int
        // because the count is an arbitrary number from the file.
        if (!(nv >= 3 && nv <= k_max_polygon_vertices)) {
            note_problem(format_message(true, 71, definition_dcode_));
            report_error(71, definition_dcode_);
            throw ParamAbort{-1};
        }
        const int n = int(nv);
        const lPOINT c = rotated(point_value(cx, cy), rot);
        if (c.is_invalid())
            shape_error(statement);
        ReaderPrimitive p;
        p.kind = k_prim_outline;
        p.polarity = polarity;
        // The diameter is measured across the corners and the first corner lies at the rotation
        // angle: 4 vertices, diameter 100 and angle 0 give (50,0), (0,50), (-50,0) and (0,-50)
        // round the centre. With the centre turned above, the polygon turns about the origin as a
        // whole.
        for (int k = 0; k < n; ++k) {
            const double a = (rot + k * 360.0 / n) * k_degree;
            p.outline.push_back({round_to_int(c.x + d / 2.0 * std::cos(a)) + offset.x,
                                 round_to_int(c.y + d / 2.0 * std::sin(a)) + offset.y});
        }
        add_primitive(std::move(p));
        return true;
    }
    case 6: {
        const double cx = need(), cy = need();
        const int32_t outer = size_value(need(), 0);
        const int32_t thickness = size_value(need(), 0);
        const int32_t gap = size_value(need(), 0);
        const double rings = need();
        const int32_t cross_thickness = size_value(need(), 0);
        if (at_value_end())
            return missing_dimension(statement);
        const int32_t cross_length = size_value(need(), 0);
        const double rot = rotation_of(optional(0));
        const lPOINT c = rotated(point_value(cx, cy), rot);
        if (c.is_invalid())
            shape_error(statement);
        const lPOINT at = plus(c, offset);
        // The diameter is kept in 64 bits because twice the sum of thickness and gap can exceed 32
        // bits. With outer 100, thickness 10 and gap 5 the loop places rings of 100, 70 and 40 and
        // then a disc of 10.
        int64_t d = outer;
        // When thickness and gap are both 0 the diameter does not shrink, so the clamped number of
        // rings is what ends the loop.
        const int max_rings = int(std::clamp(rings, 0.0, double(k_max_moire_rings)));
        for (int k = 0; k < max_rings && d >= 1; ++k) {
            // A ring thicker than its radius is a disc, and the last one.
            ReaderPrimitive ring;
            ring.p1 = at;
            if (d - 2 * int64_t(thickness) < 1) {
                ring.kind = k_prim_circle;
                ring.size = int32_t(d);
                add_primitive(ring);
                break;
            }
            ring.kind = k_prim_ring;
            ring.size = int32_t(d);
            ring.size2 = thickness;
            add_primitive(ring);
            d -= 2 * (int64_t(thickness) + gap);
        }
        if (cross_thickness > 0 && cross_length > 0) {
            // Two lines at right angles form the cross. Their ends are computed from the centre,
            // which already includes rotation and offset, so they go straight to
            // NormaliseLinePrimitive and not through AddLinePrimitive, which would apply both
            // again.
            for (int k = 0; k < 2; ++k) {
                ReaderPrimitive line;
                line.kind = k_prim_line_square;
                line.size = cross_thickness;
                const lPOINT half = rotated({cross_length / 2, 0}, rot + 90.0 * k);
                line.p1 = {at.x - half.x, at.y - half.y};
                line.p2 = {at.x + half.x, at.y + half.y};
                NormaliseLinePrimitive(line);
            }
        }
        return true;
    }
    case 7: {
        const double cx = need();
        if (at_value_end())
            return missing_dimension(statement);
        const double cy = need();
        const int32_t outer = size_value(need(), 0);
        const int32_t inner = size_value(need(), 0);
        const int32_t gap = size_value(need(), 0);
        const double rot = rotation_of(optional(0));
        // The gap is tested by its diagonal: a square with the gap as its side must fit inside the
        // outer circle. For an outer diameter of 100 a gap of 70 passes (98.99) and one of 71 does
        // not (100.41).
        if (!(outer > inner && gap >= 0 && gap * 1.4142135623730951 < outer)) {
            const CString name = MacroNameText();
            note_problem(format_message(false, 55, name.GetString(), "Incorrect thermal parameters",
                                        statement.GetString()));
            if (!ask_warning(55, 2, name.GetString(), "Incorrect thermal parameters",
                             statement.GetString())) {
                note_problem(format_message(true, 77, name.GetString(), statement.GetString()));
                report_error(77, name.GetString(), statement.GetString());
                throw ParamAbort{-1};
            }
            // Accepting the warning does not keep the rest of the macro: false makes ExecuteMacro
            // register the D code with an undefined shape.
            return false;
        }
        const lPOINT c = rotated(point_value(cx, cy), rot);
        if (c.is_invalid())
            shape_error(statement);
        ReaderPrimitive p;
        p.kind = k_reader_prim_thermal;
        p.polarity = 1;
        p.size = outer;
        p.size2 = inner;
        p.size3 = gap;
        p.rotation = rot;
        p.p1 = plus(c, offset);
        add_primitive(p);
        return true;
    }
    case 121: {
        ReaderPrimitive p;
        p.kind = k_prim_arc2;
        p.polarity = polarity;
        p.size = size_value(need(), 0);
        const double sx = need(), sy = need(), ex = need(), ey = need(), cx = need(), cy = need();
        const bool ccw = need() != 0;
        const lPOINT s = point_value(sx, sy), e = point_value(ex, ey), c = point_value(cx, cy);
        if (s.is_invalid() || e.is_invalid() || c.is_invalid())
            shape_error(statement);
        const lPOINT co = plus(c, offset);
        p.arc.centre = co;
        // Start and end are stored relative to the centre, so the call offset goes into the centre
        // alone.
        p.arc.start = {s.x - c.x, s.y - c.y};
        p.arc.end = {e.x - c.x, e.y - c.y};
        try {
            // A one-axis mirror reverses the sense of rotation, so the stated direction is
            // inverted then. An arc that cannot be completed from its points throws, and that is
            // reported as a shape error of this statement.
            p.arc.complete(ccw != g_import_transform.one_axis_mirror());
        } catch (const std::exception&) {
            shape_error(statement);
        }
        add_primitive(p);
        return true;
    }
    case 122: {
        // A call of another macro of the file at an offset; its name is text, not a value.
        --count;
        const int comma = statement.Find(',', cursor_);
        CString name = comma < 0 ? statement.Mid(cursor_) : statement.Mid(cursor_, comma - cursor_);
        name.Trim();
        cursor_ = comma < 0 ? statement.GetLength() : comma + 1;
        // Both offsets are read before the called statements run, because those move the shared
        // cursor. The called macro gets no arguments: it works with the same variables_ as its
        // caller.
        const double ox = optional(0), oy = optional(0);
        const Macro* m = find_macro(name);
        // The depth limit is what stops a macro that calls itself, directly or through others. An
        // unknown name is treated as the same error.
        if (!m || depth >= k_max_macro_depth)
            shape_error(statement);
        lPOINT o = point_value(ox, oy);
        if (o.is_invalid())
            shape_error(statement);
        // Offsets add up along the calls: a call at (100,0) of a macro that calls another at
        // (50,0) places the innermost primitives at (150,0).
        o = plus(o, offset);
        // The called macro is executed in place: the list of macros does not change while an
        // aperture is defined.
        for (const CString& s : m->statements)
            if (!ParsePrimitive(s, skip, count, o, depth + 1))
                return false;
        return true;
    }
    default:
        shape_error(statement);
    }
}

// Expects an upper-case letter and the cursor at the first value. Shapes that fit the standard
// fields go to the sink directly; those with a rectangular hole, with a hole in unequal sides or
// at an odd angle are built from primitives by custom_with_hole.
void GerberReader::DefineStandardAperture(char letter) {
    const CString& text = *cursor_text_;
    std::vector<double> v;
    double value;
    while (v.size() < 16 && ReadValue(value))
        v.push_back(value);
    ReaderAperture& a = working_;
    // The aperture is defined even so, with zero width, and the answer to the warning is not used.
    // Objects drawn with this D code thus still find a definition.
    auto zero_size = [&]() {
        note_problem(format_message(false, 53, text.GetString()));
        ask_warning(53, 0, text.GetString());
        a.make_zero_width();
        DefineCurrentDCode(a);
    };
    // The image rotation turns a standard aperture as it turns a macro (which reads it into
    // its angles): the shapes are their own mirror images, so the image mirror leaves them.
    const double image_turn = g_import_transform.angle;
    // 0 stands for no turn, 1 to 3 for quarter turns and a negative value for an angle that is no
    // right angle. The tests below rely on that.
    const int quarters = g_import_transform.right_angle_quarters();
    // `paint_turned`: the paint primitive was made at its angle already (a polygon's angle
    // holds the image rotation); its hole is turned here.
    auto custom_with_hole = [&](ReaderPrimitive paint, int32_t hx, int32_t hy,
                                bool paint_turned = false) {
        // The paint goes in first and the hole second, so index 1 is the hole when there is one.
        // This is why the turning loop can start at 1 for paint that already has its angle.
        a.primitives.clear();
        paint.polarity = 1;
        add_primitive(std::move(paint));
        add_hole(a.primitives, hx, hy);
        if (quarters != 0)
            for (size_t k = paint_turned ? 1 : 0; k < a.primitives.size(); ++k) {
                ReaderPrimitive& p = a.primitives[k];
                turn_with_image(p, image_turn);
                // Turning can push a point out of range, which gives an invalid point. The points
                // are checked after the turn, before the aperture reaches the sink.
                bool valid = !p.p1.is_invalid() && !p.p2.is_invalid();
                for (const lPOINT& q : p.outline)
                    valid = valid && !q.is_invalid();
                if (!valid)
                    shape_error(text);
            }
        FinishCustomAperture();
    };
    switch (letter) {
    case 'C': {
        a.shape = k_shape_circle;
        a.x = v.size() > 0 ? size_value(v[0], 0) : 0;
        a.y = v.size() > 1 ? size_value(v[1], 0) : 0;
        // For a round aperture x is the outer diameter and y the diameter of its round hole, so
        // the larger of the two values is taken as the outside.
        if (a.x < a.y)
            std::swap(a.x, a.y);
        // A third value makes the hole rectangular, which the standard circle cannot hold. If a
        // side of the hole is below 1 or its height reaches the diameter, the third value is
        // ignored and the circle keeps a round hole.
        if (v.size() > 2) {
            const int32_t w = size_value(v[1], 0), h = size_value(v[2], 1);
            if (w >= 1 && h >= 1 && h < a.x) {
                ReaderPrimitive c;
                c.kind = k_prim_circle;
                c.size = a.x;
                custom_with_hole(c, w, h);
                return;
            }
        }
        ImportWorkspace* ws = ImportWorkspace::current();
        const int type = sink_->layer_type();
        // On drill layers, with the option set, a round aperture without a hole becomes a drill
        // tool picked by diameter and plating. For this shape y carries the tool number and not a
        // hole size, which is why an aperture with a hole is left out.
        if (ws && a.y == 0 && options_.map_c_to_n_on_drill && drill_layer_type(type)) {
            TOOL_ASSIGNMENT request;
            request.diameter = a.x;
            request.non_plated = type == 136 ? 1 : 0;
            const TOOL_ASSIGNMENT t = ws->tool_for_hole(request, definition_dcode_);
            a.shape = k_shape_drill;
            a.y = int32_t(t.tool);
            a.tool = int32_t(t.tool);
            a.non_plated = t.non_plated;
        }
        DefineCurrentDCode(a);
        return;
    }
    case 'R':
    case 'O': {
        a.x = v.size() > 0 ? size_value(v[0], 0) : 0;
        // A missing second size means equal sides: one value of 50 gives 50 by 50.
        a.y = v.size() > 1 ? size_value(v[1], 1) : a.x;
        if (a.x == 0 || a.y == 0) {
            zero_size();
            return;
        }
        const int32_t hx = v.size() > 2 ? size_value(v[2], 0) : 0;
        const int32_t hy = v.size() > 3 ? size_value(v[3], 1) : 0;
        const bool equal = a.x == a.y;
        // At an angle that is no right angle only a circle stays a standard shape.
        const bool odd_turn = quarters < 0 && !(letter == 'O' && equal);
        // A square or circle leaves y free to hold a round hole. With unequal sides y is the
        // height, so a stated hole needs primitives there, and a rectangular hole needs them in
        // either case.
        if ((v.size() > 2 && (hy > 0 || !equal)) || odd_turn) {
            ReaderPrimitive paint;
            if (letter == 'R') {
                paint.kind = k_prim_rect;
                paint.size = a.x;
                paint.size2 = a.y;
            } else if (equal) {
                paint.kind = k_prim_circle;
                paint.size = a.x;
            } else {
                paint.kind = k_prim_line_round;
                paint.size = std::min(a.x, a.y);
                const int32_t half = std::abs(a.x - a.y) / 2;
                if (a.x > a.y) {
                    paint.p1 = {-half, 0};
                    paint.p2 = {std::abs(a.x - a.y) - half, 0};
                } else {
                    paint.p1 = {0, -half};
                    paint.p2 = {0, std::abs(a.x - a.y) - half};
                }
            }
            custom_with_hole(paint, hx, hy);
            return;
        }
        // A quarter or three-quarter turn just exchanges the sides of a standard shape, and a half
        // turn changes nothing. Shapes built by custom_with_hole have been turned there and do not
        // get here.
        if (quarters == 1 || quarters == 3)
            std::swap(a.x, a.y);
        if (letter == 'R') {
            a.shape = equal ? k_shape_square : k_shape_rectangle;
            if (equal)
                a.y = hx;
        } else {
            a.shape = equal ? k_shape_circle : k_shape_obround;
            a.rotation = 0;
            if (equal)
                a.y = hx;
        }
        DefineCurrentDCode(a);
        return;
    }
    case 'P': {
        if (v.size() < 2)
            return;
        const double dd = std::fabs(v[0] * g_import_transform.unit_scale);
        const int32_t d = dd >= k_max_size ? k_max_size : round_to_int(dd);
        if (d < 1) {
            note_problem(format_message(false, 83, definition_dcode_, text.GetString()));
            if (!ask_warning(83, 2, definition_dcode_, text.GetString()))
                throw ParamAbort{-1};
            a.make_zero_width();
            DefineCurrentDCode(a);
            return;
        }
        if (!(v[1] >= 3 && v[1] <= k_max_polygon_vertices)) {
            note_problem(format_message(true, 71, definition_dcode_));
            report_error(71, definition_dcode_);
            throw ParamAbort{-1};
        }
        const int n = int(v[1]);
        double rot = ReadAngle(v.size() > 2 ? v[2] : 0.0);
        // A regular polygon looks the same after each 360/n degrees, so the angle is reduced to
        // one such step: a hexagon at 70 degrees equals one at 10.
        rot = std::fmod(rot, 360.0 / n);
        const int32_t hx = v.size() > 3 ? size_value(v[3], 0) : 0;
        const int32_t hy = v.size() > 4 ? size_value(v[4], 1) : 0;
        // An octagon turned by 22.5 degrees either way has sides parallel to the axes and is kept
        // as the standard octagon. Its size is across the flats, the corner diameter times
        // cos(22.5 degrees): 100000 gives 92388. A rectangular hole has no place in y, so hy must
        // be 0.
        if (n == 8 && hy == 0 && std::fabs(std::fabs(rot) - 22.5) <= 0.01) {
            a.shape = k_shape_octagon;
            a.x = round_to_int(d * 0.9238795325);
            a.y = hx;
            DefineCurrentDCode(a);
            return;
        }
        ReaderPrimitive poly;
        poly.kind = k_prim_outline;
        for (int k = 0; k < n; ++k) {
            const double ang = (rot + k * 360.0 / n) * k_degree;
            poly.outline.push_back(
                {round_to_int(d / 2.0 * std::cos(ang)), round_to_int(d / 2.0 * std::sin(ang))});
        }
        custom_with_hole(poly, hx, hy, true);
        return;
    }
    default:
        // When the question is accepted nothing is handed to the sink for this D code.
        if (!warn_once("Definition will be ignored", 178, definition_dcode_, letter,
                       text.GetString()))
            throw ParamAbort{-1};
        return;
    }
}

void GerberReader::DefineAperture(const CString& text) {
    // The handler covers errors thrown while values are evaluated. ParamAbort, which means a
    // problem already reported, passes through it to the caller.
    try {
        define_aperture_from(text);
    } catch (const KRV_EXCEPTION& e) {
        // A value that is not a number spoils this definition only: the D code stays
        // undefined (and is warned about when used), the rest of the file is read.
        if (definition_dcode_ == 0)
            throw;
        // The box names the definition (a standard aperture, which has no name, by its D code)
        // and shows it as the file states it: the reason alone, cut to the message's thirty
        // characters, said neither which D code nor where. The import report gives the reason.
        const CString name =
            definition_name_.IsEmpty() ? c_format("D%d", definition_dcode_) : MacroNameText();
        note_problem(format_message(true, 77, name.GetString(), text.GetString()) + "\n" +
                     e.message());
        if (!warn_once("Definition will be ignored", 77, name.GetString(), text.GetString()))
            throw ParamAbort{-1};
        // The exception may have left half of the primitives in working_, so it is emptied before
        // the D code is registered with an undefined shape.
        working_ = ReaderAperture{};
        working_.shape = k_shape_undefined;
        DefineCurrentDCode(working_);
    }
}

// Splits "D10C,0.5X0.2" into the number 10, the name "C" and the values, then builds a standard
// aperture, a macro aperture or a named placeholder. A number outside the accepted range, or one
// with nothing behind it, is ignored without a message.
void GerberReader::define_aperture_from(const CString& text) {
    // Cleared first, because DefineAperture takes 0 to mean that no D code was known yet when an
    // exception came, and passes the exception on.
    definition_dcode_ = 0;
    working_ = ReaderAperture{};
    aperture_vertices_ = 0;
    if (text.IsEmpty())
        return;
    if (text[0] != 'D' && text[0] != 'd') {
        note_problem(format_message(false, 41, text.GetString()));
        if (!ask_warning(41, 2, text.GetString()))
            throw ParamAbort{-1};
        return;
    }
    int pos = 1;
    int64_t n = 0;
    while (pos < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // The value stops growing at seven digits, so a long run of digits cannot overflow, yet
        // the digits are still consumed. Such a number is above 99999 and refused below.
        if (n < 1000000)
            n = n * 10 + (text[pos] - '0');
        ++pos;
    }
    const int64_t lowest = options_.has(k_import_d04_to_d09_allowed) ? 4 : 10;
    if (pos == 1 || n < lowest || n > 99999 || pos >= text.GetLength())
        return;
    // A D code an environment comment defined keeps that definition.
    if (env_dcodes_.count(int32_t(n)))
        return;
    definition_dcode_ = int32_t(n);
    // What was known of the old aperture is removed before the new one is built. The drawing cost
    // must go even if the new shape is a standard one, which records no cost of its own.
    dcode_points_.erase(definition_dcode_);
    // A block of the same D code is replaced by the definition.
    if (!blocks_.empty() && blocks_.erase(definition_dcode_) && current_dcode_ == definition_dcode_)
        choose_dcode(definition_dcode_);
    points_dcode_ = INT32_MIN;
    sink_->flush_current();
    const CString rest = text.Mid(pos);
    const int comma = rest.Find(',');
    const CString name = comma < 0 ? rest : rest.Mid(0, comma);
    cursor_text_ = &text;
    cursor_ = comma < 0 ? text.GetLength() : pos + comma + 1;
    // Set for each definition, because an exception during a macro leaves the ',' of ExecuteMacro
    // in place.
    separator_ = 'X';
    // A macro that the file defines under a one-letter name takes precedence over the standard
    // shape of that letter.
    if (name.GetLength() == 1 && !find_macro(name)) {
        definition_name_ = CString();
        DefineStandardAperture(char(std::toupper(static_cast<unsigned char>(name[0]))));
        return;
    }
    definition_name_ = in_parameter_ ? CString("<Embedded>") + name : name;
    // The arguments become the macro's variables in file order: "D11DONUT,0.5X0.2" gives 0.5 and
    // 0.2. The limit keeps a long list from growing the table, and arguments beyond it are not
    // read.
    variables_.clear();
    double value;
    while (variables_.size() < size_t(k_max_macro_variable) && ReadValue(value))
        variables_.push_back(value);
    const Macro* m = find_macro(name);
    if (m) {
        ExecuteMacro(*m);
        return;
    }
    if (!warn_once("It will be mapped to a default custom", 22, name.GetString()))
        throw ParamAbort{-1};
    // An unknown name still defines the D code: a named custom shape without primitives that keeps
    // the name, cut to 30 characters, and the first argument as its size, or 0 without arguments.
    working_ = ReaderAperture{};
    working_.shape = k_shape_named_custom;
    working_.x = variables_.empty() ? 0 : size_value(variables_[0], 0);
    working_.name = definition_name_.Left(30);
    DefineCurrentDCode(working_);
}
