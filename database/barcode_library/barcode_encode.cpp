/*
 * Turns a text into a matrix of 0 and 1 cells with zxing-cpp, behind one exported C function that
 * checks the format number, encodes, and copies the bits out.
 */
#include "database/barcode_library/barcode_encode.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>
#include <iterator>

namespace {

// Indexed directly by the caller's format number, which is the font index less the first barcode
// font, so another order here would give existing texts a different kind of barcode.
const ZXing::BarcodeFormat k_formats[] = {
    ZXing::BarcodeFormat::Aztec,   ZXing::BarcodeFormat::Code39,     ZXing::BarcodeFormat::Code93,
    ZXing::BarcodeFormat::Code128, ZXing::BarcodeFormat::DataMatrix, ZXing::BarcodeFormat::ITF,
    ZXing::BarcodeFormat::PDF417,  ZXing::BarcodeFormat::QRCode,     ZXing::BarcodeFormat::UPCA,
    ZXing::BarcodeFormat::UPCE,
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool
quillon_barcode_library_encode(int format, const std::string& text, MODULE_MATRIX* out,
                               std::string* reason) {
    if (format < 0 || format >= int(std::size(k_formats))) {
        *reason = "no such barcode format";
        return false;
    }
    try {
        const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(k_formats[format])
                                          .setMargin(-1)
                                          .setEccLevel(-1)
                                          .encode(text, 0, 0);
        out->width = bits.width();
        out->height = bits.height();
        out->cells.assign(size_t(out->width) * size_t(out->height), 0);
        // Rows are flipped on the way out: with 21 rows, encoder row 0 lands in cell row 20.
        for (int row = 0; row < out->height; ++row)
            for (int col = 0; col < out->width; ++col)
                out->cells[size_t(out->height - 1 - row) * out->width + col] =
                    bits.get(col, row) ? 1 : 0;
        return true;
    } catch (const std::exception& e) {
        *reason = e.what();
        return false;
    }
}
