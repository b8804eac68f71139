#pragma once
// Barcode texts: the text is encoded with zxing-cpp into its module matrix, and the set modules
// are traced exactly (geometry/bit_raster_outline.h) into polygon groups with holes, scaled to the
// text's box, turned and mirrored about the box's centre.
//
// The box of a barcode text runs from its insertion point (the lower-left corner of the
// unrotated code) to (x + round(height x aspect), y + height); the aspect is width over height
// and forced to 1 for Aztec and QR Code. Pure functions of their arguments (zxing keeps no state
// between calls); any thread.

#include "database/TEXT_BLOCK.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <string>
#include <vector>

// What the barcode builder reads of a text.
struct BARCODE_TEXT {
    std::string text; // UTF-8
    std::string style;
    int32_t height = 0;
    double aspect = 1.0;
    double angle = 0.0;
    bool mirrored = false;
    lPOINT at;

    static BARCODE_TEXT of_block(const TEXT_BLOCK& block);
};

// The module matrix zxing-cpp makes for a barcode text, with its default margin and error
// correction, at its smallest size (row 0 at the bottom; 1 = a set module).
struct MODULE_MATRIX {
    int width = 0, height = 0;
    std::vector<uint8_t> cells;
};
// Throws KRV_EXCEPTION: "Unknown barcode format" for a style that is no barcode, "Barcode text
// is not valid UTF-8" (naming the byte), or "Barcode text refused: <the encoder's reason>".
MODULE_MATRIX encode_barcode(const BARCODE_TEXT& text);

// The outline of a barcode text in database units (outlines counter-clockwise, holes
// clockwise); throws as encode_barcode, and "Barcode height must be positive" for a height
// below 1 or a box that leaves the coordinate range.
lPOLYGROUP_CHAIN build_barcode_outline(const BARCODE_TEXT& text);

// The unrotated box of a barcode text (see above).
lRECT barcode_text_box(const BARCODE_TEXT& text);
