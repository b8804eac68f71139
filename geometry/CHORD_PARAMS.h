#pragma once
// Turning arcs into chains of chords: the criterion record CHORD_PARAMS with its four modes, the
// stepping along one arc, and the conversion of every arc edge of a polygon, group or chain.

#include "geometry/lARC.h"

#include <cstdint>
#include <functional>
#include <vector>

class lPOLY;

// Lengths are in database units, converted from the user's values with their units by the
// dialog and automation code that fills the record; CHORD_LENGTH_UNDEFINED marks a length the
// user left undefined.
inline constexpr int32_t CHORD_LENGTH_UNDEFINED = 0x7FFFFFFF;

struct CHORD_PARAMS {
    int32_t mode = -1;          // -1 unset; 0 "Length"; 1 "Angle"; 2 "Bounded angle"; 3 "Sagitta"
    int32_t chord_length = 0;   // maximum chord length (mode 0)
    double angle = 0.0;         // step angle in degrees (mode 1)
    int32_t length_bound = 0;   // chord length (mode 2)
    double bounded_angle = 0.0; // upper bound of the step angle in degrees (mode 2)
    int32_t sagitta = 0;        // maximum height of an arc over its chord (mode 3)

    // The step angle in radians for an arc of radius r (before the clamping of the stepping).
    double step_angle(int32_t radius) const;
    // Chords of an arc in clockwise storage, walked clockwise or counter-clockwise from its
    // traversal start; fn receives each chord.
    void arc_to_chords(const lARC& arc, bool clockwise,
                       const std::function<void(const END_PTS&)>& fn) const;
    std::vector<END_PTS> chords_of_arc(const lARC& arc, bool clockwise) const;
};

// The chord callback: chord, context, whether it is the last chord of the arc.
using CHORD_CALLBACK = void (*)(const END_PTS& chord, void* context, bool last);

// Walks an arc (clockwise storage) in equal angular steps of at most `step` radians (clamped to
// (0, pi/2]; 0, negative or not-a-number steps take half a degree) and calls back with every
// chord from the traversal start to the traversal end; zero-length chords are never emitted. The
// number of chords is capped at MAX_CHORDS_PER_ARC. With `at_most` the count is rounded up, so
// no chord spans more than the step; otherwise it is rounded to the nearest whole number.
inline constexpr int32_t MAX_CHORDS_PER_ARC = 10000;
void lARC_to_chords(const lARC& arc, bool clockwise, double step, CHORD_CALLBACK callback,
                    void* context, bool at_most = false);
void lARC_to_chords_fn(const lARC& arc, bool clockwise, double step,
                       const std::function<void(const END_PTS&)>& fn, bool at_most = false);
