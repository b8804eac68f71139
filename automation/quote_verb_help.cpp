/*
 * Recognises a request for help and builds its answers by joining two tables: the protocol's verb
 * table, which decides what counts as a command and how it is spelled, and the local k_help table,
 * which supplies arguments, description and example template. Lookups go through table_name first
 * and find_help second, so a verb needs an entry in both tables to get a full answer. Example
 * lines are made on demand by replacing $ tokens with layers, cursor position and units read at
 * that moment, so the same verb can give a different example after the board or the cursor
 * changes. Nothing is cached between calls.
 */
#include "automation/quote_verb_help.h"

#include "automation/quote_data.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "view/view_window_ops.h"

#include <strings.h>

#include <cctype>
#include <string>

// The included header declares this name extern; without that declaration a const pointer at
// namespace scope would be local to this source file and other users would not link.
const char* const k_quote_help_hint =
    "Type help for the list of commands, help <command> for one command with an example.";

namespace {

// Per verb: its arguments, what it does, and an example line's arguments, in which $layer
// stands for a layer with data, $other for a second one, $drill for a drill layer, $free for
// the layer above the highest in use, $x and $y for the cursor and $len for a small length.
struct VERB_HELP {
    // Must equal the name in the verb table apart from case, since the two tables are joined only
    // by this text. A verb that finds no match here is still listed by quote_help_text, but
    // without arguments.
    const char* verb;
    // Empty for a verb without arguments, never null: the help texts look at the first character
    // without a null check.
    const char* arguments;
    const char* what;
    // Holds the arguments alone, because quote_verb_example puts the verb and the first comma in
    // front. Empty gives an example line that is just the verb.
    const char* example;
};

// The order of entries carries no meaning here, since find_help scans from the start; the order of
// the printed list comes from the verb table. A new verb needs an entry here as well as there.
const VERB_HELP k_help[] = {
    {"AlignDrillLayer", "<drill layer>, <reference layer>, <tolerance>",
     "moves the drill layer onto the reference layer's pads; answers Yes when it found the offset",
     "$drill, $layer, $len"},
    {"ClipToPoly",
     "<select outside: True|False>, <margin>, <polygon layer>, <input layer>, "
     "<output layer>",
     "clips the input layer's elements by the polygons of a layer into the output layer",
     "False, 0, $layer, $other, $free"},
    {"ConvertDataToRoutPaths",
     "<layer>, {ClockWise|CounterClockWise}, "
     "{<Several>|None|Left|Right}, <minimum area>, <tool diameter>",
     "replaces the layer's outlines by rout paths and reports what the tool cannot cut",
     "$layer, ClockWise, Left, 0, $len"},
    {"CopyLayer", "<from layer>, <to layer>", "copies every element of a layer onto another",
     "$layer, $free"},
    {"CreateBitmapFile",
     "<frame only: True|False>, {White on Black|Black on White|Screen "
     "colors}, <resolution>, <file>",
     "writes a picture of the visible layers", "False, Black on White, 1000, board.bmp"},
    {"Debug", "<flags 0..15>[, <trace file>]",
     "sets the trace flags; 8 holds each command until Next is pressed", "0"},
    {"DeleteData", "<layers>", "deletes every element of the layers", "$free"},
    {"DeleteHoles", "<diameter>, <layer>, X<x>, Y<y> (one hole per line of a file)",
     "deletes the holes of that diameter at the points given", "$len, $drill, X$x, Y$y"},
    {"DeleteSelected", "", "deletes the selected elements", ""},
    {"DFMCancel", "", "ends the quote window's session", ""},
    {"DisplayStatusMessage", "<in a window: True|False>, <text>",
     "shows the text on the status line or in a message window", "False, Checking the board"},
    {"DrawingWithUnsuportedAperture", "",
     "lists the draws made with apertures a plotter cannot draw with", ""},
    {"ExportGeometryFile", "<file>, <layers>", "writes the layers as a geometry file",
     "board.geo, $layer"},
    {"ExtractNetlist", "<report: True|False>[, <job file>]",
     "extracts the nets of the active layers; with a file saves the electrical layers", "True"},
    {"GetCursorPosition", "[<layer>|All[, <criterion>]]",
     "answers the cursor position, snapped to the nearest element of the layer", "$layer"},
    {"GetDimensions", "<layer>|All, All|Visible, Centerline|Outline, <exact: True|False>",
     "answers the extent of the layers' data", "All, Visible, Outline, False"},
    {"GetDrillInfo", "<layer>|All", "answers the tools and hole counts of the drill layers",
     "$drill"},
    {"GetElementCounts", "<only visible: True|False>, <only selected: True|False>, <layers>",
     "answers the number of elements of each kind per layer", "False, False, All"},
    {"GetExeVersion", "", "answers the program's version", ""},
    {"GetF10LayerNames", "", "answers the names of the layers", ""},
    {"GetHoleSpacing", "<drill layer>", "answers the smallest spacing between holes", "$drill"},
    {"GetLayerColors", "<layers>", "answers the colour index of each layer", "All"},
    {"GetLayerVisibility", "<layers>", "answers whether each layer is shown", "All"},
    {"GetMinimumDrillRegions", "<drill layer>, <layers>",
     "answers the smallest copper ring around the holes", "$drill, $layer"},
    {"GetMinimumEdgeClearance", "<outline layer>, <layers>",
     "answers the smallest distance from copper to the board outline", "$other, $layer"},
    {"GetMinimumSpacing", "<layers>", "answers the smallest spacing between copper", "$layer"},
    {"GetMinimumTraceWidth", "<largest width>, <layers>", "answers the narrowest trace",
     "$len, $layer"},
    {"GetRGBColorPalette", "", "answers the colours of the palette", ""},
    {"GetRoutInfo", "<layer>|All", "answers the rout tools and path lengths", "All"},
    {"GetRoutPathStats", "<layers>", "answers the counts and lengths of the rout paths", "All"},
    {"GetScreen", "", "answers the part of the board the view shows", ""},
    {"GetTextInfo", "<layer>|All", "answers the text blocks and their fonts", "All"},
    {"GetUnits", "", "answers the units of the answers", ""},
    {"HoleSpacing", "<drill layer>, <largest diameter>, <spacing>",
     "lists the holes closer than the spacing", "$drill, 1000, $len"},
    {"InsertElements", "<file>", "adds the elements listed in a file", "elements.txt"},
    {"InsertFrameSizedContour", "<layer>|All, <width>",
     "draws a contour of the frame's size on the layer", "$free, $len"},
    {"IntersectingHoles", "<drill layer>", "lists the holes that overlap", "$drill"},
    {"LoadBinFile", "<job file>[, <first layer>|All[, <last layer>|All[, <name>[, <type>]]]]",
     "loads a job file", "board.bin"},
    {"MakeRoutPCBView", "<target layer>, <rout layer>[, <layers>]",
     "draws the board as the rout paths cut it out", "$free, $layer"},
    {"MapColorIndexToRGB", "<index 1..15>, <red>, <green>, <blue>",
     "sets a colour of the palette (0..255 each)", "1, 255, 0, 0"},
    {"MapLayerColorIndeces", "<file>", "sets the layers' colours from a file", "colours.txt"},
    {"MapLayerToColorIndex", "<index 1..15>, <layers>", "gives the layers a colour of the palette",
     "2, $layer"},
    {"MaximizeTolvane", "", "maximises the quote window", ""},
    {"MinimizeTolvane", "", "minimises the quote window", ""},
    {"MinimizeVresk", "<True|False>", "minimises the main window or restores it", "False"},
    {"MinimumDrillRegions", "<drill layer>, <clearance>, <ring>, <layers>",
     "lists the holes whose copper ring is smaller than the ring", "$drill, 0, $len, $layer"},
    {"MinimumEdgeClearance", "<outline layer>, <clearance>, <layers>",
     "lists the copper closer to the outline than the clearance", "$other, $len, $layer"},
    {"MinimumSpacing", "<error spacing>, <warning spacing>, <layers>",
     "lists the copper closer than the spacings", "$len, $len, $layer"},
    {"MinimumTraceWidth", "<error width>, <warning width>, <layers>",
     "lists the traces narrower than the widths", "$len, $len, $layer"},
    {"MoveCursor", "<absolute: True|False>, <x>, <y>", "moves the cursor", "True, $x, $y"},
    {"MoveLayers", "<dx>, <dy>, <layers>", "moves the layers by the offset", "0, 0, $layer"},
    {"NetCompare", "<reference job file>",
     "loads a reference job and lists the shorts and opens against its nets", "reference.bin"},
    {"NewQuote", "", "starts a new quote: the job is emptied", ""},
    {"OnlyNCTools", "<layer>[, <type letter>]", "answers whether the layer holds drill tools only",
     "$drill"},
    {"OutlineIsUnbrokenPath", "<outline layer>",
     "answers whether the outline is closed, and what lies outside it", "$other"},
    {"PathsToHoles", "<tolerance>, <largest diameter>, {Plated|Non-plated|Tooling|Via}, <layer>",
     "turns small round rout paths into holes", "$len, 1000, Plated, $drill"},
    {"PathsToTraces", "<layers>", "turns rout paths into traces", "$layer"},
    {"RemoveNetInformation", "", "forgets the extracted nets", ""},
    {"RemoveRedundantElements", "<layers>", "deletes elements covered by others", "$layer"},
    {"ReportCursorPositionOnClick", "<True|False>", "reports each click in the view to the console",
     "True"},
    {"RestoreTolvane", "", "restores the quote window's size", ""},
    {"SaveBinFile", "<file>, {All|Visible|Selected}, <one layer: True|False>, <layers>",
     "saves the job or some of its layers", "copy.bin, All, False, All"},
    {"SelectElementsDelimitedBy",
     "<delimiter layer>|All, <inside: True|False>, <element kind>, "
     "<scratch also: True|False>, <layers>",
     "selects the elements inside (or outside) the delimiter layer's outlines",
     "$other, True, Pads, False, $layer"},
    {"SetActiveLayer", "<layer>", "makes the layer current", "$layer"},
    {"SetFrame", "<x1>, <y1>, <x2>, <y2>", "sets the reference frame", "0, 0, $x, $y"},
    {"SetFrameFromData", "<margin>", "sets the frame around the data with a margin", "$len"},
    {"SetLayer", "<layer>, <board layer>|All[, <name>[, <type>]]",
     "sets a layer's board number, name and type", "$layer, 1"},
    {"SetLayerNegative", "<True|False>, <layers>", "makes the layers negative or positive",
     "False, $layer"},
    {"SetLayerScratch", "<True|False>, <layers>", "sets or clears the layers' scratch mode",
     "False, $layer"},
    {"SetLayerType", "<type>, <layers>", "sets the layers' type (SIG, CPU, DRI, ...)",
     "SIG, $free"},
    {"SetLayerVisibility", "{Off|On|Only}, <layers>", "shows or hides the layers", "On, All"},
    {"SetRoutCompensation", "{<Several>|None|Left|Right}, <layer>",
     "sets the cutter compensation of the layer's rout paths", "Left, $layer"},
    {"SetToolDiameter", "<tool 1..255>, <diameter>", "sets the diameter of a drill tool",
     "1, $len"},
    {"SetUnits", "{inches|mils|cm|mm|micron}", "sets the units of the arguments and answers",
     "mils"},
    {"SetWindowTitle", "<text>", "sets the quote window's title", "Quote 1"},
    {"ShowErrors", "<True|False>, <file>", "marks the places listed in a file", "True, errors.txt"},
    {"ShowNextError", "<layer>, Position, <x>, <y>, <text>",
     "shows the text and points to the place", "$layer, Position, $x, $y, Look here"},
    {"ShowQlrnScreen", "<True|False>", "shows or hides the learning screen", "False"},
    {"StopAfterXErrors", "<lines 1..2147483647>, <silently: True|False>",
     "limits the lines a check answers", "50, False"},
    {"TileTolvane", "<width in pixels 1..20000>", "puts the quote window beside the main window",
     "400"},
    {"TracesToPolygon", "<layer>", "turns the layer's closed traces into polygons", "$layer"},
    {"TransferHoles", "N|P, <from layer>, <to layer>",
     "moves non-plated (N) or plated (P) holes to another layer", "N, $drill, $free"},
    {"UniqueShapes", "<other shapes: True|False>, <drill tools: True|False>, <tolerance>",
     "answers the distinct pad shapes", "True, False, $len"},
    {"ValidateSwollenPads", "<layer>|All, <swell> (one pad per line of a file)",
     "checks pads swelled by the amount against their neighbours", "$layer, $len"},
    {"ZoomIn", "{False|True|Home|HoweWithFrame|Frame}",
     "zooms out (False), in (True), to the whole board or to the frame", "Home"},
};

// Returns a pointer into the static table, which stays valid for the whole run and is not the
// caller's to free. A null verb gives null, as does an unknown one.
const VERB_HELP* find_help(const char* verb) {
    if (!verb)
        return nullptr;
    for (const VERB_HELP& h : k_help)
        if (strcasecmp(h.verb, verb) == 0)
            return &h;
    return nullptr;
}

// The verb's name as the verb table spells it, or null.
const char* table_name(const char* verb) {
    // The verb goes straight to strcasecmp, so it must not be null; callers that may hold null
    // pass "" instead, which equals no entry. A scan is used because find_quote_verb gives back
    // only the handler, not the spelling.
    int count = 0;
    const QUOTE_VERB* verbs = quote_verbs(count);
    for (int i = 0; i < count; ++i)
        if (strcasecmp(verbs[i].name, verb) == 0)
            return verbs[i].name;
    return nullptr;
}

// Returns the lowest matching layer in 1..255, or 0 when there is none, so callers must replace 0
// before showing it. A skip of 0 excludes nothing. With data on layers 2 and 5, skip 0 gives 2 and
// skip 2 gives 5.
int first_layer_with_data(bool drill, int skip) {
    for (int l = 1; l <= 255; ++l)
        if (l != skip && is_layer_active_with_data(l) && (!drill || is_drill_layer(l)))
            return l;
    return 0;
}

CString in_units(int32_t db) {
    const int unit = current_user_unit();
    const double per = db_units_per(unit);
    return format_real_trimmed(per > 0 ? db / per : double(db), display_decimals(unit));
}

// A small length in the current units: 5 mil.
CString small_length() {
    // Indexed by the unit number, in the order inches, mils, cm, mm, micron, so the order must
    // follow the numbering of current_user_unit. The entries are one and the same length: 0.005
    // inch = 5 mil = 0.0127 cm = 0.127 mm = 127 micron. A unit number outside 0..4 gets "5".
    static const char* const k_by_unit[] = {"0.005", "5", "0.0127", "0.127", "127"};
    const int unit = current_user_unit();
    return unit >= 0 && unit < 5 ? k_by_unit[unit] : "5";
}

// The search resumes behind the inserted value, so a value that itself contains the token is not
// replaced again and the loop ends. The token must not be empty, as an empty one is found at every
// position.
void replace_all(std::string& text, const std::string& token, const std::string& value) {
    for (size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

} // namespace

// Splits the line into its first word and the rest. For "  help, ZoomIn " the trimmed text is
// "help, ZoomIn", the word "help" and *verb "ZoomIn". The first word must match whole, so "helpme"
// and "?ZoomIn" are not requests. When the answer is false, *verb is left untouched.
bool is_quote_help_request(const CString& line, CString* verb) {
    std::string text = line.str();
    // Trailing blanks and line ends go first, since they would otherwise stay on the verb and make
    // its lookup fail. The cast matters because isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    text = text.substr(start);
    // Without a separator find_first_of gives npos and the whole text becomes the word. A blank
    // line gives an empty word, which is no request.
    std::string word = text.substr(0, text.find_first_of(" ,\t"));
    if (!(strcasecmp(word.c_str(), "help") == 0 || word == "?"))
        return false;
    std::string rest = text.substr(word.size());
    const size_t from = rest.find_first_not_of(" ,\t");
    // The npos case, a bare "help" or one followed only by separators, is handled apart because
    // substr throws when its start lies beyond the end.
    rest = from == std::string::npos ? std::string() : rest.substr(from);
    if (verb)
        *verb = CString(rest.c_str());
    return true;
}

// The verb table is asked first, so a null verb stops there and find_help is not reached. A known
// verb without arguments gives "", which callers must tell apart from null. The text is static and
// is not to be freed.
const char* quote_verb_arguments(const char* verb) {
    const VERB_HELP* h = table_name(verb ? verb : "") ? find_help(verb) : nullptr;
    return h ? h->arguments : nullptr;
}

// Fills the verb's template from the current state of the board. With mils as units, drill layer 3
// and a cursor shown as 100 and 200, "$len, $drill, X$x, Y$y" for DeleteHoles becomes
// "DeleteHoles, 5, 3, X100, Y200".
CString quote_verb_example(const char* verb) {
    const VERB_HELP* h = table_name(verb ? verb : "") ? find_help(verb) : nullptr;
    if (!h)
        return CString();
    // Prefers the current layer if it holds data, then the lowest layer with data, then layer 1,
    // so the example has a valid layer number even on an empty board. The current_layer service
    // may be unset, which counts as no current layer.
    const int layer = [] {
        const int current = g_db_services.current_layer ? g_db_services.current_layer() : 0;
        if (current >= 1 && current <= 255 && is_layer_active_with_data(current))
            return current;
        const int first = first_layer_with_data(false, 0);
        return first ? first : 1;
    }();
    // Falls back to the same layer when no second one holds data. With data on 2 and 5 and layer 5
    // current, $layer is 5 and $other is 2.
    const int other = [layer] {
        const int second = first_layer_with_data(false, layer);
        return second ? second : layer;
    }();
    // Nothing is skipped here, so $drill may be the same layer as $layer or $other. Without a
    // drill layer that holds data it repeats $layer.
    const int drill = [layer] {
        const int found = first_layer_with_data(true, 0);
        return found ? found : layer;
    }();
    // The cap keeps the number within the layer range: with 7 as the highest layer in use this is
    // 8, with 255 in use it stays 255.
    const int free_layer = std::min(highest_layer_in_use() + 1, 255);
    const lPOINT cursor = view_cursor();
    std::string text = h->example;
    // No token is the beginning of another, so the order of these replacements does not matter. A
    // new token such as $xmax would have to be replaced before $x, which would otherwise consume
    // its first two characters.
    replace_all(text, "$layer", std::to_string(layer));
    replace_all(text, "$other", std::to_string(other));
    replace_all(text, "$drill", std::to_string(drill));
    replace_all(text, "$free", std::to_string(free_layer));
    replace_all(text, "$x", in_units(cursor.x).str());
    replace_all(text, "$y", in_units(cursor.y).str());
    replace_all(text, "$len", small_length().str());
    // Not null at this point, because h was found only after table_name had matched the same verb.
    // Taking the name from the table gives "ZoomIn" even when the user typed "zoomin".
    std::string line = table_name(verb);
    // Keeps a dangling comma off verbs without example arguments, so NewQuote gives just
    // "NewQuote".
    if (!text.empty())
        line += ", " + text;
    return CString(line.c_str());
}

// Walks the verb table rather than k_help, so the list has the order of that table and shows each
// verb the console can run, including one without a help entry.
CString quote_help_text() {
    int count = 0;
    const QUOTE_VERB* verbs = quote_verbs(count);
    std::string out = "Commands (arguments separated by commas; help <command> for one with an "
                      "example):\n";
    for (int i = 0; i < count; ++i) {
        const VERB_HELP* h = find_help(verbs[i].name);
        out += "  ";
        out += verbs[i].name;
        if (h && *h->arguments) {
            out += ", ";
            out += h->arguments;
        }
        out += "\n";
    }
    return CString(out.c_str());
}

// Looks up the table's spelling first and uses it for the later steps. The message about an
// unknown command therefore also answers null, an empty word and a verb that has no help entry.
CString quote_verb_help_text(const char* verb) {
    const char* name = table_name(verb ? verb : "");
    const VERB_HELP* h = name ? find_help(name) : nullptr;
    if (!h)
        return format_string("There is no command \"%s\". Type help for the list of commands.",
                             verb ? verb : "");
    std::string out = name;
    if (*h->arguments) {
        out += ", ";
        out += h->arguments;
    }
    out += "\n  ";
    out += h->what;
    out += "\n  Example: ";
    // Repeats the lookups with the table's spelling; both have just succeeded, so the example is
    // not empty here. The text ends without a line break, unlike that of quote_help_text.
    out += quote_verb_example(name).str();
    return CString(out.c_str());
}
