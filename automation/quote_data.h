#pragma once
// The hosted quote form's command protocol: the form sends one command line at a time ("verb,
// argument, argument"), the interpreter runs the verb against the loaded job and answers with
// text lines and a result code. This header holds the command request, the quote data that
// lives while the quote window is open (global `quote`), the interpreter, the answer writers,
// the argument readers and answer formatters, and the services the verbs share (the layer
// polygon cache, the file-line runner). Qt-free: the quote window, the trace window and the
// document-level services are reached through `g_quote_hooks`, which the application (or a
// test's double) fills. User-interface thread only.
//
// Result codes: 0 done, -1 the quote window closes (DFMCancel), 1 a job file was not written,
// 2 a job file was not read, 4 unknown verb, 5 failed, 6 file error, 7 cancelled (or a negative
// error code left), 8 another command was running or memory ran out.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GRP_QT;

// One command line with its answer lines and its result code.
struct COMMAND_REQUEST {
    CString command;
    CString answer;
    int32_t code = 0;
};

// Thrown by a verb to end its command with exactly this result code.
struct QUOTE_EXCEPTION {
    int32_t code;
};

// The single-step trace window (the application's CDebugDlg, or a test's double).
class IQuoteTraceWindow {
public:
    virtual ~IQuoteTraceWindow() = default;
    // Shows the command line and returns once the user pressed Next (or closed the window).
    virtual void wait_for_next(const char* text) = 0;
    // Ends the window; one that is waiting ends its wait first and goes once the wait returned.
    virtual void dispose() { delete this; }
};

// What the verbs need of the application beside the element database: the commands and windows
// of the window program, which fills every entry once at start-up (app/quote_commands.cpp; the
// start-up check names an entry it missed). Runs without windows leave them empty: the verb
// that needs one fails naming what is missing.
struct QUOTE_HOOKS {
    // Opens a job file as the new job (layers bar refreshed, document not modified).
    std::function<bool(const char* path)> open_job_quietly;
    // The document's DeleteContents: the whole job goes.
    std::function<void()> delete_contents;
    // Edit > Delete Selected's body (status "Deleting", the count "... deleted").
    std::function<void()> delete_selected;
    // The layers bar and table are refreshed and the view redrawn.
    std::function<void()> refresh_layers;
    // The view redraws.
    std::function<void()> redraw_view;
    // Quote window: 0 restore, 1 maximise, 2 minimise.
    std::function<void(int state)> show_quote_window;
    // Quote window and main window side by side, the quote window `width` pixels wide; false
    // when the main window would keep less than 127 mm or a placement was refused.
    std::function<bool(int width)> tile_quote_window;
    std::function<void(const char* title)> set_quote_window_title;
    // Main window: minimise (true, its placement saved) or put back (false).
    std::function<void(bool minimise)> minimise_main_window;
    // Main window: normal and in front (true) or minimised (false).
    std::function<void(bool show)> show_main_window;
    // The message window "Vantic DFM": open it with the text, append a line, or close it
    // (an empty text).
    std::function<void(const char* text)> status_message_window;
    // A new trace window (null when none can be made).
    std::function<IQuoteTraceWindow*()> create_trace_window;
};
extern QUOTE_HOOKS g_quote_hooks;

class QUOTE_DATA {
public:
    uint32_t line_count = 0;
    int32_t decimals = 3;
    // Folder for relative file names; ends with a separator (or is empty).
    CString work_folder;
    // The quote file's folder (relative names may also lie there).
    CString quote_file_folder;
    CString current_command;
    ITEM_LIST arguments{", "};
    // The window hosting the form (opaque here; the application's CMarbeckDlg).
    void* quote_window = nullptr;
    uint32_t line_limit = 50;
    uint32_t line_budgets[3] = {50, 50, 50};
    uint8_t stop_silently = 0;
    double unit_factor = 1.0;
    int32_t current_layer = 0;
    CString cursor_criterion;
    CString cursor_answer;
    // The trace window, owned here.
    IQuoteTraceWindow* trace_window = nullptr;
    // The trace file of the verb Debug (resolved in the work folder; empty: no trace) and its
    // text so far: each command line with its answer lines, its result code and its error.
    CString trace_file;
    std::string trace_text;

    // Empties the layer polygon cache and marks it stale.
    QUOTE_DATA();
    // Deletes the trace window, switches the cursor-report tool off, empties the cache and
    // closes the marker navigator.
    ~QUOTE_DATA();
    QUOTE_DATA(const QUOTE_DATA&) = delete;
    QUOTE_DATA& operator=(const QUOTE_DATA&) = delete;

    // Interprets one command; the result code and the answer are left in the request.
    void process_cmd(COMMAND_REQUEST& request);

    void set_current_layer(int layer);
    // Starts the trace into the file (empty: ends it); the file is written at once, empty.
    void set_trace_file(const CString& path);
    // Appends the command's record to the trace and writes the trace file again (whole, through
    // a temporary file); false when the file could not be written (the trace then ends).
    bool record_trace(const COMMAND_REQUEST& request);
    // Deletes the trace window; closing it from the window ends a wait in it first.
    void delete_trace_window();
};

// The quote data while the quote window exists, else null.
extern QUOTE_DATA* quote;
// The answer of the command being interpreted; null between commands.
extern CString* g_current_answer;
// Trace flags of the verb Debug; the bit of value 8 makes each command wait for Next.
extern uint32_t DFM_debug_flags;

// A command is being interpreted.
bool is_command_running();

// Sets and clears g_current_answer, also when an exception passes.
class ANSWER_SCOPE {
public:
    explicit ANSWER_SCOPE(CString& answer);
    ~ANSWER_SCOPE();
    ANSWER_SCOPE(const ANSWER_SCOPE&) = delete;
    ANSWER_SCOPE& operator=(const ANSWER_SCOPE&) = delete;
};

// The verb table: name and handler. Rows are kept sorted by name ignoring case.
using QUOTE_VERB_HANDLER = void (*)();
struct QUOTE_VERB {
    const char* name;
    QUOTE_VERB_HANDLER handler;
};
// The handler of a verb (case ignored), null when the table has none.
QUOTE_VERB_HANDLER find_quote_verb(const char* name);
// The table's rows (sorted); for tests and the console's completion.
const QUOTE_VERB* quote_verbs(int& count);

// Answer writers: the formatted text appended unchanged; the counted form counts one line
// against the quote data's line limit: at the limit it answers false when stop silently is
// set, else throws TOO_MANY_ERRORS.
void append_answer(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool append_counted_answer(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%s, %d, %s\n": "Warning" or "Error", the current layer, the box in display units.
bool append_box_answer(bool error, const lRECT& box);

// ---- Argument readers: from the front of quote->arguments; failures throw KRV_EXCEPTION.
CString next_item();
CString next_number_item();
CString next_path();
// The file name resolved for reading (an existing regular file) or writing (its folder exists);
// refused names throw KRV_EXCEPTION naming the file.
CString next_input_path();
CString next_output_path();
int next_keyword(const char* const* table);
int next_layer();
int next_layer_or_all();
LAYER_CHOOSER_BASE next_layer_list(bool with_data, bool optional);
bool next_bool();
int next_int(int low, int high);
double next_real();
int32_t next_length();
int32_t next_nonneg_length();
double next_area();
lPOINT next_point();
bool next_xy_point(lPOINT& out);
bool has_more_arguments();
// The whole rest of the line, trimmed; the list becomes empty.
CString rest_of_line();

// The plain grammar of the protocol: "A,,B" gives A and B; "A, ,B" gives A, "" and B.
CString take_protocol_item(ITEM_LIST& list);

// The file name as the protocol gives it: names starting with '\' or '/' or with ':' as their
// second character are taken as they are, else the work folder goes in front.
CString resolve_path(const char* name);
// The checked form of a resolved name: a relative name must stay inside the work folder or the
// quote file's folder, an absolute name must lie inside one of them or under the extra folder
// (g_quote_extra_folder); a symbolic link leading out counts as out. Empty when refused.
CString checked_quote_path(const char* name, bool for_reading);
// A relative name without ".." that names nothing in either folder (a missing file, which
// readers answer as a file error).
bool quote_path_is_missing(const char* name);
// A folder outside the work folders that protocol lines may name (empty: none). Kept in the
// profile's "Persistance\Marbeck" section, key "AllowedFolder".
extern CString g_quote_extra_folder;

// ---- Answer formatters (the quote data's unit factor and decimals).
CString format_length(int32_t db);
CString format_real_length(double db);
CString format_xy(int32_t x, int32_t y);
CString format_box(const lRECT& box);

// ---- Verb services.
// Fills S (its layer) from the cache or by converting the layer; S becomes the current set.
void get_layer_polygons(GRP_QT& S);
void clear_layer_polygon_cache();
// A modification made while no command runs makes the cache stale.
void mark_quote_data_changed(bool modified);
extern uint8_t g_layer_polygons_stale;
// Layers converted by get_layer_polygons since the program started (a test's counter).
extern uint64_t g_layer_polygon_conversions;
// Reads a file name, then calls line_function with each non-blank line of it as the argument
// list; "Error in file '%s':\n%s" when a line fails.
void run_file_lines(const std::function<bool()>& line_function);


// ---- Services of the measurement, query, layer, editing and rout verbs
// (automation/quote_verb_services.cpp).

// The thresholds of MinimumSpacing and MinimumTraceWidth: an error limit E and a warning limit W,
// both non-negative lengths; "Bad or missing arguments" unless W >= E and E > 1. Each that is 21
// or more is reduced by 2.
struct LENGTH_RANGE {
    uint32_t error = 0;
    uint32_t warning = 0;
};
LENGTH_RANGE next_length_range();

// Kind name and place of the element, ", " between: "Pad, x, y", "Trace, x1, y1, x2, y2", ...
struct DBP;
CString element_text(const DBP& element);
// The layer's name, or "Layer%d" when it has none.
CString layer_name_or_default(int layer);

// The progress scope of the verbs: "Please Wait --- Computing", its dialog shown only when the
// layer set holds at least `threshold` elements.
class VERB_PROGRESS {
public:
    VERB_PROGRESS(const LAYER_CHOOSER_BASE& layers, int threshold);
    ~VERB_PROGRESS();
    VERB_PROGRESS(const VERB_PROGRESS&) = delete;
    VERB_PROGRESS& operator=(const VERB_PROGRESS&) = delete;
    bool shows_dialog() const { return with_dialog_; }

private:
    bool with_dialog_ = false;
    std::unique_ptr<class PROGRESS_SCOPE> scope_;
};
// Elements a layer set holds, counting stops at the limit (both tables).
int count_layer_set_elements(const LAYER_CHOOSER_BASE& layers, int limit);

// The answers of one layer start: the current layer, and with stop-silently the limit per layer.
void start_layer(int layer, const char* progress_format);

// Commits the pending tables (recorded for undo); with a noun, shows the count with that verb.
int commit_with_count(const char* verb);
// As commit_with_count; a count other than 0 makes the layer polygon cache stale.
bool commit_and_mark(const char* verb);

// Sets (on) or clears the mask bits of each listed layer's state byte; true when any changed
// (the layers bar and the view are then refreshed).
bool set_layers_state(const LAYER_CHOOSER_BASE& layers, uint8_t mask, bool on);
void refresh_layer_display();

// "%d, %s\n" for each layer of the set, ascending, with the text that `text_of` gives.
void append_layer_answers(const LAYER_CHOOSER_BASE& layers,
                          const std::function<CString(int layer)>& text_of);
// A "Warning" line at a point (nothing for an invalid point); counted.
bool append_point_warning(const lPOINT& p);
// An "Error" or "Warning" line at a point; counted.
bool append_point_answer(bool error, const lPOINT& p);

// The place text of a segment: its four coordinates in the form's unit; "0,0,0,0" for a place
// that was never set (first coordinate +-2147483647).
CString place_text(const END_PTS& place);
// A finding line "Error"/"Warning", the current layer and the place. A counted finding follows
// the one limit rule of the protocol: at most the line limit's lines, then TOO_MANY_ERRORS (or,
// stopping silently, false).
bool append_finding(bool error, bool counted, const END_PTS& place);

// The layer's merged copper polygons from the cache into `set` (its tree built).
void layer_copper(GRP_QT& set, int layer);

// Replaces the step-and-repeat and text blocks of the listed layers by plain elements.
void flatten_layer_blocks(const LAYER_CHOOSER_BASE& layers);

// Selects every element of the set's layers (everything else deselected) for its lifetime, and
// puts them back unselected at its end.
class LAYER_SELECTION_SCOPE {
public:
    explicit LAYER_SELECTION_SCOPE(const LAYER_CHOOSER_BASE& layers);
    ~LAYER_SELECTION_SCOPE();
    LAYER_SELECTION_SCOPE(const LAYER_SELECTION_SCOPE&) = delete;
    LAYER_SELECTION_SCOPE& operator=(const LAYER_SELECTION_SCOPE&) = delete;

private:
    LAYER_CHOOSER_BASE layers_;
};

// The closed paths that the traces and arcs of a layer form (ends within a quarter mil meet);
// had_edges tells whether the layer has any, open_point the dead end of a path that did not close
// (invalid when every one closed).
class lPOLY;
std::vector<std::unique_ptr<lPOLY>> outline_paths_of_layer(int layer, bool* had_edges,
                                                           lPOINT* open_point);
// The board outline of a layer: its one closed path (paths inside it are cut-outs), or null when
// it has none or paths lie outside one another.
std::unique_ptr<lPOLY> single_outline_path(int layer);
