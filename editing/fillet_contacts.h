#pragma once
// Where the traces of a layer meet the pads of one D code, as filleting walks them: a contact finder
// on plain data (the pads and trace segments handed in). The shared finder of the fabrication
// services (fabrication/trace_pad_contacts.h) does the same on the database's own tables; filleting
// is to move onto it, and this file to go.
//
// A pad's zone is the area within which a trace of the current width touches the pad: the pad's
// outline grown by half the trace width, in one of four classes (round, rectangle, oblong along
// X, oblong along Y). For every trace segment the finder lists the points where it enters and
// leaves the zones of the candidate pads (`INT_P`, kind entry, exit or covered), ordered along the
// segment (`order_segment`); of overlapping pads only the outermost entry and exit stay, the inner
// ones are covered, and a segment that lies wholly inside one zone gives one covered marker. The
// contacts of one trace form a run; the callers walk the runs and turn contacts into new elements.
// Crossing points are the exact crossings of the segment with the zone outline, rounded half away
// from zero. No database access: the callers hand in the pads and trace segments. User-interface
// thread only (plain data otherwise).

#include "geometry/geometry_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct APERTURE;

namespace fillet_contacts {

enum : uint8_t {
    PAD_ZONE_ROUND = 0,
    PAD_ZONE_RECTANGLE = 1,
    PAD_ZONE_OBLONG_X = 2,
    PAD_ZONE_OBLONG_Y = 3,
    PAD_ZONE_UNSUPPORTED = 9,
};

// The zone class of a pad aperture and half its X and Y size (rounded up, rotation included).
struct PAD_ZONE_CLASS {
    uint8_t zone_class = PAD_ZONE_UNSUPPORTED;
    lPOINT half_extent;
};

// The class by shape letter (`shape` is the shape code to classify, which callers may map from the
// aperture's own): C, H, ? and N round; S, R, E and Q rectangle; O and X oblong along the longer
// side; T unsupported; any other shape (custom ones included) unsupported when strict, else a
// rectangle. False when unsupported.
bool classify_pad_zone(const APERTURE& pad, int shape, bool strict, PAD_ZONE_CLASS& out);

// Orders a segment's ends: by x then y when |dx| >= |dy|, else by y then x.
END_PTS order_segment(const END_PTS& segment);

enum : int32_t { CONTACT_ENTRY = 0, CONTACT_EXIT = 1, CONTACT_COVERED = 2 };

// One contact of a trace segment with a pad zone.
struct INT_P {
    lPOINT at;      // the contact point (the segment start for a covered marker)
    lPOINT seg_p1;  // the ordered segment
    lPOINT seg_p2;
    uint32_t element = 0; // the caller's trace number
    uint32_t pad = 0;     // the pad's index in the finder plus one; 0 for a covered marker
    int32_t dcode_slot = 0;
    int32_t half_width = 0; // half the trace aperture's X size
    int32_t kind = CONTACT_COVERED;
};

struct CONTACT_PAD {
    lPOINT pos;
    uint32_t id = 0; // the caller's own number
};

struct CONTACT_TRACE {
    END_PTS seg;
    int32_t half_width = 0;
    int32_t slot = 0;
    uint32_t element = 0;
};

class TRACE_PAD_CONTACTS {
public:
    // The candidate pads of one D code (kept sorted by x) and their zone class.
    TRACE_PAD_CONTACTS(const PAD_ZONE_CLASS& zone, std::vector<CONTACT_PAD> pads);

    // Appends the contacts of one trace segment; returns how many were added (a covered marker
    // counts).
    size_t add_segment(const CONTACT_TRACE& trace);

    const std::vector<INT_P>& contacts() const { return contacts_; }
    std::vector<INT_P>& contacts() { return contacts_; }
    const CONTACT_PAD& pad_of(const INT_P& contact) const { return pads_[contact.pad - 1]; }
    // The end (one past) of the run of contacts that starts at `first`.
    size_t run_end(size_t first) const;

    // Whether the point lies in the zone of a pad at `centre` for a trace of that half width.
    bool point_in_zone(const lPOINT& p, const lPOINT& centre, int32_t half_width) const;

    // Points at the pads for the run starting at `first`: for each contact not covered, the point
    // at the distance (half width + offset) from the contact towards the pad's position (an exit
    // at the segment start is skipped). Calls `emit` with each point and its contact; returns
    // how many were emitted.
    int emit_points(size_t first, int32_t offset,
                    const std::function<void(const lPOINT&, const INT_P&)>& emit) const;

private:
    struct ZONE {
        double hx = 0, hy = 0, core = 0, radius = 0;
        int64_t ihx = 0, ihy = 0, icore = 0, iradius = 0;
    };
    ZONE zone_for(int32_t half_width) const;
    bool inside(const ZONE& z, const lPOINT& p, const lPOINT& c) const;
    // The parameter interval [t0, t1] of the segment's line inside the zone; false when none.
    bool crossing_interval(const ZONE& z, const END_PTS& s, const lPOINT& c, double& t0,
                           double& t1) const;

    PAD_ZONE_CLASS zone_;
    std::vector<CONTACT_PAD> pads_;
    std::vector<INT_P> contacts_;
};

} // namespace fillet_contacts
