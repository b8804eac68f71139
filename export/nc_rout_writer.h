#pragma once
// The NC rout writer: routing paths written as tool moves (a rapid move to the plunge point, the
// plunge, the path's edges as linear and circular moves with or without cutter compensation, the
// lead-out and the retract). collect_export_paths gathers the paths of a layer set with their
// step-and-repeat context; the Excellon and Sieb & Meyer rout groups of the NC drill writer are
// written here, and write_routing_path is the language-neutral emitter that those groups and the
// XNC writer drive through three callbacks. Coordinates and codes go through g_coord_writer
// (set up by the caller); text goes to the open output file. User-interface thread only.

#include "export/NC_EXPORT_OPTIONS.h"
#include "foundation/geometry_types.h"

#include <functional>
#include <string>
#include <vector>

class ROUTING_PATH;
struct REGION;
struct SR_BLOCK;
struct lPOLY_EDGE;

// One routing path to write, with the step-and-repeat blocks around it (outermost first; blocks
// of a single copy are left out).
struct EXPORT_PATH {
    std::vector<const SR_BLOCK*> stack;
    const REGION* group = nullptr;
    ROUTING_PATH* path = nullptr;
    int tool = 0;
    int layer = 0;
};

struct SUBLAYER;
// Calls fn for every sub-layer of the layers (1..255, ascending as given) in the shown tables
// (unselected, then selected): the element lists that the NC writers read.
void for_each_nc_sublayer(const std::vector<int>& layers,
                          const std::function<void(const SUBLAYER&)>& fn);

// The routing paths of the layers (1..255, shown tables, blocks entered), in walk order.
std::vector<EXPORT_PATH> collect_export_paths(const std::vector<int>& layers);

// The same stack: the same number of levels and the same blocks.
bool same_sr_stack(const EXPORT_PATH& a, const EXPORT_PATH& b);
// The cutting order of rout paths (the NC writer's and the rout sort's): a stable sort by tool
// (unsigned), layer, step-and-repeat stack (compare_sr_paths) and precedence (0 before every
// other value, then ascending); then each run of two or more paths with equal keys is put in
// nearest-neighbour order: from the current point (the origin at each new layer, else the exit
// point of the previous such run) always the path whose entry point is nearest (rounded
// distance; of equally near paths the earlier one). A run of one path stays where it is.
void sort_export_paths(std::vector<EXPORT_PATH>& paths);
// The stacks' block ids compared entry by entry as signed numbers, a prefix before the longer
// stack: -1, 0 or 1.
int compare_sr_paths(const EXPORT_PATH& a, const EXPORT_PATH& b);
// The rout sort's and the NC writer's names of the two above.
inline void order_rout_paths(std::vector<EXPORT_PATH>& paths) {
    sort_export_paths(paths);
}
inline int compare_sr_stacks(const EXPORT_PATH& a, const EXPORT_PATH& b) {
    return compare_sr_paths(a, b);
}
// The sort key of sort_export_paths: -1, 0 or 1.
int compare_rout_order_keys(const EXPORT_PATH& a, const EXPORT_PATH& b);
// Where the tool plunges (the start of the lead-in, else the compensated path's first vertex)
// and where it leaves the cut (the end of the lead-out, else the closed path's start or the open
// path's last vertex).
lPOINT rout_entry_point(ROUTING_PATH& path);
lPOINT rout_exit_point(ROUTING_PATH& path);
// The travel of the tool over the paths in list order from `start`: each rounded move to a
// path's entry point plus the path's own travel (ROUTING_PATH::length); database units.
double rout_travel_length(const std::vector<EXPORT_PATH>& paths, lPOINT start);

// The three callbacks of write_routing_path: the plunge start point, each edge written (with
// the retract flag only on the final lead-out edge) and the final point.
struct ROUT_CALLBACKS {
    std::function<void(lPOINT)> start;
    std::function<void(const lPOLY_EDGE&, bool retract)> edge;
    std::function<void(lPOINT, bool retract)> end;
};

// Writes one path through the callbacks with the rout option bits (ROUT_*); `sagitta` in
// database units for the arcs-to-chords option. The pending compensation code (40, 41 or 42)
// is left in g_rout_compensation_code for the callbacks (set to -1 once written).
void write_routing_path(ROUTING_PATH& path, bool retract, const ROUT_CALLBACKS& callbacks,
                        uint8_t rout_options, int32_t sagitta);
extern int g_rout_compensation_code;

// The rout groups of the NC drill writer (one tool's paths, any order). `feed_text` gives the
// tool's feed in the language's form (empty when it has none).
void write_excellon_rout_group(std::vector<EXPORT_PATH> paths, const NC_EXPORT_OPTIONS& options,
                               bool last_group,
                               const std::function<std::string(int tool)>& feed_text);
void write_sieb_meyer_rout_group(std::vector<EXPORT_PATH> paths, const NC_EXPORT_OPTIONS& options,
                                 bool last_group,
                                 const std::function<std::string(int tool)>& feed_text);

// The sagitta of the rout options in database units.
int32_t rout_sagitta_db(const NC_EXPORT_OPTIONS& options);
