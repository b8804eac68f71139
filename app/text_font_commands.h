#pragma once
// The text commands of the menus: Setup > Custom Font > Show Custom Font and Change Custom Font
// (the custom stroke font as editable glyph layers, editing/custom_font.h), Edit > Edit
// Selection > Text > Change..., Ungroup and Change Date..., and Select > Special > Text...
// (editing/text_commands.h). Each runs
// guarded, as one undo step where it changes the job. User-interface thread only.

#include "app/CommandRouter.h"

void register_text_font_commands(CommandRouter& router);

// The regular expression of Select > Special > Text... and the format of Change Date..., kept
// while the program runs.
extern CString g_select_text_pattern;
extern CString g_date_format;
