// The window code's names of shared operations stay declared where their callers look for
// them (the core's are in tests/editing/operation_names_test.cpp). Compile time only.

#include "app/CMainFrame.h"
#include "app/stencil_pair_commands.h"
#include "layers_dcodes/ui/DCODE_IMAGE.h"

#include <type_traits>

namespace {

static_assert(std::is_same_v<decltype(&draw_aperture_image), QImage (*)(const APERTURE&, int)>);
static_assert(std::is_same_v<decltype(&append_stencil_menu_entries),
                             void (*)(std::vector<VIEW_MENU_ROW>&, const STENCIL_MENU_STATE&)>);
static_assert(
    std::is_same_v<decltype(&CMainFrame::load_ui_settings), void (CMainFrame::*)(const char*)>);

} // namespace
