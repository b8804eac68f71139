// Scan conversion of the rasteriser: polygon fills with arc edges, discs, rings and thick
// segments into a one-bit raster of a typical view size.

#include "geometry/lPOLY.h"
#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/RasterPrimitives.h"
#include "view/RenderState.h"
#include "view/ScanConversion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Puts the shared window, scale and raster state into one known condition before a timed loop. The
// window takes the last pixel index and the raster the pixel count, so 2000 is passed on as 1999
// to one and 2000 to the other.
void setup_window(int32_t w, int32_t h) {
    set_window_size(w - 1, h - 1);
    set_view_scale(1.0, 1.0);
    g_element_raster.set_size(w, h);
    g_element_raster.clear();
    set_draw_style(g_draw_callbacks, 0);
}

void BM_FillCirclePolygon(benchmark::State& state) {
    setup_window(2000, 2000);
    const lPOLY circle(1000, 1000, int(state.range(0)));
    for (auto _ : state) {
        fill_polygon(circle);
        // The filled pixels are never read back; the barrier makes the compiler treat them as
        // needed.
        benchmark::ClobberMemory();
    }
    // Each pass counts the size argument as its items, so ten passes at 1900 report 19000 and the
    // two sizes compare per unit of size.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillCirclePolygon)->Arg(100)->Arg(1900);

void BM_FillStarPolygon(benchmark::State& state) {
    setup_window(2000, 2000);
    std::vector<lPOINT> pts;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        // Even points lie at radius 950 and odd ones at 400, so 64 points give 32 spikes. The
        // count must be even for the last point to alternate with the first.
        const double r = (i & 1) ? 400 : 950;
        pts.push_back({int32_t(1000 + r * std::cos(t)), int32_t(1000 + r * std::sin(t))});
    }
    const lPOLY star(pts.data(), n);
    for (auto _ : state) {
        fill_polygon(star);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillStarPolygon)->Arg(64)->Arg(4096);

// Nothing is drawn, so no window setup is needed. The summed span lengths give the callback a
// visible result; they can pass the int32 range for a circle this large, hence the 64-bit sum.
void BM_SpanIterator(benchmark::State& state) {
    const lPOLY circle(0, 0, 200000);
    for (auto _ : state) {
        int64_t sum = 0;
        for_each_span(&circle, int32_t(state.range(0)),
                      [&](int32_t, int32_t a, int32_t b) { sum += b - a; });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SpanIterator)->Arg(1)->Arg(100);

void BM_DrawDisc(benchmark::State& state) {
    setup_window(2000, 2000);
    PIXEL_SIZE p;
    p.half_width = p.half_height = int32_t(state.range(0));
    // The disc is set once outside the loop, so only the drawing is timed.
    set_disc(p);
    for (auto _ : state) {
        draw_disc(1000, 1000, k_disc_full);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawDisc)->Arg(5)->Arg(50)->Arg(900);

// A pad seen at extreme zoom: an ellipse far wider than the window and only a few rows high.
void BM_DrawFlatDisc(benchmark::State& state) {
    setup_window(2000, 2000);
    set_disc(pixel_radii(1000000000, 3));
    for (auto _ : state) {
        draw_disc(1000, 1000, k_disc_full);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawFlatDisc);

void BM_ThickSegments(benchmark::State& state) {
    setup_window(2000, 2000);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            fill_thick_segment({10 + i * 7, 10}, {1990 - i * 5, 1990}, 12, 12);
        benchmark::ClobberMemory();
    }
    // The 100 must match the inner loop's count for the rate to be per segment.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ThickSegments);

} // namespace
