#pragma once
// The Blankouts rows (Setup > Exclusion Zones): Show, Delete All and the mask file's Read From
// File and Write To File (file dialogs without a filter). The insert and delete tools are the
// view's tool rows. User-interface thread only.

#include "app/CommandRouter.h"

void register_blankout_commands(CommandRouter& router);
