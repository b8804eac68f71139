#pragma once
// Extra rotations of D codes carried by a job file: pairs of D-code number and angle in
// degrees, kept in the stored order and looked up by binary search (a list that is not in
// ascending order is searched as stored, without sorting).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class DCODE_ANGLES {
public:
    // Replaces the list by the pairs of one serialised DCodeAngles message; throws
    // std::runtime_error("Failed to parse DCodeAngles") when the bytes are no such message.
    void read(const void* data, size_t size);
    // The angle stored for a D code; 0 when it is not found.
    double angle_of(int32_t dcode) const;
    bool empty() const { return pairs_.empty(); }
    void clear() { pairs_.clear(); }

private:
    std::vector<std::pair<int32_t, double>> pairs_;
};
