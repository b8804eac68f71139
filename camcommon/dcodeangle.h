#pragma once
// Extra rotations of D codes carried by a job file: pairs of D-code number and angle in
// degrees, sorted by number after reading (a block that lists its D codes out of order still
// gives every D code its own angle) and looked up by binary search. Also the two small readers
// of keyword lines ("<keyword> x y [angle]") that the footprint reader uses.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct lPOINT;

class DCODE_ANGLES {
public:
    // Replaces the list by the pairs of one serialised DCodeAngles message; throws
    // std::runtime_error("Failed to parse DCodeAngles") when the bytes are no such message.
    void read(const void* data, size_t size);
    // The angle stored for a D code; 0 when it is not found. A D code listed twice takes the
    // angle that came first in the message.
    double angle_of(int32_t dcode) const;
    bool empty() const { return pairs_.empty(); }
    void clear() { pairs_.clear(); }

private:
    std::vector<std::pair<int32_t, double>> pairs_;
};

// The current line of a keyword reader, its scale factor, and the point and angle read last.
struct KEYWORD_LINE {
    const char* line = "";
    double scale = 1.0;
    int32_t x = 0;
    int32_t y = 0;
    double angle = 0.0;
};

// The position just behind the keyword's first occurrence in the line; throws
// std::runtime_error("Expecting " + keyword) when the line does not hold it.
const char* expect_keyword(const KEYWORD_LINE& reader, const char* keyword);
// After the keyword: x, y and an optional angle (0 when absent), read in the C locale. x and y
// are scaled by the reader's factor, rounded half away from zero, and stored in the reader and
// in out; the angle in the reader. Fewer than two numbers, or a scaled value outside the
// int32 range, throw std::runtime_error("Expecting coordinates").
void read_point_and_angle(KEYWORD_LINE& reader, lPOINT& out, const char* keyword);
