#pragma once
// Renumbering ("transcoding") of the job's NC tools, merging of routing tools of equal type and
// diameter, the drill report and the per-tool element counts of the visible layers.
//
// Every renumbering goes through apply_tool_renumbering: the tool descriptions move, the drill
// D codes (shape 15) follow their tools, routing-path groups and their paths take the new
// numbers (cached compensated outlines dropped, entry directions rebuilt), the direct use
// counts are recounted with step-and-repeat copies and the pairs go to the report file's
// "Transcoded Tools" section; it is one undo step (or part of the caller's open step) that
// gives the tools, drill D codes and routing paths their old numbers back. A renumbering never
// gives a tool a number that another tool in use keeps: two tools are never merged by a
// renumbering, only by merge_equal_tools.
// Process-wide state: g_tool_transcode_order. User-interface thread only.

#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <set>

// The order last chosen in "Transcode By Size..." (0 at start, not persisted).
extern uint8_t g_tool_transcode_order;

// "Ascending, Ascending By Type, Descending, Descending By Type": the orders 0..3.
extern const char* const k_tool_transcode_order_names;

// The renumbering that order (0..3) gives the used tools: the k-th tool in that order gets k;
// only tools whose number changes are in the map.
std::map<int, int> tool_order_map(int order);
// Renumbers all used tools in the order; the count message ("%d tools transcoded") goes to the
// status line when quiet, else to an information box. Returns the number renumbered.
int transcode_tools_by_order(int order, bool quiet);
// Renumbers the given tools from start: those already in start..start + n - 1 keep their
// numbers, the others in ascending order take the next numbers from start on that no other
// tool in use and no kept tool holds. False, nothing changed, when a number above 255 would be
// needed; out receives the map.
bool transcode_tools_from(int start, const std::set<int>& tools, std::map<int, int>& out);
void apply_tool_renumbering(const std::map<int, int>& map);
// Routing tools (direct uses) of equal type and diameter go to the lowest of their number;
// returns the number of tools merged.
int merge_equal_tools();
// "Merged Tools": similar D codes (9 micron) and equal routing tools merged; the message
// "%d tools merged" in the status line. Returns D codes plus tools merged.
int merge_tools_command(CString* message);
// Recounts every tool's direct uses: each routing-path group adds its paths times the copies
// of its step-and-repeat path.
void recount_direct_tool_uses();
// The drill report into the report file (g_report_file; appended or a new file); shown with
// the program registered for text files when show. False when the report could not be opened.
bool write_drill_report(bool append, bool show);

// The elements that name each tool in the visible layers with data (drill flashes through
// their D code's tool, routing paths their own), step-and-repeat copies counted; layers
// receives the layers in which any was found.
struct TOOL_COUNTS {
    std::map<int, uint32_t> counts;
    std::set<int> layers;
};
TOOL_COUNTS count_tool_elements();
