#pragma once
// D codes as ranges: the runs of consecutive D-code numbers of the table (or of chosen index
// positions or numbers), and the D-code range text that users type and read back
// ("15-17, 200, 302-400", "All"). Reads the D-code table; reports error 18 for a number
// outside 4 to 99999 while parsing. User-interface thread only.

#include <functional>
#include <vector>

#include "foundation/DC_RANGE.h"
#include "foundation/ITEM_LIST.h"
#include "platform/CString.h"

class DCODES_LIST : public std::vector<DC_RANGE> {
public:
    DCODES_LIST() = default;
    // One range {dcode, dcode}; 0 gives every D code of the table as runs.
    explicit DCODES_LIST(int dcode);
    // The runs of consecutive numbers in index order: of the whole table when positions is
    // null, else of the D codes at the given index positions.
    DCODES_LIST(const int* positions, int count);

    // The numbers in the given order; a number that continues the previous run (previous + 1)
    // extends it, any other starts a new range. The list is replaced.
    void from_numbers(const std::vector<int>& numbers);
    // The whole text a prefix of "All" (empty included): every D code as runs. Else the items
    // between commas (trimmed, empty ones skipped) each parsed by parse_dcode_range; an item
    // that does not parse ends with false, the ranges before it kept. True when the list is
    // not empty.
    bool from_text(const char* text);
    // "All" when every named number is a D code, every D code is named and the table holds
    // more than one; else the ranges by format_dcode_range joined by ", ".
    ITEM_LIST to_text() const;

    // Numbers held (ranges with first > last hold nothing; overlaps count twice).
    long count() const;
    bool contains(int dcode) const;
    // Every number of every range in list order; stops and answers false at the first false.
    bool for_each(const std::function<bool(int dcode)>& fn) const;
    void for_each_number(const std::function<void(int dcode)>& fn) const;
};

// First not above last and both ends valid D-code numbers (error 18 for an invalid end).
bool check_dcode_range(const DC_RANGE& range);
// A prefix of "All" (also the empty text) is the whole table; else "%d-%d" or one number
// (blanks removed, characters after the numbers ignored) with first not above last and both
// ends valid D-code numbers (error 18 for an invalid end).
bool parse_dcode_range(DC_RANGE& range, const char* text);
// "All" for exactly the whole table without gaps; else "%d-%d" or "%d".
CString format_dcode_range(const DC_RANGE& range);
