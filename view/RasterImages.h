#pragma once
// Finished rasters as bitmap-file images (DibImage, foundation/bmp_files.h): a one-bit raster
// becomes a 1-bit image whose set pixels are white (palette entry 1) and clear pixels black; a
// colour frame becomes a 24-bit image. Only the raster's width is kept (its padding columns are
// dropped). Throws KRV_EXCEPTION when the raster is too large for a bitmap file.

#include <cstdint>

struct DibImage;
class MonoBitmap;
class RgbFrame;

void mono_to_bmp_image(const MonoBitmap& raster, DibImage& out);
void frame_to_bmp_image(const RgbFrame& frame, DibImage& out);
// A bitmap-file image as a one-bit raster: a pixel is set when its colour is light (the sum of
// its three components above 382), or dark with dark_is_set. 1-bit images with the palette
// {black, white} are copied row by row.
void mono_from_bmp_image(const DibImage& image, MonoBitmap& out, bool dark_is_set = false);
// The colour of a pixel (row 0 at the top) as 0x00BBGGRR.
uint32_t dib_colour_at(const DibImage& image, int32_t x, int32_t y);
// Writes the raster as a 1-bit bitmap file; dots_per_inch 0 writes no resolution; inverted
// writes every pixel inverted (the raster itself is not changed). The rows go to the file one
// by one, so no copy of the raster is made. False when the raster has no buffer, its rows would
// not fit in a bitmap file, or the file cannot be written (the old one then stays).
bool save_mono_as_bmp(const char* path, const MonoBitmap& raster, double dots_per_inch,
                      bool inverted = false);
bool save_frame_as_bmp(const char* path, const RgbFrame& frame, double dots_per_inch);
