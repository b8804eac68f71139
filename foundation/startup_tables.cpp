/*
 * Collects named build functions during static initialisation and runs them in one pass at
 * start-up. Each registration object appends an entry to a shared list; run_startup_tables() sorts
 * a copy by rank and registration order, calls the builders and returns their names. The flag
 * g_ran separates the two phases: before the pass a registration only queues, afterwards it builds
 * immediately. The vocabulary accessors keep their data in function-local statics, so a reader
 * that comes before the pass still gets a complete table.
 */
#include "foundation/startup_tables.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/aperture_templates.h"

#include <algorithm>
#include <cstring>

namespace {

struct Entry {
    CString name;
    int rank;
    int order;
    void (*build)();
};

// The list is a function-local static because registration objects in other source files may run
// their constructors before this file's globals are initialised.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

bool g_ran = false;

void build_settings() {
    (void)g_app_settings.image();
}

// The results are dropped; the calls are made for the building they cause. Types 0 to 15 are all
// touched, both ends included.
void build_aperture_primitives() {
    aperture_templates::placeholder_design();
    for (int type = 0; type <= 15; ++type)
        aperture_templates::target_design(type);
    aperture_templates::shape_buffer(0);
}

void build_vocabulary() {
    aoi_attribute_names();
    code_bit_map();
    walk_error_marker_text();
    combined_file_prompt_text();
    dimension_prompt_text();
    vpi_record();
}

const StartupTableRegistration g_settings_reg("settings record", StartupRank::messages_and_settings,
                                              build_settings);
const StartupTableRegistration g_aperture_reg("aperture primitive lists",
                                              StartupRank::aperture_primitives,
                                              build_aperture_primitives);
const StartupTableRegistration g_vocabulary_reg("foundation vocabulary", StartupRank::tables,
                                                build_vocabulary);

} // namespace

StartupTableRegistration::StartupTableRegistration(const char* name, StartupRank rank,
                                                   void (*build)()) {
    std::vector<Entry>& list = entries();
    // The size is read before the entry is added, so the first registration gets order 0. Names
    // are not compared: two registrations with one name are both built.
    list.push_back(Entry{name, int(rank), int(list.size()), build});
    // A table registered after start-up (a module loaded late) is built at once.
    if (g_ran)
        build();
}

std::vector<CString> run_startup_tables() {
    std::vector<CString> built;
    if (g_ran)
        return built;
    // Set before the builders run, so a table registered from inside a builder is built at once
    // instead of being missed, and a nested call returns an empty list.
    g_ran = true;
    // A copy, because a registration made by a builder appends to the shared list and could
    // invalidate the iteration. Such a late table is built but its name is not in the result.
    std::vector<Entry> list = entries();
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
    });
    for (const Entry& e : list) {
        e.build();
        built.push_back(e.name);
    }
    return built;
}

const char* const* aoi_attribute_names() {
    static const char* const names[5] = {"Inspected_Material", "Nominal_Line", "Nominal_Space",
                                         "Attribute", "Etch_factor"};
    return names;
}

const std::map<int, uint32_t>& code_bit_map() {
    static const std::map<int, uint32_t> map = {
        {14, 0x1},   {15, 0x4},    {16, 0x8},    {17, 0x10},   {18, 0x80},
        {19, 0x400}, {20, 0x1000}, {21, 0x2000}, {22, 0x4000}, {23, 0x8000},
    };
    return map;
}

const CString& walk_error_marker_text() {
    static const CString text = ">>> ERROR <<<";
    return text;
}

const CString& combined_file_prompt_text() {
    static const CString text = "File name for combined or zip...";
    return text;
}

const CString& dimension_prompt_text() {
    static const CString text = "0.0 mil";
    return text;
}

const VPI_RECORD& vpi_record() {
    static const VPI_RECORD record = [] {
        VPI_RECORD r{};
        // Copies the five characters without a terminator; the zero-initialised record supplies
        // the zero bytes after them.
        std::memcpy(r.name, "<VPI>", 5);
        r.words[0] = 60;
        r.words[1] = 2;
        r.packed = 263681;
        r.short_word = 768;
        return r;
    }();
    return record;
}
