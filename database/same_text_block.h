#pragma once
// Whether two text blocks say the same: text, font, origin and style. Undo matches a saved text
// block with a live one (or with another saved one) by this.

#include "database/TEXT_BLOCK.h"

inline bool same_text_block(const TEXT_BLOCK& a, const TEXT_BLOCK& b) {
    return a.text == b.text && a.font_name == b.font_name && a.origin == b.origin &&
           a.style == b.style;
}
