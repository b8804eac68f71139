// Tracing a QR code at module resolution against tracing the image zxing scales it up to (about
// 2.6 million pixels, the size a raster tracer would be handed). The target: the module trace is
// at least 100 times faster. Before timing, both traces are checked to give the same outline:
// every ring of the image trace is a module ring scaled by the image's module size and moved by
// its margin.

#include "geometry/bit_raster_outline.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string k_text = "https://example.org/quillon/barcode-trace-benchmark?panel=0042";

struct RASTER {
    int w = 0, h = 0;
    std::vector<uint8_t> cells;
};

RASTER qr(int size) {
    const ZXing::BitMatrix m =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).encode(k_text, size, size);
    RASTER r{m.width(), m.height(), std::vector<uint8_t>(size_t(m.width()) * m.height())};
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            r.cells[size_t(r.h - 1 - y) * r.w + x] = m.get(x, y) ? 1 : 0;
    return r;
}

// The set cells' box: {min x, min y, max x, max y}.
std::array<int, 4> set_box(const RASTER& r) {
    std::array<int, 4> box{r.w, r.h, -1, -1};
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (r.cells[size_t(y) * r.w + x])
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                       std::max(box[3], y)};
    return box;
}

// The image's module size and offset come from the boxes of the set cells (zxing scales the
// symbol to the image and keeps a quiet zone of its own choosing); then every ring must map
// exactly.
void check_same_outline() {
    const RASTER small = qr(0), big = qr(1619);
    const std::array<int, 4> a_box = set_box(small), b_box = set_box(big);
    const int scale = (b_box[2] - b_box[0] + 1) / (a_box[2] - a_box[0] + 1);
    const int offset_x = b_box[0] - a_box[0] * scale, offset_y = b_box[1] - a_box[1] * scale;
    const auto a = trace_bit_raster(small.cells, small.w, small.h);
    const auto b = trace_bit_raster(big.cells, big.w, big.h);
    auto map = [&](std::vector<lPOINT> ring) {
        for (lPOINT& p : ring)
            p = {p.x * scale + offset_x, p.y * scale + offset_y};
        return ring;
    };
    bool same = scale > 1 && a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i) {
        same = map(a[i].outline) == b[i].outline && a[i].holes.size() == b[i].holes.size();
        for (size_t k = 0; same && k < a[i].holes.size(); ++k)
            same = map(a[i].holes[k]) == b[i].holes[k];
    }
    if (!same) {
        std::fprintf(stderr, "the module trace and the image trace differ\n");
        std::abort();
    }
}

void BM_QrTraceModules(benchmark::State& state) {
    check_same_outline();
    const RASTER r = qr(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(trace_bit_raster(r.cells, r.w, r.h));
}
BENCHMARK(BM_QrTraceModules)->Unit(benchmark::kMicrosecond);

void BM_QrTraceUpscaledImage(benchmark::State& state) {
    const RASTER r = qr(1619);
    for (auto _ : state)
        benchmark::DoNotOptimize(trace_bit_raster(r.cells, r.w, r.h));
}
BENCHMARK(BM_QrTraceUpscaledImage)->Unit(benchmark::kMicrosecond);

} // namespace
