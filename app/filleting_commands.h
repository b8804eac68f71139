#pragma once
// Special Modules > Add Filleting... (32850): the "Filleting" sheet (editing/ui/CFilletingDlg.h),
// then teardrop or snowman filleting over the picked layers (fabrication/filleting.h).
// User-interface thread only.

#include "app/CommandRouter.h"

inline constexpr unsigned k_cmd_add_filleting = 32850;

void register_filleting_commands(CommandRouter& router);
