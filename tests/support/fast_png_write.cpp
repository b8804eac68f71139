// Preloaded (LD_PRELOAD) into the processes the tests start, for the outside renderers whose
// pictures the tests compare with ours (gerbv, rsvg-convert, ImageMagick): their PNG files are
// written without row filters, with zlib's fastest run-length compression. The pixels are the
// same (PNG is lossless); the files are larger, and writing and reading them costs a fraction of
// the default, which was more than half of the CPU time of the gerbv comparisons.
#include <dlfcn.h>
#include <png.h>
#include <zlib.h>

extern "C" void png_write_info(png_structrp png, png_const_inforp info) {
    using write_info = void (*)(png_structrp, png_const_inforp);
    static const auto real = reinterpret_cast<write_info>(dlsym(RTLD_NEXT, "png_write_info"));
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    real(png, info);
}
