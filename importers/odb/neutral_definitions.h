#pragma once
// The definition files of the ODB++ neutral text directory as records: Job.txt (the file unit),
// LayersSetup.txt (one record per layer in stacking order), Tools.txt (drill tools) and
// DCodes.txt (aperture definitions by D-code number). Records are split at ',' with trimmed
// items (StringUtil::Split); blank lines are skipped but counted. A line that does not split as
// required throws NEUTRAL_SYNTAX_ERROR naming the file, the line number and the line. Turning
// the records into layers, tools and D codes of the job is the directory reader's business.

#include "importers/odb/neutral_layer_files.h"

#include <map>
#include <string>
#include <vector>

// The unit word of Job.txt's "Units" key: "inches", "mils", "cm", "mm" or "micron" (any case).
// Without such a line: NEUTRAL_SYNTAX_ERROR "Missing \"Units\"".
std::string read_neutral_job_units(const std::string& text);

struct NEUTRAL_LAYER_RECORD {
    char letter = 0;
    int id = 0;              // the number of "Layer%d.txt"
    bool negative = false;   // item 1 "N"
    std::string type;        // the layer-type abbreviation
    bool active = false;     // item 3 "On"
    unsigned colour = 0;     // item 4, hexadecimal
    std::string name;        // item 5
};
std::vector<NEUTRAL_LAYER_RECORD> read_neutral_layers_setup(const std::string& text);

struct NEUTRAL_TOOL_RECORD {
    int number = 0;          // after the 'T'
    double diameter = 0;     // file units
    std::string hole_type;   // "Plated", "Non-plated", "Via", ...
};
std::vector<NEUTRAL_TOOL_RECORD> read_neutral_tools(const std::string& text);

// Definitions by D-code number (a later line for a number replaces the earlier one); the text
// is everything after the first ',' (trimmed), split by the caller by its shape letter.
std::map<int, std::string> read_neutral_dcodes(const std::string& text);

// The items of a D-code definition and the number of items at which its extra flag is set
// (0 when the shape has none); an unknown shape letter throws "Unknown shape type: %s".
struct NEUTRAL_DCODE_DEFINITION {
    char shape = '?';
    std::vector<std::string> items;
    bool extra_flag = false;
};
NEUTRAL_DCODE_DEFINITION parse_neutral_dcode(int number, const std::string& definition);
