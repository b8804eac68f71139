// The texts of the numbered errors and warnings. Each is a printf format filled by the caller's
// arguments; empty entries are codes that are never shown or reserved.

#include "foundation/messages.h"

#include <iterator>

namespace {

const char* const k_error_texts[199] = {
    /* 0 */ "",
    /* 1 */ "Invalid G code:\n%.40s",
    /* 2 */ "Invalid D code:\n%.40s",
    /* 3 */ "Bad block:\n%.40s",
    /* 4 */
    "\nFile '%s'\nCoordinate exceeds largest allowed value (%s).\n\n%.50s\n\nCoordinate maps to %s "
    "using\ncurrent origin and Data Format:\n%s\n",
    /* 5 */ "File I/O error",
    /* 6 */ "Insufficient memory",
    /* 7 */ "More than 10000 D Codes needed",
    /* 8 */ "Bad parameter(s)",
    /* 9 */ "Bad layer",
    /* 10 */ "Layer number higher than 255",
    /* 11 */ "Can't fill with D Code %d",
    /* 12 */ "Improper font file",
    /* 13 */ "",
    /* 14 */ "Can't find",
    /* 15 */ "System error.\n%s",
    /* 16 */ "Bad arc: %.40s",
    /* 17 */ "Nothing marked. Use 'M' to mark starting position",
    /* 18 */ "Invalid D Code number: %d",
    /* 19 */ "Null operation",
    /* 20 */ "Guide element must be a primitive",
    /* 21 */ "Nothing selected by frame",
    /* 22 */ "%s: undefined MACRO",
    /* 23 */ "%s: aperture description too long",
    /* 24 */ "%s: error in shape",
    /* 25 */ "Can't %s file '%s'",
    /* 26 */ "Unknown option",
    /* 27 */ "Null arc in quadrant mode: %.40s",
    /* 28 */ "Cannot determine file type of '%s'",
    /* 29 */ "Invalid range",
    /* 30 */ "Bad %s block #%d: %.40s",
    /* 31 */ "Cannot pick any elements\nYou may need to set the selection criteria differently",
    /* 32 */ "No data",
    /* 33 */ "Syntax error in file '%s'",
    /* 34 */ "Zero length draw detected: %.40s",
    /* 35 */ "Too many files",
    /* 36 */ "Element has no outline",
    /* 37 */ "\nLine %d: %.40s\n%s",
    /* 38 */ "Element not visible",
    /* 39 */ "Invalid shape:\n%s\n(D%d)",
    /* 40 */ "Unimplemented: %s",
    /* 41 */ "There aren't enough unused D Codes in the range %s\n.%d unused D Codes are needed",
    /* 42 */ "%s",
    /* 43 */ "Insufficient memory",
    /* 44 */ "",
    /* 45 */ "Syntax error:\n%.120s",
    /* 46 */ "Insufficient memory",
    /* 47 */ "D Code %d is already used.\nIt cannot be used as a destination for transcode",
    /* 48 */ "Percentage swell must be positive",
    /* 49 */ "No polygons found%s",
    /* 50 */ "The shape of D%d is undefined",
    /* 51 */ "This operation works only for arcs and polygons",
    /* 52 */ "No pads selected in layer %d",
    /* 53 */ "Layer must be visible to insert",
    /* 54 */ "There are not enough empty layers available",
    /* 55 */ "Too many tool codes",
    /* 56 */ "Same name but different output language for layer %d",
    /* 57 */ "Net info in %s does not match loaded data",
    /* 58 */ "Bad file name: '%s'",
    /* 59 */ "Select a trace first",
    /* 60 */ "Coordinate exceeds largest allowed value (%s)",
    /* 61 */ "\"%s\" is not a Korvath job file",
    /* 62 */ "Record #%d. %s:\n%s",
    /* 63 */ "Cannot transcode D%d\nDestination range D%d->D%d is full",
    /* 64 */ "Unsupported command: %.40s",
    /* 65 */ "Grid must be turned on",
    /* 66 */ "Both selected and unselected elements must be visible",
    /* 67 */ "No net data",
    /* 68 */ "Transcoding range T%d-T%d is invalid.\nLargest legal tool code is %d",
    /* 69 */ "Invalid shape: %s...",
    /* 70 */ "D%d: invalid parameters for thermal",
    /* 71 */ "D%d: invalid shape",
    /* 72 */ "Signed I or J found in quadrant mode:\n%.40s\nThey will be interpreted as signed",
    /* 73 */ "Destination layer (%d) is same as source",
    /* 74 */ "Invalid SR command:\n%s",
    /* 75 */ "Can't scale D%d",
    /* 76 */ "Can't pick a %strace",
    /* 77 */ "%s: error in shape\n%.30s",
    /* 78 */ "Coordinate is too large: %.40s",
    /* 79 */ "Following D Code(s) cannot be processed.\n%s\nOperation aborted.",
    /* 80 */ "Traces drawn with rectangular aperture",
    /* 81 */ "Arcs found (not supported for this operation)",
    /* 82 */ "D%d is used in window",
    /* 83 */ "Inspect first (Properties: Shift+A)",
    /* 84 */ "Maximum nesting exceeded at line %d",
    /* 85 */ "Positive and negative layers cannot be merged in one file",
    /* 86 */ "Move by 0",
    /* 87 */ "You need to select at least %s from list of %ss",
    /* 88 */
    "Job file version V%d is not supported.\nHighest version supported by this product is V%d",
    /* 89 */ "Can't find any pads",
    /* 90 */ "Insufficient memory for recording macro.\nRecording aborted",
    /* 91 */ "\nLine %d: %.40s...\nBlock too long",
    /* 92 */ "Layer %d has no name.\nPlease enter the name in Setup/Layers",
    /* 93 */ "No layers selected",
    /* 94 */ "Cannot %s shape %s",
    /* 95 */ "'%s' is an invalid or currupted job file",
    /* 96 */ "This path is open.\nLead-in/out is for closed paths only",
    /* 97 */ "%s: Unknown file type",
    /* 98 */ "Invalid layer number: %d",
    /* 99 */ "Annular ring check selected and no DRI layer",
    /* 100 */ "Job file is truncated",
    /* 101 */ "Insufficient memory.\nTrying to allocate %s",
    /* 102 */ "There are no active entries in the library",
    /* 103 */ "There are no visible elements in current layer (%d)",
    /* 104 */ "There are no visible elements in the other layers",
    /* 105 */ "There are no usable selected elements in reference layer %d",
    /* 106 */ "Cannot transcode from %s to %s.\nRanges overlap.",
    /* 107 */ "Cannot %s D%d",
    /* 108 */ "Cannot %s T%d%s",
    /* 109 */ "Could not find a shape inside frame in layer %d",
    /* 110 */ "Nothing matches",
    /* 111 */ "Layer %d is the first layer in board layer %d and is scratch",
    /* 112 */
    "Layer %d is the first layer in board layer %d and is both\nscratch and negative. If you meant "
    "to make it paint, please\nremove both the scratch and negative settings.",
    /* 113 */ "Frame is too small",
    /* 114 */ "There is no chain starting at cursor",
    /* 115 */ "Invalid resolution (%g).\nMust be between %g and %g",
    /* 116 */ "Incorrectly specified Y shape",
    /* 117 */ "Copper Area Calculation: No CPx layer selected",
    /* 118 */ "No netlist info in %s",
    /* 119 */ "No data in REF (starting at layer %d)",
    /* 120 */ "Frame must have non-zero area",
    /* 121 */ "Can't generate new D Code",
    /* 122 */ "Import of shape info in '%s' failed",
    /* 123 */ "Polygons in custom shapes are currently limited to %d vertices",
    /* 124 */ "Selected elements are not visible",
    /* 125 */ "There are no selected elements",
    /* 126 */ "Cannot convert database (extents too large)",
    /* 127 */ "Negative layers are not supported for DPF export.\nLayer = %d",
    /* 128 */ "MDA header: NEXT link points back to itself",
    /* 129 */ "MDA NEXT link: layers %d and %d have same file name",
    /* 130 */
    "Cannot write report file '%s'\nNote: Name can be set via 'File/Report/Set Name'.\nSet to "
    "blank (empty) if you do not want a report.",
    /* 131 */ "Color bit count of %d is not supported.\nTry saving %s as a monochrome bitmap.",
    /* 132 */ "D%d (%s): missing dimension\n%s",
    /* 133 */ "Report file name is blank",
    /* 134 */ "Layer %d is scratch.\nPlease deselect 'Check gaps within same net'",
    /* 135 */ "There are no routing paths to export",
    /* 136 */ "ActiveX arguments are out of range or invalid:\n\"%s\"",
    /* 137 */
    "The NUT drill layer (%d) and the REF drill layer (%d)\nhave different board layer numbers.",
    /* 138 */ "No D field found in text block: %.40s",
    /* 139 */
    "Could not store %s in registry.\nYou need to have write access to registry location:\n%s\nFor "
    "this run 'As Administrator'.",
    /* 140 */ "%s layer (%d) must follow the CPx layers\n(must have a higher layer number)",
    /* 141 */ "There are no elements in selection matching guide layer %d",
    /* 142 */ "%s",
    /* 143 */ "Unknown M code: %.40s",
    /* 144 */ "There is no data in active layers",
    /* 145 */ "Unknown font: %s",
    /* 146 */ "Custom property %s already exists and is of different type",
    /* 147 */ "%s:\n%.40s",
    /* 148 */ "None of the picked layers is visible",
    /* 149 */ "This operation requires more than %d layers",
    /* 150 */ "A frame is needed for this operations",
    /* 151 */ "%s.\nPoint is at %s",
    /* 152 */ "Invalid coordinate: %s",
    /* 153 */ "",
    /* 154 */
    "T%d cannot be exported in an Excellon routfile.Tool numbers can have at most 2 digits",
    /* 155 */ "Parsing error:\n%.40s",
    /* 156 */ "'%s' is not a Korvath geometry file",
    /* 157 */ "Invalid tool number: T%d\nMust be between 1 and 255",
    /* 158 */ "Invalid layer number: %d\nMust be between 1 and 255",
    /* 159 */ "Could not process line:\n%.80s\n%s",
    /* 160 */
    "MDA does not permit polarity switches in the same file\nPlease do a 'Separate All' command "
    "before exporting.",
    /* 161 */ "Found a shorted net.\nMapping was aborted",
    /* 162 */ "No layers picked in %s",
    /* 163 */ "Cannot understand line:\n%s",
    /* 164 */ "Pad dimensions do not allow creation of aperture",
    /* 165 */ "Open polygon found at %s",
    /* 166 */ "Digit expected:\n%.120s",
    /* 167 */ "Numeric value expected:\n%.120s",
    /* 168 */ "\nLine %d: %.40s\nUnsupported command",
    /* 169 */ "\nLine %d: %.40s\nPatterns are not supported",
    /* 170 */ "\nLine %d: %.40s\nDigit expected in column %d",
    /* 171 */ "\nLine %d: %.40s\nTool number larger than 255",
    /* 172 */ "Syntax error in environment file '%s'%s",
    /* 173 */ "File inclusion is not supported in this mode",
    /* 174 */ "Cannot create bitmap (%d X %d, %x).\nPlease report to technical support",
    /* 175 */ "There is no data to process",
    /* 176 */ "This data cannot be saved or exported.\n%s",
    /* 177 */ "\nLine %d: %.40s\nD field is illegal in this block",
    /* 178 */ "D%d: unknown aperture type (%c)\n%s",
    /* 179 */ "More than one element is selected in layer %d",
    /* 180 */ "There are no layers to be checked.\n%s",
    /* 181 */
    "There are no named and visible layers.\nNames can be entered in the Layers Table dialog.",
    /* 182 */ "\nLine %d: %.40s\n%s",
    /* 183 */ "\nLine %d: %.40s\nCoordinate has more digits than allowed by format\n%s",
    /* 184 */
    "There is more than one drill layer: %s\nPlease combine the drill layers and try again",
    /* 185 */
    "Some layers are setup as split layers: %s\nGSx and PSx layers are used only in Vector Netlist "
    "Extract",
    /* 186 */ "Several nets were mapped to the same net number (open).\nMapping was aborted",
    /* 187 */ "Could not load layer colors from:\n%s\n%s:\nLine %d: %s",
    /* 188 */ "Import of aperture file failed",
    /* 189 */ "'%s' is not a valid directory",
    /* 190 */
    "Character coding is set to EIA.\nEIA does not have enough characters to export Gerber "
    "Extended",
    /* 191 */ "Have found two drill layers: %d and %d",
    /* 192 */ "D Code D%d is unmapped.\nPlease map all used D Codes (\"Setup/D Codes\")",
    /* 193 */ "Tool T%d is unmapped.\nPlease map all used tool codes (\"Setup/Tool Codes\")",
    /* 194 */
    "Layer %d has %d polarity switches.\nThere are not enough layers available to separate",
    /* 195 */
    "Coordinates at %s %s cannot be exported with current format settings:\n%s\nPlease change the "
    "export format by lowering the number of digits to the right of the decimal",
    /* 196 */
    "Hole coordinates found inside program header:\n%s\nProgram header (M48) must end with \"%%\"",
    /* 197 */ "Not enough memory available for raster compare",
    /* 198 */ "This operation is not supported in nanometer resolution",
};

const char* const k_warning_texts[90] = {
    /* 0 */ "",
    /* 1 */ "Format 0 netlist info cannot currently be loaded.\nNetlist file '%s' was created",
    /* 2 */ "Open POEX/POIN polygon found at:\n%s\nPolygon will be discarded",
    /* 3 */ "Second D Code (D%d) will not be used (%s)",
    /* 4 */ "Open polygon found at %s",
    /* 5 */ "Can't save configuration file '%s'",
    /* 6 */ "Cannot import file '%s':\nUnknown file type.\nIgnore?",
    /* 7 */
    "Following a flash, a block without a D command has been encountered:\n\n%s\n\nIf you want "
    "these blocks to flash, pick 'Modal' for 'D03 commands'\nin the 'File Interpretation' tab of "
    "the 'Options' dialog.\nDo you want to flash these blocks now?",
    /* 8 */
    "Input contains a self-intersecting polygon\nat location (%s) in layer %d.\nDo you want the "
    "software to try auto-correction?",
    /* 9 */ "Cut is smaller than 8 mils",
    /* 10 */ "Step-and-repeat displacement is 0",
    /* 11 */ "%ss are not visible and will not be output",
    /* 12 */ "D%d is used and will be changed",
    /* 13 */ "",
    /* 14 */ "The errors are from a different job (%s)",
    /* 15 */ "Cannot import file '%s'",
    /* 16 */ "Layer %d already contains data",
    /* 17 */ "Layer %d contains text blocks which will not be clipped",
    /* 18 */ "Layers in .env file contain no data files.\nOnly environment will be imported",
    /* 19 */ "Full circle (zero length arc) encountered in G36 contour\nat (%s).\n%s\nIgnore?",
    /* 20 */ "Zero length draw detected at (%s).\n%s\nConvert to pad?",
    /* 21 */
    "While exporting layer #%d as a drill file:\nOnly elements of shape type 'N' will be "
    "output.\nAll others will be ignored",
    /* 22 */ "More than three M01 codes are needed in step-and-repeat",
    /* 23 */ "Arcs will be divided into quadrants",
    /* 24 */ "Blanked element D%d will be discarded",
    /* 25 */ "Can't swell D Code %d",
    /* 26 */ "T%d is unmapped (type is ?)",
    /* 27 */ "Board thickness was ignored because there were no plated holes",
    /* 28 */ "Non-plated holes were found and were ignored",
    /* 29 */ "Polygon is too small to be filled with D%d.\n(%s in layer %d)",
    /* 30 */
    "There are neckdowns that cannot be filled\nbecause D%d is too wide.\n(%s in layer %d)",
    /* 31 */
    "D%d is mapped to an aperture that is not supported for drawing traces.\nSupported shapes "
    "are:\n  for linear traces: C, S or R\n  for arc traces: C",
    /* 32 */
    "D%d is a custom aperture containing polygons with arc edges.\nThese cannot be represented in "
    "extended Gerber - only straight edges allowed.\nThe arcs will be approximated by chords",
    /* 33 */ "%ss are not supported by this module",
    /* 34 */ "Step-and-repeat blocks are not supported by this module",
    /* 35 */ "Scratch elements are not supported by this module",
    /* 36 */
    "Step-and-repeat blocks cannot be handled by this operation.\nThey will be ignored.\nTo "
    "process these blocks you need to ungroup them first",
    /* 37 */ "D Code D%d is unmapped and will be ignored",
    /* 38 */ "Pads contrast cannot be activated because\nlayer %d contains scratch elements",
    /* 39 */ "%s directive found.\nDo you want to force format %s?",
    /* 40 */
    "Doubly defined field (%c)\n(This could be caused by a missing end of block "
    "character)\n%.40s\nIgnore?",
    /* 41 */
    "AD directive not followed by a 'D':\n%.40s\nTypical example: %%ADD10C,0.002*%%\nIgnore?",
    /* 42 */ "Error in AM directive:\n%.40s\nIgnore?",
    /* 43 */ "Parameter statement does not end in asterisk ('*'):\n%.40s\nIgnore?",
    /* 44 */
    "Routing paths cannot be exported in Gerber.\nThere is a path in layer %d at (%s).\nTo export, "
    "convert to traces first.\nContinue without exporting paths?",
    /* 45 */ "",
    /* 46 */
    "Asterisk ('*') found in file and end of block character is set to new line.\nSetting in "
    "import 'Options/File Interpretation' may be wrong",
    /* 47 */
    "D%d is mapped to a zero-width shape.\nNote: you can disable this warning in the export "
    "'Options'",
    /* 48 */
    "D%d is larger than %s %s.\nIf this will create problems at the destination, transform "
    "to\npolygons before export.\nNote: you can disable this warning in the export 'Options'",
    /* 49 */ "Invalid Format Statement:\n%.40s\nIgnore?",
    /* 50 */ "Job file %s is corrupted.\nThe shape of D%d could not be recovered",
    /* 51 */ "Record #%d. %s:\n%s\n%s",
    /* 52 */
    "Job file %s is corrupted.\nSome coordinates exceed maximum allowed.\nThey will be ignored",
    /* 53 */ "Zero dimension D Codes detected:\n%.40s\nThey will be imported as \"F\"-type",
    /* 54 */ "Coordinate block without a D command:\n%s\n\n%s",
    /* 55 */ "Error in AM directive (%s). %s:\n%.40s\nIgnore?",
    /* 56 */
    "Changes mades to the data while using the connectivity tool\nmay be lost when the tool is "
    "closed. It is safer to close the tool\nfirst before doing any changes",
    /* 57 */ "D%d is too small.\nNote: you can disable this warning in the export 'Options'",
    /* 58 */ "Record #%d. %s:\n%s\n%s",
    /* 59 */ "Job file %s contains invalid text parameters.\nApply defaults?",
    /* 60 */
    "Cannot write to registry key %s\\%s.\nRerun the program once as administrator or use "
    "\"Run\nas adminstrator\"",
    /* 61 */
    "Net data is inconsistent.\nThere are two different nets at location %s:\n  (1) %s\n  (2) "
    "%s\nOnly one net will be preserved. Pad has been selected.",
    /* 62 */
    "File \"%s\" contains coordinates that exceed largest allowed value (%s). Data will be be "
    "offset by %s",
    /* 63 */ "Invalid layer number (%d).\nRecord #%d.\n%s\nIgnore?",
    /* 64 */
    "Data contains routing paths. These cannot be exported\nby %s. Only Dovecrest supports export "
    "of rout data",
    /* 65 */ "Job file %s is corrupted.\n%s\n",
    /* 66 */
    "Grouped text cannot be scaled if the X and Y scale factors\nare different. You can ungroup "
    "the text and retry the operation or\ncontinue and the body of the text will be scaled by the "
    "X factor",
    /* 67 */ "Record #%d. %s:\n%s\n%s",
    /* 68 */
    "Thermals check will not be done for layer %d because there are no matching drill or "
    "soldermask layers among the picked layers",
    /* 69 */
    "D02 encountered inside a polygon description (G36/G37).\nThis will close the current polygon "
    "and start a new one.\nIgnore?",
    /* 70 */ "Overlapping polygon holes found.\nThey have been merged.",
    /* 71 */ "Unknown parameter(s) in Excellon tool command.\n\nLine %d: %.40s\nIgnore?",
    /* 72 */ "BLOCK \"%s\" is used but has not yet been defined.\nIgnore?",
    /* 73 */ "SPLINE entities found. They may rendered differently than expected\nContinue?",
    /* 74 */ "IMAGE entities are not supported in the current implementation.\nIgnore?",
    /* 75 */
    "Too many digits in coordinate using format %d.%d\nMaximum %d digits allowed\n%.40s\nBest to "
    "change import settings or Gerber header\nPick Yes to accept extra digits, No to ignore extra "
    "digits or\nCancel to abort",
    /* 76 */
    "AM definition for D Code #%d %s results in an empty shape\nIt will be mapped as a zero width "
    "(F) shape",
    /* 77 */
    "AM definition for D Code #%d %s starts with a scratch primitive\nThis primitive will be "
    "ignored",
    /* 78 */
    "Different layers with the same name detected.\nThey will be output into the same file.",
    /* 79 */ "Coordinate %g is too large in %s units.\nIt will be truncated",
    /* 80 */ "More than one polarity directive in this file:\n%.40s\n%s\nIgnore?",
    /* 81 */ "%s.\nIgnore?",
    /* 82 */ "D Code D%d is used in this file but shape is undefined\nContinue?",
    /* 83 */ "D%d: Diameter of shape is zero.\n%s\nDefinition will be ignored.\nContinue?",
    /* 84 */
    "Spline edges are not supported.\nThey will be replaced with straight edges.\nContinue?",
    /* 85 */ "Only round and square endcaps are supported.\nContinue?",
    /* 86 */
    "Custom shape used for drawing traces.\nIt will be replaced with a zero-width "
    "shape.\nContinue?",
    /* 87 */
    "You are importing GerberX with non-standard settings.\nLook at the RS274-X Options tab of the "
    "Options dialog.\nContinue with these options?",
    /* 88 */ "Unsupported Gerber extended directive:\n%s\nIgnore?",
    /* 89 */
    "Incorrect arc (endpoints have different radius):\n%s\n\nArc correction can be controlled with "
    "the 'Inexact Arcs' option",
};

} // namespace

const char* error_table_text(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(k_error_texts)))
        return nullptr;
    return k_error_texts[code];
}

const char* warning_table_text(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(k_warning_texts)))
        return nullptr;
    return k_warning_texts[code];
}
