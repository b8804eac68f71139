#pragma once
// D codes as ranges: the runs of consecutive D-code numbers of the table (or of chosen index
// positions), and the reading and writing of one range ("15-17", "200", "All").

#include <vector>

#include "foundation/DC_RANGE.h"
#include "platform/CString.h"

class DCODES_LIST : public std::vector<DC_RANGE> {
public:
    DCODES_LIST() = default;
    // The runs of consecutive numbers in index order: of the whole table when positions is
    // null, else of the D codes at the given index positions.
    DCODES_LIST(const int* positions, int count);
};

// First not above last and both ends valid D-code numbers (error 18 for an invalid end).
bool check_dcode_range(const DC_RANGE& range);
// A prefix of "All" (also the empty text) is the whole table; else "%d-%d" or one number
// (blanks removed) with both ends valid D-code numbers (error 18 otherwise).
bool parse_dcode_range(DC_RANGE& range, const char* text);
// "All" for exactly the whole table without gaps; else "%d-%d" or "%d".
CString format_dcode_range(const DC_RANGE& range);
