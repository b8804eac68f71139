#pragma once
// The cutting precedence of a routing path and the plunge point nearest a point. The precedence
// is kept in the path's spare word (saved with the job): 0 means no preference, smaller positive
// numbers are cut first.

#include "geometry/ROUTING_PATH.h"

inline int32_t rout_precedence(const ROUTING_PATH& path) {
    return static_cast<int32_t>(path.spare);
}
inline void set_rout_precedence(ROUTING_PATH& path, int32_t precedence) {
    path.spare = static_cast<uint32_t>(precedence);
}
// Where the tool plunges: the start of the lead-in when the path has a lead, else the first
// vertex of the compensated path.
inline lPOINT rout_plunge_point(ROUTING_PATH& path) {
    return path.lead.mode != 0 ? path.lead_in.start_point() : path.start_point();
}
// The plunge point nearest p: an open path's nearer end (the first on a tie), a closed path's
// nearest boundary point; false when the path already starts there.
inline bool set_plunge_near(ROUTING_PATH& path, lPOINT p) {
    return path.set_start_near(p, false);
}
