#pragma once
// The text commands of the menus: Setup > Custom Font > Show Custom Font and Change Custom Font
// (the custom stroke font as editable glyph layers, editing/custom_font.h), Edit > Edit
// Selection > Text > Change..., Ungroup and Change Date..., and Select > Special > Text...
// (editing/text_commands.h), and the tool Insert > Text (32836: started, it asks the text in
// "Add Text", Cancel ends it; its click inserts that text at the crosshair and ends it). Each runs
// guarded, as one undo step where it changes the job. User-interface thread only.

#include "app/CommandRouter.h"

inline constexpr unsigned k_cmd_insert_text = 32836;

void register_text_font_commands(CommandRouter& router);
// Registers the start and the click of Insert > Text with the view (idempotent).
void install_text_tool();

// The regular expression of Select > Special > Text... and the format of Change Date..., kept
// while the program runs.
extern CString g_select_text_pattern;
extern CString g_date_format;
