#pragma once
// The barcode encoder (zxing-cpp) lives in a shared library of its own, libquillon_barcode.so,
// loaded at the first barcode text (database/barcode_outline.cpp): a program's start does not
// load zxing-cpp and bind its symbols.

#include "database/barcode_outline.h"

#include <string>

extern "C" {
// Encodes the UTF-8 `text` in the barcode format numbered `format` (0 Aztec, 1 Code 39, 2 Code 93,
// 3 Code 128, 4 Data Matrix, 5 ITF, 6 PDF417, 7 QR Code, 8 UPC-A, 9 UPC-E: the order of the
// barcode fonts) with zxing-cpp's default margin and error correction at its smallest size. True
// with the module matrix in *out (row 0 at the bottom); false with the encoder's reason.
bool quillon_barcode_library_encode(int format, const std::string& text, MODULE_MATRIX* out,
                                    std::string* reason);
}
