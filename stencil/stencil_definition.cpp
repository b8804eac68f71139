// The stencil definition text: writer and reader of STENCIL_MODEL.
#include "stencil/stencil_custom_shape.h"
#include "stencil/stencil_model.h"

#include "database/DCODE_TABLE.h"
#include "database/db_lengths.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "foundation/values_with_units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The same format writes the header (header_lines) and reads it back (sscanf in from_text), so
// changing it makes texts with the present header unreadable. The writers put version 1, 2 or 3 in
// it.
const char* const k_header = "Korvath Stencil Definition V%d";
const char* const k_kind_keywords[] = {"Windows",    "Homebase",   "InvertedHomebase",
                                       "HomebaseV",  "CustomPair", "Component"};
// Entry i belongs to entry i of the keywords above: stencil_kind_keyword and from_text walk both
// arrays with one index, so a new kind goes to the same place in both.
const int k_kind_codes[] = {STENCIL_WINDOWS,    STENCIL_HOMEBASE,    STENCIL_INVERTED_HOMEBASE,
                            STENCIL_HOMEBASE_V, STENCIL_CUSTOM_PAIR, STENCIL_COMPONENT};
// The position of a word is its diagonal_mode, so reordering the words would change what stored
// modes are written as.
const char* const k_diagonal_words[] = {"CrossHatch", "Ascending", "Descending"};

CString block(const ITEM_LIST& items, const char* name) {
    CString out;
    items.to_block(out, name);
    return out;
}

// A value text in normal form (as VALUE_OR_PERCENT writes it).
CString normal_value(const CString& text) {
    return VALUE_OR_PERCENT(text.GetString()).to_text();
}

// A value text read from a definition: checked as the pages check it and kept in normal form;
// a bad one is a syntax error naming it.
CString checked_value(const CString& text) {
    // The check works on a local copy, and that copy, not the text passed in, is what the caller
    // stores.
    CString value = text;
    if (!is_valid_stencil_value(value))
        stencil_syntax_error(value);
    return value;
}

// The block of a line; an empty line or an empty body is the syntax error "expect <name>".
ITEM_LIST read_block(const char* name, const CString& line) {
    if (line.IsEmpty())
        stencil_syntax_error(CString("expect ") + name);
    ITEM_LIST items(name, line);
    if (items.text.IsEmpty())
        stencil_syntax_error(CString("expect ") + name);
    return items;
}

// The value after the first '=' of a line, as an integer.
int count_value(const CString& line) {
    // The key before '=' is not looked at. "NumLandings=2" gives 2; a line without '=' gives 0,
    // which read_pair_landings refuses and read_component takes as no landings.
    const int eq = line.Find('=');
    return eq < 0 ? 0 : std::atoi(line.GetString() + eq + 1);
}

CString text_of(const std::vector<CString>& lines) {
    CString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The newline goes between lines only, so the text does not end with one.
        if (i)
            out += "\n";
        out += lines[i];
    }
    return out;
}

std::vector<CString> header_lines(int version, int kind) {
    CString header;
    header.Format(k_header, version);
    return {header, stencil_kind_keyword(kind)};
}

// The D code of a CustomPair must exist, be a drawable shape and have a non-zero smaller extent.
bool aperture_is_usable(int number) {
    const DIX_DESC* d = find_dcode(number);
    if (!d)
        return false;
    const APERTURE& a = d->aperture;
    if (a.shape == k_shape_blanked || a.shape == k_shape_fill || a.shape == k_shape_undefined)
        return false;
    const lPOINT size = a.get_size(false);
    return std::min(size.x, size.y) != 0;
}

} // namespace

// A kind outside the table, such as STENCIL_NONE, gives an empty string and not null, so the
// result can go straight into a CString.
const char* stencil_kind_keyword(int kind) {
    for (size_t i = 0; i < std::size(k_kind_codes); ++i)
        if (k_kind_codes[i] == kind)
            return k_kind_keywords[i];
    return "";
}

// Must not return: the readers carry on after the call as if the text were good. The message is
// passed through "%s", so that a percent sign in a quoted value is not taken as a format.
void stencil_syntax_error(const char* what) {
    throw_error("Stencil definition syntax error:\n%s", what ? what : "");
}

CString format_length_with_unit(int db) {
    return format_db_length(db) + " " + current_unit_name();
}

CString landing_shape_text(const APERTURE& aperture) {
    CString text(shape_letter(aperture.shape));
    switch (aperture.shape) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_diamond:
    case k_shape_octagon:
    case k_shape_rounded_rect:
    case k_shape_bullet: {
        int32_t x = aperture.x, y = aperture.y;
        // A quarter-turned rectangle or obround is written with its turned sizes, so that the
        // landing keeps its outline.
        const double turn = std::fmod(std::fabs(aperture.rotation), 180.0);
        // The sign and half turns drop out first: -90, 90 and 270 degrees all leave 90 and swap
        // the sizes, while 0 and 180 do not. A rectangle of 10 by 20 turned by 90 is written as
        // 20, 10. The rotation itself is not written, and the tolerance absorbs floating-point
        // error.
        if ((aperture.shape == k_shape_rectangle || aperture.shape == k_shape_obround) &&
            std::fabs(turn - 90.0) < 1e-9)
            std::swap(x, y);
        text += ", " + format_length_with_unit(x) + ", " + format_length_with_unit(y);
        // For a rounded rectangle the data member carries a length instead of a pointer, hence the
        // casts. It becomes the fourth item, which landing_shape_from_text stores back the same
        // way.
        if (aperture.shape == k_shape_rounded_rect)
            text += ", " + format_length_with_unit(int32_t(intptr_t(aperture.data)));
        break;
    }
    default:
        break;
    }
    return text;
}

// Reads what landing_shape_text writes. An empty text or a letter outside the cases below gives
// the default-constructed aperture; landing_from_block then tests for k_shape_undefined.
APERTURE landing_shape_from_text(const char* text) {
    APERTURE a;
    CString all(text);
    all.Trim();
    std::vector<CString> items;
    int pos = 0;
    // Tokenize makes pos negative when no item is left, which ends the loop.
    for (CString item = all.Tokenize(",", pos); pos >= 0; item = all.Tokenize(",", pos))
        items.push_back(item.Trim());
    if (items.empty() || items[0].IsEmpty())
        return a;
    // Only the first character of the first item selects the shape.
    const int shape = shape_from_letter(items[0][0]);
    switch (shape) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_diamond:
    case k_shape_octagon:
    case k_shape_rounded_rect:
    case k_shape_bullet: {
        // A missing size counts as 0 here; the sizes are not checked in this function.
        const int32_t x = items.size() > 1 ? parse_length(items[1]) : 0;
        const int32_t y = items.size() > 2 ? parse_length(items[2]) : 0;
        a.reset(shape == k_shape_square ? k_shape_rectangle : shape);
        a.x = x;
        a.y = y;
        // With the test after this chain, make_rectangle runs for every square letter and for a
        // rectangle with equal sides: 10 x 10 under either letter and 10 x 20 under the square
        // letter, but not a 10 x 20 rectangle. It has to come after x and y are set.
        if (shape == k_shape_rectangle || shape == k_shape_square) {
            if (x == y)
                a.make_rectangle();
        } else if (shape == k_shape_rounded_rect && items.size() > 3) {
            a.data = uintptr_t(intptr_t(parse_length(items[3])));
        }
        if (shape == k_shape_square && x != y)
            a.make_rectangle();
        break;
    }
    default:
        break;
    }
    return a;
}

// With as_rectangle the landing is reduced to the size of its placed box, so a pair text holds
// plain rectangles whatever the pads were. Component landings pass false and keep their own shape
// and sizes. The centre is written unchanged in both cases.
CString landing_to_block(const LANDING& landing, bool as_rectangle) {
    ITEM_LIST items;
    items.add_quoted_point("Center", landing.centre.x, landing.centre.y);
    if (as_rectangle) {
        const lRECT box = landing.placed_box();
        APERTURE r;
        r.reset(k_shape_rectangle);
        r.x = int32_t(box.width());
        r.y = int32_t(box.height());
        items.add_quoted_pair("Shape", landing_shape_text(r));
    } else {
        items.add_quoted_pair("Shape", landing_shape_text(landing.aperture));
    }
    return block(items, "Landing");
}

LANDING landing_from_block(const CString& line) {
    ITEM_LIST items("Landing", line);
    LANDING landing;
    landing.centre = items.quoted_point("Center");
    landing.aperture = landing_shape_from_text(items.quoted_value("Shape"));
    if (landing.aperture.shape == k_shape_undefined)
        throw_error("Invalid landing shape");
    // The outline is derived from the aperture, so it is built last, once the shape is known to be
    // defined.
    landing.build_outline();
    return landing;
}

// The count is fixed while the loop writes every landing, so the pattern must hold exactly two;
// otherwise the reader would take a landing for the next block or the reverse.
void write_pair_landings(const LANDING_PATTERN& pattern, std::vector<CString>& lines) {
    lines.push_back("NumLandings=2");
    for (const LANDING& landing : pattern.landings)
        lines.push_back(landing_to_block(landing, true));
}

void read_pair_landings(LANDING_PATTERN& pattern, STENCIL_LINES& lines) {
    const int n = count_value(lines.next());
    // Tested before the pattern is cleared, so a wrong count leaves the previous landings in
    // place.
    if (n != 2)
        throw_error("Expecting 2 landing, got %d", n);
    pattern.clear();
    for (int i = 0; i < 2; ++i)
        pattern.landings.push_back(landing_from_block(lines.next()));
    // Normalising works on the whole pattern, so it waits until both landings are in.
    pattern.normalise(0);
}

// Options blocks.

CString STENCIL_OPTIONS::reduce_expand_block() const {
    ITEM_LIST items;
    std::vector<CString> values;
    // The sides are identified only by their position in the array; the reader assigns them back
    // in the same order.
    for (const CString& v : reduce_expand)
        values.push_back(normal_value(v));
    items.add_quoted_array("Values", values);
    return block(items, "ReduceExpand");
}

void STENCIL_OPTIONS::read_reduce_expand_block(const CString& line) {
    const ITEM_LIST items = read_block("ReduceExpand", line);
    std::vector<CString> values;
    items.quoted_array("Values", values);
    // Exactly four values are required before any side is assigned, so a short list cannot leave a
    // mix of old and new sides.
    if (values.size() != 4)
        stencil_syntax_error("ReduceExpand expecting 4 values");
    for (int side = 0; side < 4; ++side)
        reduce_expand[side] = checked_value(values[size_t(side)]);
}

CString STENCIL_OPTIONS::rounded_corners_block() const {
    ITEM_LIST items;
    items.add_quoted_length("Radius", radius);
    return block(items, "RoundedCorners");
}

void STENCIL_OPTIONS::read_rounded_corners_block(const CString& line) {
    const ITEM_LIST items = read_block("RoundedCorners", line);
    radius = items.quoted_length("Radius");
}

CString STENCIL_OPTIONS::windows_geometry_block() const {
    ITEM_LIST items;
    items.add_quoted_int("NumberOfSegmentsX", segments_x);
    items.add_quoted_int("NumberOfSegmentsY", segments_y);
    items.add_quoted_length("Gap", gap);
    // When diagonal is off, "No" replaces the mode, which is then not recorded. Mode 2 gives
    // "Descending"; a mode of 3 or more falls back to "CrossHatch" instead of indexing past the
    // words.
    items.add_quoted_pair("Diagonal",
                          diagonal ? k_diagonal_words[diagonal_mode < 3 ? diagonal_mode : 0] : "No");
    return block(items, "WindowsGeometry");
}

void STENCIL_OPTIONS::read_windows_geometry_block(const CString& line) {
    // The block's name is not compared.
    const int eq = line.Find('=');
    // The name is taken from the line itself and handed to ITEM_LIST, so a block under another
    // name is read as well.
    CString name = eq < 0 ? CString() : line.Left(eq);
    name.Trim();
    const ITEM_LIST items(name, line);
    segments_x = std::atoi(items.quoted_value("NumberOfSegmentsX"));
    segments_y = std::atoi(items.quoted_value("NumberOfSegmentsY"));
    gap = items.quoted_length("Gap");
    const CString mode = items.quoted_value("Diagonal");
    // Only the flag is cleared; diagonal_mode keeps the value it had before the read.
    if (mode == "No") {
        diagonal = false;
        return;
    }
    // The index of the matching word becomes the mode, the reverse of windows_geometry_block. A
    // word that matches none ends in the syntax error below.
    for (uint8_t m = 0; m < 3; ++m)
        if (mode == k_diagonal_words[m]) {
            diagonal = true;
            diagonal_mode = m;
            return;
        }
    stencil_syntax_error("incorrect diagonal mode");
}

// Each kind's text ends with these two lines. They are read by position, so read_trailer must take
// them in this same order.
void STENCIL_OPTIONS::write_trailer(std::vector<CString>& lines) const {
    lines.push_back(reduce_expand_block());
    lines.push_back(rounded_corners_block());
}

void STENCIL_OPTIONS::read_trailer(STENCIL_LINES& lines) {
    read_reduce_expand_block(lines.next());
    read_rounded_corners_block(lines.next());
}

// Geometry blocks.

CString STENCIL_MODEL::homebase_geometry_block() const {
    ITEM_LIST items;
    items.add_quoted_pair("Nose", normal_value(homebase_nose));
    items.add_quoted_pair("Shoulder", normal_value(homebase_shoulder));
    // The facing flag lives in the options and not in the model, and the inverted homebase uses
    // the same one. The HomebaseV block does not write it.
    items.add_quoted_bool("FacingOut", options.facing_out);
    items.add_quoted_bool("Split", split);
    items.add_quoted_bool("Rounded", rounded);
    return block(items, "HomebaseGeometry");
}

CString STENCIL_MODEL::inverted_geometry_block() const {
    ITEM_LIST items;
    // Written under the same key as the homebase nose but kept in a field of its own, so reading
    // one kind does not overwrite the nose of the other.
    items.add_quoted_pair("Nose", normal_value(inverted_nose));
    items.add_quoted_pair("Depth", normal_value(depth));
    items.add_quoted_pair("Feet", normal_value(feet));
    items.add_quoted_bool("FacingOut", options.facing_out);
    items.add_quoted_bool("Split", split);
    items.add_quoted_bool("Rounded", rounded);
    items.add_quoted_bool("Simple", simple);
    return block(items, "InvertedHomebaseGeometry");
}

CString STENCIL_MODEL::homebase_v_geometry_block() const {
    ITEM_LIST items;
    // Depth and feet are the same fields the inverted homebase uses, so reading either kind
    // replaces them for both.
    items.add_quoted_pair("Depth", normal_value(depth));
    items.add_quoted_pair("Feet", normal_value(feet));
    return block(items, "HomebaseVGeometry");
}

void STENCIL_MODEL::read_homebase_geometry_block(const CString& line) {
    const ITEM_LIST items("HomebaseGeometry", line);
    // Every size goes through checked_value, so a bad one throws here and the flags below keep
    // their old values.
    homebase_nose = checked_value(items.quoted_value("Nose"));
    homebase_shoulder = checked_value(items.quoted_value("Shoulder"));
    options.facing_out = items.quoted_bool("FacingOut");
    split = items.quoted_bool("Split");
    rounded = items.quoted_bool("Rounded");
}

void STENCIL_MODEL::read_inverted_geometry_block(const CString& line) {
    const ITEM_LIST items("InvertedHomebaseGeometry", line);
    inverted_nose = checked_value(items.quoted_value("Nose"));
    depth = checked_value(items.quoted_value("Depth"));
    feet = checked_value(items.quoted_value("Feet"));
    options.facing_out = items.quoted_bool("FacingOut");
    split = items.quoted_bool("Split");
    rounded = items.quoted_bool("Rounded");
    simple = items.quoted_bool("Simple");
}

void STENCIL_MODEL::read_homebase_v_geometry_block(const CString& line) {
    const ITEM_LIST items("HomebaseVGeometry", line);
    depth = checked_value(items.quoted_value("Depth"));
    feet = checked_value(items.quoted_value("Feet"));
}

// Writers by kind.

CString STENCIL_MODEL::windows_to_text() const {
    // An empty model shape raises the version to 2. The Shape item is written even then, because
    // read_windows insists on finding it.
    std::vector<CString> lines = header_lines(model_shape.IsEmpty() ? 2 : 1, STENCIL_WINDOWS);
    ITEM_LIST shape;
    shape.add_quoted_pair("Shape", model_shape);
    lines.push_back(block(shape, "Model"));
    lines.push_back(options.windows_geometry_block());
    options.write_trailer(lines);
    return text_of(lines);
}

namespace {

// A pair model's text: header, kind, pair landings, the kind's own line, the options trailer.
CString pair_text(const STENCIL_MODEL& model, int version, int kind, const CString& own_line) {
    // The order of lines is the format: the pair readers take header, kind, count, two landings,
    // own line and trailer strictly in sequence. A homebase text is therefore eight lines. A line
    // added here needs its counterpart in every pair reader.
    std::vector<CString> lines = header_lines(version, kind);
    write_pair_landings(model.pattern, lines);
    lines.push_back(own_line);
    model.options.write_trailer(lines);
    return text_of(lines);
}

} // namespace

CString STENCIL_MODEL::homebase_to_text() const {
    return pair_text(*this, 1, STENCIL_HOMEBASE, homebase_geometry_block());
}

CString STENCIL_MODEL::inverted_homebase_to_text() const {
    return pair_text(*this, 1, STENCIL_INVERTED_HOMEBASE, inverted_geometry_block());
}

CString STENCIL_MODEL::homebase_v_to_text() const {
    return pair_text(*this, 1, STENCIL_HOMEBASE_V, homebase_v_geometry_block());
}

CString STENCIL_MODEL::custom_pair_to_text() const {
    // The shape is written out as polygons even when dcode is set, so the text does not depend on
    // a D code table. Reading it back gives dcode 0.
    return pair_text(*this, 3, STENCIL_CUSTOM_PAIR,
                     "Custom=" + custom_shape_text(pattern.aperture_chain));
}

CString STENCIL_MODEL::component_to_text() const {
    std::vector<CString> lines = header_lines(1, STENCIL_COMPONENT);
    CString count;
    // The count comes from the pattern, so it agrees with the number of Landing lines that follow;
    // read_component relies on that to find the trailer.
    count.Format("NumLandings=%d", pattern.count());
    lines.push_back(count);
    for (const LANDING& landing : pattern.landings)
        lines.push_back(landing_to_block(landing, false));
    options.write_trailer(lines);
    return text_of(lines);
}

CString STENCIL_MODEL::to_text() const {
    switch (kind) {
    case STENCIL_WINDOWS:
        return windows_to_text();
    case STENCIL_HOMEBASE:
        return homebase_to_text();
    case STENCIL_INVERTED_HOMEBASE:
        return inverted_homebase_to_text();
    case STENCIL_HOMEBASE_V:
        return homebase_v_to_text();
    case STENCIL_CUSTOM_PAIR:
        return custom_pair_to_text();
    case STENCIL_COMPONENT:
        return component_to_text();
    default:
        // A model without a kind has no text: the result is empty and nothing is thrown.
        return CString();
    }
}

// Readers by kind (each from the line after the kind line).

void STENCIL_MODEL::read_windows(STENCIL_LINES& lines) {
    const ITEM_LIST shape = read_block("Model", lines.next());
    if (!shape.find_quoted_value("Shape", model_shape))
        stencil_syntax_error("can't find Shape");
    options.read_windows_geometry_block(lines.next());
    options.read_trailer(lines);
}

void STENCIL_MODEL::read_homebase(STENCIL_LINES& lines) {
    read_pair_landings(pattern, lines);
    read_homebase_geometry_block(lines.next());
    options.read_trailer(lines);
}

void STENCIL_MODEL::read_inverted_homebase(STENCIL_LINES& lines) {
    read_pair_landings(pattern, lines);
    read_inverted_geometry_block(lines.next());
    options.read_trailer(lines);
}

void STENCIL_MODEL::read_homebase_v(STENCIL_LINES& lines) {
    read_pair_landings(pattern, lines);
    read_homebase_v_geometry_block(lines.next());
    options.read_trailer(lines);
}

void STENCIL_MODEL::read_custom_pair(STENCIL_LINES& lines) {
    read_pair_landings(pattern, lines);
    const CString line = lines.next();
    const int eq = line.Find('=');
    const CString value = eq < 0 ? CString() : line.Mid(eq + 1);
    if (line.GetLength() > 1 && line.Find("DCode", 1) >= 0) {
        dcode = std::atoi(value);
        // The number refers to the D code table at the time of reading, where it may be missing or
        // have another shape, so it is checked before the model is used.
        if (!aperture_is_usable(dcode))
            throw_error("D%d is not valid to use for stencil %s", dcode, "pair");
    } else {
        // Zero tells that the shape comes from the polygons of aperture_chain and not from a D
        // code.
        dcode = 0;
        CString shape = value;
        // custom_shape_from_text expects "{" as the very first character, so a blank after '='
        // would otherwise throw "Missing {".
        shape.Trim();
        pattern.aperture_chain = custom_shape_from_text(shape);
    }
    options.read_trailer(lines);
}

void STENCIL_MODEL::read_component(STENCIL_LINES& lines) {
    const int n = count_value(lines.next());
    pattern.clear();
    for (int i = 0; i < n; ++i)
        pattern.landings.push_back(landing_from_block(lines.next()));
    // Done once after the loop, when all landings are present; a count of 0 leaves the pattern
    // empty.
    pattern.normalise(0);
    options.read_trailer(lines);
}

void STENCIL_MODEL::from_text(const char* text) {
    STENCIL_LINES lines(text);
    int version = 0;
    // sscanf answers 1 only when the fixed words match and a number follows: "Korvath Stencil
    // Definition V2" sets version to 2.
    if (std::sscanf(lines.next().GetString(), k_header, &version) != 1)
        throw_error("Not stencil model file");
    // The version serves only for this upper limit. The reader is chosen by the kind line, so a
    // writer using a higher number needs this limit raised.
    if (version > 3)
        throw_error("Unsupported model file version: %d", version);
    const CString keyword = lines.next();
    int found = STENCIL_NONE;
    // Whole keywords are compared, so "Homebase" and "HomebaseV" are told apart whatever their
    // order in the table.
    for (size_t i = 0; i < std::size(k_kind_codes) && found == STENCIL_NONE; ++i)
        if (keyword == k_kind_keywords[i])
            found = k_kind_codes[i];
    switch (found) {
    case STENCIL_WINDOWS:
        read_windows(lines);
        break;
    case STENCIL_HOMEBASE:
        read_homebase(lines);
        break;
    case STENCIL_INVERTED_HOMEBASE:
        read_inverted_homebase(lines);
        break;
    case STENCIL_HOMEBASE_V:
        read_homebase_v(lines);
        break;
    case STENCIL_CUSTOM_PAIR:
        read_custom_pair(lines);
        break;
    case STENCIL_COMPONENT:
        read_component(lines);
        break;
    default:
        throw_error("Unknown stencil type");
    }
    // Set only after the reader has succeeded. When it throws, kind and mode stay as they were,
    // although fields read before the error already hold new values.
    kind = found;
    pattern.mode = found == STENCIL_COMPONENT ? 1 : 0;
}
