/*
 * Maps a hole-type word to its tool constant by trying the known spellings in turn; the whole word
 * must match, so "Plated" with a trailing space comes out unmapped.
 */
#include "database/hole_type_words.h"

#include "database/TOOL_TABLE.h"

int parse_hole_type(const CString& word) {
    if (word.CompareNoCase("Plated") == 0)
        return k_tool_plated;
    if (word.CompareNoCase("Non-plated") == 0 || word.CompareNoCase("Non_plated") == 0 ||
        word.CompareNoCase("Unplated") == 0)
        return k_tool_nonplated;
    if (word.CompareNoCase("Tooling") == 0)
        return k_tool_tooling;
    if (word.CompareNoCase("Via") == 0)
        return k_tool_via;
    if (word.CompareNoCase("Rout") == 0)
        return k_tool_rout;
    return k_tool_unmapped;
}
