#pragma once
// The record of a text block: the payload of a kind-7 REGION. It begins with the list holder
// fields (its nested REGIONs are the strokes or shapes of the text), followed by the text
// block's property list, which everything nested in it shares. The element store reads only
// the holder fields, the property list, the font name and the origin; the rest of the text
// block (size, angle, spacing, building the strokes) belongs to the text block code.

#include "database/REGION.h"
#include "platform/CString.h"

// The style fields of a text block that the job file stores with it: the text height in
// database units, the angle, the style's flag byte, its two size words and the scale that
// follows the font name (1 when none).
struct TEXT_STYLE {
    int32_t height = 0;
    double angle = 0.0;
    uint8_t flags = 0;
    int32_t size_words[2] = {0, 0};
    double font_scale = 1.0;
    bool operator==(const TEXT_STYLE&) const = default;
};

struct TEXT_BLOCK : LIST_HOLDER {
    PROP_LIST props;
    CString text;
    CString font_name;
    lPOINT origin;
    TEXT_STYLE style;
    TEXT_BLOCK() { holder_kind = HOLDER_TEXT; }
};

// Frees a text block's nested list, its property list and the record.
void destroy_text_block(TEXT_BLOCK* block);
