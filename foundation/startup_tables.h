#pragma once
// The program's tables and global objects in the order in which start-up builds them.
//
// Every global that other code reads is reachable through a function that builds it on first
// use, so no initialiser depends on the order in which files are linked. On top of that,
// start-up calls run_startup_tables() once, which builds the registered tables in a fixed
// order (by rank, then by registration), so that their cost is paid before the first command
// and a table that fails to build fails at start, not in the middle of an operation.
//
// A subsystem registers its tables from its own source file with a namespace-scope
//     static const StartupTableRegistration reg("layer types", StartupRank::tables, build);
// where build() touches (and so builds) its tables. The ranks follow the original order of
// construction: message texts and the settings record, the application object, the element
// database, the D-code table and layer descriptors, the element values, the aperture primitive
// lists, the vocabulary tables, the view's state, and the geometry kits last.

#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <vector>

enum class StartupRank : int {
    messages_and_settings = 10,
    application = 20,
    element_database = 30,
    dcodes_and_layers = 40,
    element_values = 50,
    aperture_primitives = 60,
    tables = 70,
    view = 80,
    geometry_kits = 90,
};

struct StartupTableRegistration {
    StartupTableRegistration(const char* name, StartupRank rank, void (*build)());
};

// Builds every registered table once, in rank order; later calls do nothing. Returns the names
// in the order they were built.
std::vector<CString> run_startup_tables();

// Vocabulary tables of the foundation.

// The attribute names of the optical-inspection output, in order: "Inspected_Material",
// "Nominal_Line", "Nominal_Space", "Attribute", "Etch_factor".
const char* const* aoi_attribute_names();
// The ten codes of the netlist importer and the stencil design and their bit values
// (14 -> 0x1, 15 -> 0x4, ... 23 -> 0x8000).
const std::map<int, uint32_t>& code_bit_map();
// The marker text of the element walks (">>> ERROR <<<") and the prompt of the export dialogs
// for a combined or zip file name.
const CString& walk_error_marker_text();
const CString& combined_file_prompt_text();
// The starting text of the dimension prompts ("0.0 mil").
const CString& dimension_prompt_text();

// The "<VPI>" record of the start-up tables: a 30-byte name field holding "<VPI>", two words 60
// and 2, a packed word 263681, a 16-bit word 768; every other byte zero.
struct VPI_RECORD {
    char name[30];
    int32_t words[2];
    uint32_t packed;
    uint16_t short_word;
};
const VPI_RECORD& vpi_record();
