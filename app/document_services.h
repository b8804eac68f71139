#pragma once
// The services every command uses to tell the application that the job changed: the change
// notification, the edit bracket for undo, repaint requests, the output guard, the job-naming
// functions, the walk over board-layer numbers, the job reset and the milestone. The job itself
// lives in the element database; these functions reach it through ShellHooks and the document
// through g_current_doc (either may be absent: then the step that needs it is skipped).
// User-interface thread only.

#include "platform/CString.h"

#include <cstdint>
#include <functional>

class CTarnDoc;

extern CTarnDoc* g_current_doc;
// The milestone file (empty when there is none). Deleted with the document and when a new job
// replaces the current one.
extern CString g_temp_file;

// The texts of the six element counters of a group (the element database's ELEMENT_COUNTS,
// indexed by kind: 0 pads, 1 straight traces, 2 arcs, 3 polygons, 4 routing paths, 5 components).
// "%u traces (%u arcs), %u polygons, %u pads" (traces include arcs), then ", %u paths" when there
// are routing paths.
CString describe_element_counts(const int32_t (&counts)[6]);
// "%u, %u, %u" (traces with arcs, polygons, pads), then ", %u" for routing paths.
CString describe_element_counts_short(const int32_t (&counts)[6]);

void notify_data_changed(bool refresh_layers, bool data_changed);
void flush_data_changes();
void mark_document_modified();
void mark_data_changed();
// true opens the edit (operation state reset, undo step opened); false closes it (pending tables
// emptied, progress cleared, undo step closed). Call false also when the edit failed.
void begin_or_end_edit(bool begin);
void redraw_view();
void invalidate_view();
bool connectivity_tool_active();
// False, after error 176, while the connectivity tool holds a result.
bool can_output_data();

CString document_title();
CString document_title_with_extension(const char* extension);
// The document's path name (its title when it has none); with as_job the extension becomes
// "bin", otherwise it is removed.
CString job_file_title(bool as_job);
CString document_file_name();
// The folder of job_file_title(false), else the current directory; ends with '/'.
CString job_folder();
CString job_folder_path(const char* name);

// The job name is layer descriptor 0's name, assigned as given: it is often a whole path, which
// the layer-name rules would cut.
void set_job_name(const char* name);
CString job_name();
// The job name and the document's path name become `path` (not added to the recent files).
void set_job_path(const char* path);
void post_job_name_request(bool replace);

// Visits the distinct board layer numbers (> 0) of the active layers with data in ascending
// order, calling `callback` for each (the number and the first layer carrying it also go to the
// database's operation board layer and layer). Returns the count visited, or -1 when the
// callback returned false.
int for_each_board_layer(const std::function<bool(int board_layer)>& callback,
                         const std::function<bool(int layer)>& filter = {});

// True when neither the unselected nor the selected element table has a layer in use.
bool database_is_empty();
// Only on an empty database: the job name becomes `file`; true when no file of that name with
// the extension "bin" exists yet.
bool name_empty_job(const char* file);
// Clears the database; unless closing, resets the job name, the components text, the modified
// flag and the job frame.
void new_job(bool quiet);
bool replace_job_from_file(const char* path);
// Writes the whole job to the milestone file (chosen once); "Milestone saved to %s".
bool save_milestone();
// Deletes the milestone file and empties its name.
void delete_milestone();
// Stores the file as the document's quote file and posts command 33603.
bool queue_file_command(const char* file);

// Deletes the selected elements of every visible layer in one undo step ("%d elements deleted";
// the change is notified only when something was deleted). The body of Edit > Delete and Cut.
void delete_selected();
// Deselects everything, lets `fn` move the chosen elements of `table` into the pending table,
// commits them selected and shows the count; returns it. An empty fn is a programming error.
int select_with_filter(int table, const std::function<void()>& fn);
// The factor from the current display unit to `unit`.
double display_unit_factor(int unit);
int current_unit_index();
// Bit 0 (Visible) of the layer's state.
bool is_layer_active(int layer);
// Opens a text file with the program registered for text files.
bool open_text_file(const char* path);
// The net data of the job: the net-compare result (kept by the analyses) goes, and the named
// nets are back to "?", "<Several>" and "N/C". reset_net_data also forgets the compare's
// reference (its start layer and file name, g_job_setup); it runs whenever the database is
// cleared.
void clear_net_data();
void reset_net_data();
// The view window: it exists; it has the keyboard focus; give it the focus.
bool view_exists();
bool view_has_focus();
void set_view_focus();
