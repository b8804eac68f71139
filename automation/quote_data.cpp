// The quote form's command interpreter, its answer writers and the layer polygon cache.

#include "automation/quote_data.h"

#include "analyses/result_windows.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/seam_check.h"
#include "foundation/units.h"
#include "platform/CException.h"
#include "polysets/GRP_QT.h"

#include <cstdarg>
#include <cstdio>
#include <list>
#include <new>
#include <utility>

// Runs the quote form's commands one at a time. process_cmd resets the per-command state, takes
// the verb off the argument line and calls its handler; the handler reads the rest from
// quote->arguments and writes through the answer writers into the string that g_current_answer
// points at. That pointer doubles as the busy flag, so a command arriving while a handler runs is
// refused. Exceptions and leftover error codes both end as a result code, and the finished request
// goes to the trace. The polygon cache hands out copies of converted layers until it is marked
// stale.
QUOTE_HOOKS g_quote_hooks;

namespace {

// Programs other than the window program get an empty list, since they may run with the hooks
// unfilled. A hook added to QUOTE_HOOKS needs its own row here, or the check can't name it.
std::vector<const char*> unfilled_quote_hooks(SeamProgram program) {
    std::vector<const char*> missing;
    if (program != SeamProgram::window)
        return missing;
    const QUOTE_HOOKS& h = g_quote_hooks;
    note_unfilled(missing, bool(h.open_job_quietly), "open_job_quietly");
    note_unfilled(missing, bool(h.delete_contents), "delete_contents");
    note_unfilled(missing, bool(h.delete_selected), "delete_selected");
    note_unfilled(missing, bool(h.refresh_layers), "refresh_layers");
    note_unfilled(missing, bool(h.redraw_view), "redraw_view");
    note_unfilled(missing, bool(h.show_quote_window), "show_quote_window");
    note_unfilled(missing, bool(h.tile_quote_window), "tile_quote_window");
    note_unfilled(missing, bool(h.set_quote_window_title), "set_quote_window_title");
    note_unfilled(missing, bool(h.minimise_main_window), "minimise_main_window");
    note_unfilled(missing, bool(h.show_main_window), "show_main_window");
    note_unfilled(missing, bool(h.status_message_window), "status_message_window");
    note_unfilled(missing, bool(h.create_trace_window), "create_trace_window");
    return missing;
}

const SeamRegistration g_quote_hooks_seam("QUOTE_HOOKS", unfilled_quote_hooks);

} // namespace
QUOTE_DATA* quote = nullptr;
CString* g_current_answer = nullptr;
uint32_t DFM_debug_flags = 0;
uint8_t g_layer_polygons_stale = 0;
uint64_t g_layer_polygon_conversions = 0;

namespace {

// The layer polygon cache: copies of converted layers, ascending by layer.
struct CACHE_ENTRY {
    // The sort key of the list: get_layer_polygons relies on ascending layers to stop its search
    // early and to find the insertion place.
    uint32_t layer = 0;
    uint8_t kind = 1;
    std::unique_ptr<GRP_QT> set;
};
// Built at first use, so it doesn't depend on the order in which static objects are initialised.
std::list<CACHE_ENTRY>& layer_polygon_cache() {
    static std::list<CACHE_ENTRY> cache;
    return cache;
}

// Undo recording is off while a verb runs: the limit goes to 0 and comes back.
class UNDO_OFF_SCOPE {
public:
    // The old limit is put back by the destructor, so it also returns when the verb throws. A
    // limit set by the verb itself is overwritten at that point.
    UNDO_OFF_SCOPE() : limit_(undo_memory_limit()) { set_undo_memory_limit(0); }
    ~UNDO_OFF_SCOPE() { set_undo_memory_limit(limit_); }
    UNDO_OFF_SCOPE(const UNDO_OFF_SCOPE&) = delete;
    UNDO_OFF_SCOPE& operator=(const UNDO_OFF_SCOPE&) = delete;

private:
    uint32_t limit_;
};

CString vformat(const char* format, va_list args) {
    CString text;
    text.FormatV(format, args);
    return text;
}

} // namespace

// True while an ANSWER_SCOPE lives, that is during the handler; the preparation in process_cmd
// before it doesn't count as running.
bool is_command_running() {
    return g_current_answer != nullptr;
}

ANSWER_SCOPE::ANSWER_SCOPE(CString& answer) {
    g_current_answer = &answer;
}

// Sets null rather than an earlier pointer, so scopes must not be nested; the busy check in
// process_cmd keeps a second command from opening one.
ANSWER_SCOPE::~ANSWER_SCOPE() {
    g_current_answer = nullptr;
}

QUOTE_DATA::QUOTE_DATA() {
    clear_layer_polygon_cache();
    g_layer_polygons_stale = 1;
}

QUOTE_DATA::~QUOTE_DATA() {
    delete_trace_window();
    clear_layer_polygon_cache();
    // The hook may be empty, as in runs without windows.
    if (result_windows().close_markers)
        result_windows().close_markers();
    // process_cmd compares this global with its own object after a trace wait, so it has to be
    // null once the object is gone.
    if (quote == this)
        quote = nullptr;
}

void QUOTE_DATA::delete_trace_window() {
    IQuoteTraceWindow* window = trace_window;
    // Cleared before dispose, so a call that comes back here while the window goes down finds null
    // and doesn't dispose twice.
    trace_window = nullptr;
    if (window)
        window->dispose();
}

namespace {

// A trace stops growing at this size (a long session of large answers).
constexpr size_t k_max_trace_bytes = 16u << 20;

// The text's lines, each after the prefix, with CR LF line ends.
void append_trace_lines(std::string& out, const char* prefix, const CString& text) {
    std::string t = text.GetString();
    size_t at = 0;
    // "a\r\nb\n" gives two lines, a and b: the first ends at index 2, steps back over the '\r' and
    // goes on at 3. A final line end adds no extra line, and a blank line gives the bare prefix.
    while (at < t.size()) {
        size_t end = t.find('\n', at);
        if (end == std::string::npos)
            end = t.size();
        size_t stop = end;
        if (stop > at && t[stop - 1] == '\r')
            --stop;
        out += prefix;
        out.append(t, at, stop - at);
        out += "\r\n";
        at = end + 1;
    }
}

} // namespace

void QUOTE_DATA::set_trace_file(const CString& path) {
    trace_file = path;
    trace_text.clear();
    if (trace_file.IsEmpty())
        return;
    // Writing the empty file now makes a bad path fail in the verb that named it. The path is
    // copied before trace_file is emptied, because the message still needs it.
    if (!write_text_file(trace_file.GetString(), "")) {
        const CString failed = trace_file;
        trace_file.Empty();
        throw_error("Can't write the trace file '%s'", failed.GetString());
    }
}

bool QUOTE_DATA::record_trace(const COMMAND_REQUEST& request) {
    // No trace and a full trace both count as success. The size is checked before a record is
    // added, so the last record may run past the limit; the closing line then appears once, as
    // later calls return here.
    if (trace_file.IsEmpty() || trace_text.size() >= k_max_trace_bytes)
        return true;
    append_trace_lines(trace_text, "> ", request.command);
    append_trace_lines(trace_text, "  ", request.answer);
    trace_text += "= " + std::to_string(request.code) + "\r\n";
    // The error text is added for failing codes alone: 0 is success and -1 closes the window.
    if (request.code != 0 && request.code != -1 && g_last_error_code != 0)
        append_trace_lines(trace_text, "! ", g_last_error_text);
    if (trace_text.size() >= k_max_trace_bytes)
        trace_text += "The trace ends here: it reached 16 MB.\r\n";
    if (write_text_file(trace_file.GetString(), trace_text.c_str()))
        return true;
    // The folder went away or is full: the trace ends rather than failing every command.
    trace_file.Empty();
    trace_text.clear();
    return false;
}

void QUOTE_DATA::set_current_layer(int layer) {
    current_layer = layer;
    // When stopping silently, the limits apply per layer: with a limit of 50, three layers can
    // give 150 counted lines. Otherwise the count runs on through the whole command.
    if (stop_silently) {
        line_count = 0;
        for (uint32_t& budget : line_budgets)
            budget = line_limit;
    }
}

void QUOTE_DATA::process_cmd(COMMAND_REQUEST& request) {
    request.code = 0;
    if ((DFM_debug_flags & 8) && trace_window) {
        // Kept in a local variable so that the test after the wait reads no member: the wait can
        // end with this object deleted. For the same reason that path returns without record_trace
        // and writes to the caller's request alone.
        QUOTE_DATA* self = this;
        trace_window->wait_for_next(request.command);
        // The quote window may have closed while the line waited: this object is gone then.
        if (quote != self) {
            request.code = 7;
            return;
        }
    }
    // Reached when a command comes in while a handler is still running. current_command and the
    // arguments are left alone, because they belong to the running command.
    if (is_command_running()) {
        show_warning_text(0, true,
                          "Another command is being processed while receiving:\n--- %s ---\n"
                          "The command being processed is:\n--- %s ---",
                          request.command.GetString(), current_command.GetString());
        request.code = 8;
        record_trace(request);
        return;
    }
    current_command = request.command;
    arguments.text = request.command;
    const int unit = current_user_unit();
    const double per_unit = db_units_per(unit);
    // Falls back to 1.0 when the unit size isn't positive, which avoids a division by zero.
    unit_factor = per_unit > 0 ? unit_system_factor(false, is_metric_unit(unit)) / per_unit : 1.0;
    decimals = display_decimals(unit);
    show_progress(nullptr);
    // The counters start afresh with each command, while line_limit keeps its value from one
    // command to the next.
    line_count = 0;
    for (uint32_t& budget : line_budgets)
        budget = line_limit;
    // The error state is reset first, because the test after the handler and record_trace both
    // read g_last_error_code, which could still hold an earlier command's error.
    report_error(0);

    int code = 0;
    try {
        const CString verb = take_protocol_item(arguments);
        if (verb.IsEmpty())
            throw_error("Bad or missing arguments");
        const QUOTE_VERB_HANDLER handler = find_quote_verb(verb);
        if (!handler) {
            show_warning_text(0, true, "Unimplemented command:\n%s", current_command.GetString());
            code = 4;
        } else {
            // Both scopes end before a catch block runs, so g_current_answer is null again there
            // and text sent to append_answer would be dropped.
            ANSWER_SCOPE scope(request.answer);
            UNDO_OFF_SCOPE undo_off;
            handler();
            // A handler may also fail without throwing, by leaving an error code: positive becomes
            // 5, negative 7.
            if (g_last_error_code > 0)
                code = 5;
            else if (g_last_error_code < 0)
                code = 7;
        }
    } catch (const USER_CANCEL_EXCEPTION& e) {
        report_caught_exception(e);
        code = 7;
    } catch (const DEBUG_EXCEPTION&) {
        report_error(15, "Unknown exception");
        code = 5;
    } catch (const KRV_EXCEPTION& e) {
        const KRV_EXCEPTION with_command(request.command + "\n" + e.message());
        report_krv_exception(with_command, nullptr);
        code = 5;
    } catch (const TOO_MANY_ERRORS&) {
        // The line limit was reached: the answer holds exactly the limit's lines.
    } catch (CMemoryException* e) {
        // MFC exceptions are thrown as pointers and have to be deleted by the catcher.
        // CMemoryException derives from CException, so its block must stand before that one.
        e->Delete();
        report_error(15, "Out of memory");
        code = 8;
    } catch (CException* e) {
        report_mfc_exception(e);
        code = 6;
    } catch (const QUOTE_EXCEPTION& e) {
        // The verb's code passes through unchanged and no error is reported, which is how -1
        // reaches the form.
        code = e.code;
    } catch (const std::bad_alloc&) {
        report_error(15, "Out of memory");
        code = 8;
    } catch (...) {
        report_error(15, "Unknown exception");
        code = 5;
    }
    request.code = code;
    // The result is ignored on purpose of the protocol: a trace that can't be written leaves the
    // command's code as it is.
    record_trace(request);
}

void append_answer(const char* format, ...) {
    if (!g_current_answer)
        return;
    va_list args;
    va_start(args, format);
    *g_current_answer += vformat(format, args);
    va_end(args);
}

bool append_counted_answer(const char* format, ...) {
    if (!g_current_answer || !quote)
        return false;
    // With a limit of 50 the 50th line is still written; the next call finds line_count at 50 and
    // is refused. The throw comes before va_start, so no argument list is left open.
    if (quote->line_count >= quote->line_limit) {
        if (quote->stop_silently)
            return false;
        throw TOO_MANY_ERRORS();
    }
    ++quote->line_count;
    va_list args;
    va_start(args, format);
    *g_current_answer += vformat(format, args);
    va_end(args);
    return true;
}

bool append_box_answer(bool error, const lRECT& box) {
    // The arguments are evaluated before append_counted_answer can refuse a null quote, hence the
    // test here.
    return append_counted_answer("%s, %d, %s\n", error ? "Error" : "Warning",
                                 quote ? quote->current_layer : 0, format_box(box).GetString());
}

// ---- The layer polygon cache.

void clear_layer_polygon_cache() {
    layer_polygon_cache().clear();
}

// Changes made while a handler runs are passed over, so a verb that alters copper has to mark the
// cache itself, as commit_and_mark does.
void mark_quote_data_changed(bool modified) {
    if (modified && !is_command_running())
        g_layer_polygons_stale = 1;
}

// S.layer selects the layer. A hit replaces the contents of S with a copy of the stored set; a
// miss loads the layer into S and stores a copy. Both ways S ends with its tree built.
void get_layer_polygons(GRP_QT& S) {
    std::list<CACHE_ENTRY>& cache = layer_polygon_cache();
    // The insertion place that keeps the list ascending: with layers 1 and 3 stored, a search for
    // 2 stops at 3 and the new entry goes between them. end() stands when no higher layer is
    // stored.
    auto before = cache.end();
    if (g_layer_polygons_stale) {
        g_layer_polygons_stale = 0;
        cache.clear();
        before = cache.end();
    } else {
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->layer > S.layer) {
                before = it;
                break;
            }
            if (it->layer == S.layer && it->kind == 1 && it->set) {
                std::unique_ptr<GRP_QT> copy = GRP_QT::from_chain(it->set->groups);
                if (!copy->is_empty()) {
                    S.release(true);
                    S.groups = copy->take_chain();
                    S.recompute_from_chain();
                    S.build_tree();
                    return;
                }
            }
        }
    }
    S.load_layer(false, true, true, 0);
    ++g_layer_polygon_conversions;
    CACHE_ENTRY entry;
    entry.layer = S.layer;
    // Copied before build_tree, while the groups are still in the chain of S. The caller can then
    // change S without touching the cached set.
    entry.set = GRP_QT::from_chain(S.groups);
    cache.insert(before, std::move(entry));
    S.build_tree();
}

void run_file_lines(const std::function<bool()>& line_function) {
    const CString path = next_input_path();
    std::FILE* in = std::fopen(path, "rb");
    // Thrown as a pointer, so process_cmd catches it as CException* and answers with code 6.
    if (!in)
        throw new CFileException(CString("Can't read file '") + path + "'");
    // Saved after the path was taken off, so the verb can still read its remaining arguments once
    // the lines have been run.
    const CString rest = quote->arguments.text;
    CString failed_line;
    bool stopped = false;
    char buffer[4096];
    while (!stopped && std::fgets(buffer, sizeof buffer, in)) {
        CString line(buffer);
        line.Trim();
        if (line.IsEmpty())
            continue;
        if (line.GetLength() > 299)
            line = line.Left(299);
        quote->arguments.text = line;
        try {
            // A false result and a KRV_EXCEPTION count alike: the file stops there, and the error
            // below names the line in place of the exception's own text. Lines already run keep
            // their effect.
            stopped = !line_function();
        } catch (const KRV_EXCEPTION&) {
            stopped = true;
        }
        if (stopped)
            failed_line = line;
    }
    std::fclose(in);
    quote->arguments.text = rest;
    if (stopped)
        throw_error("Error in file '%s':\n%s", path.GetString(), failed_line.GetString());
}
