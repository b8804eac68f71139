// The names by which the subsystems and their README.md files know the shared operations and
// records stay declared where their callers look for them: a rename or a removal fails the build
// here instead of leaving a caller to find a second implementation. Compile time only.

#include "components/Package.h"
#include "components/PackageStore.h"
#include "components/job_components.h"
#include "database/APERTURE.h"
#include "database/TEXT_BLOCK.h"
#include "database/layer_types.h"
#include "database/text_geometry.h"
#include "editing/area_fill.h"
#include "editing/text_commands.h"
#include "export/nc_rout_writer.h"
#include "fabrication/rout_edge_chain.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/imported_polygon_check.h"
#include "polyops/CONTOUR_CONVERTER.h"
#include "polysets/pkPOLY.h"
#include "view/aperture_recognition.h"
#include "view/selection_options.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Records.
static_assert(std::is_class_v<TEXT_STYLE>);
// Naming the member through the class needs no object, as decltype doesn't evaluate it. The type
// must match exactly: a pointer or reference to TEXT_STYLE would fail.
static_assert(std::is_same_v<decltype(TEXT_BLOCK::style), TEXT_STYLE>);
static_assert(std::is_class_v<FILL_SETTINGS>);
// Only the declared type is looked at, so this says nothing about the variable's value or where it
// is defined.
static_assert(std::is_same_v<decltype(g_fill_setup), FILL_SETTINGS>);
// Holds only while both names mean one type; a class derived from pkPOLY would fail.
static_assert(std::is_same_v<INDEXED_GROUP, pkPOLY>);

// Operations, each by its own signature: a changed parameter list fails here too.
static_assert(std::is_same_v<decltype(&common_text_style), TEXT_CHANGE (*)()>);
// The address of an overloaded name has no single type, so adding a second overload breaks the
// build here, just as a changed parameter does.
static_assert(
    std::is_same_v<decltype(&change_selected_text_blocks), int (*)(const TEXT_CHANGE&, bool)>);
static_assert(std::is_same_v<decltype(&update_text_date), int (*)(const CString&)>);
static_assert(std::is_same_v<decltype(&text_matches_pattern), int (*)(const char*)>);
// Without a signature to compare with, this form asks only that the name is one function: its
// parameters may change, but a removal, a rename or an overload fails.
static_assert(std::is_function_v<decltype(layout_text)>);
static_assert(std::is_function_v<decltype(run_polygon_fill_engine)>);
static_assert(std::is_function_v<decltype(chain_elements)>);
// Pins that the paths are ordered in place: a version that returns an ordered copy would fail.
static_assert(std::is_same_v<decltype(&order_rout_paths), void (*)(std::vector<EXPORT_PATH>&)>);
// The int result is pinned too, so turning it into a bool "less than" predicate fails.
static_assert(
    std::is_same_v<decltype(&compare_sr_stacks), int (*)(const EXPORT_PATH&, const EXPORT_PATH&)>);
static_assert(std::is_same_v<decltype(&GuessFileType), bool (*)(IMPORT_FILE_INFO&)>);
static_assert(std::is_same_v<decltype(&GetImportDirectoryInformation),
                             std::vector<IMPORT_ENTRY> (*)(const char*, bool)>);
// Default arguments are not part of a function's type, so adding or dropping one goes unnoticed
// here.
static_assert(std::is_same_v<decltype(&import_result), void (*)(bool, const CString&, bool)>);
static_assert(std::is_same_v<decltype(&make_chain_well_formed), void (*)(lPOLYGROUP_CHAIN&, bool)>);
static_assert(std::is_function_v<decltype(build_layer_contours)>);
static_assert(std::is_same_v<decltype(&simplify_aperture), APERTURE (*)(const APERTURE&, int32_t)>);
static_assert(
    std::is_same_v<decltype(&make_drawn_custom_aperture), bool (*)(APERTURE&, const lPOLYGROUP&)>);
static_assert(std::is_same_v<decltype(&aperture_from_group_list),
                             bool (*)(APERTURE&, const lPOLYGROUP_CHAIN&, bool)>);
static_assert(std::is_same_v<decltype(&layer_type_choice_list), void (*)(ITEM_LIST&)>);
// The qualified name pins the namespace as well: a function of this name outside KRV doesn't
// satisfy it.
static_assert(std::is_same_v<decltype(&KRV::find_package_by_name), int (*)(const char*)>);
static_assert(std::is_function_v<decltype(KRV::make_package)>);
static_assert(std::is_same_v<decltype(&write_packages), std::string (*)()>);
static_assert(std::is_same_v<decltype(&SetSelectInside), void (*)(bool)>);
static_assert(std::is_same_v<decltype(&SetSelectCrossing), void (*)(bool)>);

} // namespace
