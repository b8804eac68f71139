#include "foundation/APP_SETTINGS.h"

#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "platform/AtomicOutputFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

APP_SETTINGS g_app_settings;

StoredRect APP_SETTINGS::default_job_frame() const {
    const double units_per_mil = 10.0 * get(settings_field::resolution);
    return StoredRect{0, 0, round_to_int(20000 * units_per_mil),
                      round_to_int(16000 * units_per_mil)};
}
CString g_settings_path;

namespace {

// The resolution word's value when the record is built; defaults in database units use it.
constexpr int64_t k_initial_resolution = 100;

enum FieldType : uint8_t { F_U8, F_U16, F_U32, F_F64, F_VWU };

struct FieldDefault {
    uint32_t offset;
    FieldType type;
    double value;
    int unit;
};

// Every option with its default, in offset order. A field whose offset lies inside a
// VALUE_WITH_UNITS (1173 inside the one at 1164) is written after it, so both defaults hold.
const FieldDefault k_fields[] = {
    {28, F_U32, 84, 0},
    {36, F_U32, 100, 0},
    {40, F_U32, 100000, 0},
    {44, F_U32, 0, 0},
    {48, F_F64, 11.25, 0},
    {56, F_U8, 0, 0},
    {57, F_U8, 9, 0},
    {60, F_U32, 201, 0},
    {64, F_U32, 0, 0},
    {68, F_U8, 64, 0},
    {69, F_U8, 0, 0},
    {72, F_U32, 10000, 0},
    {76, F_U32, 10000, 0},
    {80, F_U8, 2, 0},
    {84, F_U32, 500, 0},
    {88, F_U32, 0, 0},
    {92, F_U32, 0, 0},
    {96, F_U32, 3000, 0},
    {100, F_U8, 66, 0},
    {101, F_U8, 0, 0},
    {102, F_U8, 0, 0},
    {103, F_U8, 0, 0},
    {104, F_U8, 4, 0},
    {108, F_U32, 200000, 0},
    {112, F_U8, 0, 0},
    {113, F_U8, 66, 0},
    {114, F_U8, 81, 0},
    {115, F_U8, 0, 0},
    {116, F_U8, 0, 0},
    {117, F_U8, 0, 0},
    {118, F_U16, 514, 0},
    {120, F_U8, 4, 0},
    {124, F_U32, 501, 0},
    {128, F_U8, 26, 0},
    {129, F_U8, 4, 0},
    {132, F_U32, 5000, 0},
    {136, F_U32, 5000, 0},
    {140, F_U32, 5000, 0},
    {144, F_U32, 5000, 0},
    {148, F_U32, 2500, 0},
    {152, F_U32, 4000, 0},
    {156, F_U32, 8000, 0},
    {160, F_U32, 8000, 0},
    {164, F_U32, 4000, 0},
    {168, F_U32, 2000, 0},
    {172, F_U32, 600, 0},
    {176, F_U32, 1000, 0},
    {180, F_U16, 32776, 0},
    {184, F_U32, 8000, 0},
    {188, F_U8, 1, 0},
    {192, F_U32, 101, 0},
    {196, F_U8, 26, 0},
    {200, F_U32, 300, 0},
    {204, F_U32, 0, 0},
    {208, F_U32, 0, 0},
    {212, F_U32, 0, 0},
    {216, F_U32, 1000, 0},
    {220, F_F64, 0, 0},
    {228, F_F64, 90, 0},
    {236, F_U8, 17, 0},
    {237, F_U8, 0, 0},
    {238, F_U8, 1, 0},
    {239, F_U8, 2, 0},
    {240, F_U32, 0, 0},
    {244, F_U8, 0, 0},
    {245, F_U8, 0, 0},
    {248, F_F64, 0.5, 0},
    {256, F_F64, 0.1, 0},
    {264, F_F64, 1, 0},
    {272, F_F64, 1.5, 0},
    {280, F_U32, 100, 0},
    {284, F_U8, 52, 0},
    {285, F_U8, 1, 0},
    {288, F_U32, 0, 0},
    {292, F_U32, 0, 0},
    {296, F_U32, 260000 * k_initial_resolution, 0},
    {300, F_U32, 200000 * k_initial_resolution, 0},
    {304, F_U32, 0, 0},
    {320, F_U32, 0, 0},
    {336, F_U32, 0, 0},
    {352, F_U32, 0, 0},
    {368, F_U8, 1, 0},
    {372, F_F64, 2, 0},
    {380, F_F64, 1, 0},
    {388, F_U32, 512000, 0},
    {392, F_U8, 2, 0},
    {393, F_U8, 0, 0},
    {394, F_U8, 11, 0},
    {395, F_U8, 2, 0},
    {396, F_U8, 3, 0},
    {397, F_U8, 0, 0},
    {398, F_U8, 0, 0},
    {408, F_U32, 0, 0},
    {416, F_U8, 0, 0},
    {417, F_U8, 0, 0},
    {418, F_U8, 0, 0},
    {419, F_U8, 1, 0},
    {420, F_F64, 1, 0},
    {428, F_U8, 0, 0},
    {429, F_U8, 20, 0},
    {432, F_U32, 33710336, 0},
    {436, F_U8, 4, 0},
    {440, F_U32, 501, 0},
    {444, F_U32, 0, 0},
    {448, F_U32, 0, 0},
    {452, F_U32, 200000 * k_initial_resolution, 0},
    {456, F_U32, 160000 * k_initial_resolution, 0},
    {460, F_U8, 1, 0},
    {461, F_U16, 523, 0},
    {463, F_U8, 5, 0},
    {464, F_U8, 0, 0},
    {465, F_U8, 0, 0},
    {516, F_U32, 0, 0},
    {548, F_U32, 1000, 0},
    {552, F_U8, 32, 0},
    {553, F_U8, 0, 0},
    {554, F_U8, 2, 0},
    {555, F_U8, 0, 0},
    {556, F_U8, 0, 0},
    {557, F_U8, 4, 0},
    {558, F_U32, 3, 0},
    {568, F_F64, 20, 0},
    {576, F_U32, 0, 0},
    {580, F_U32, 0, 0},
    {584, F_U8, 0, 0},
    {588, F_U32, 0, 0},
    {592, F_F64, 0, 0},
    {600, F_U32, 0, 0},
    {604, F_U8, 0, 0},
    {608, F_U32, 0, 0},
    {612, F_U8, 0, 0},
    {614, F_U16, 0, 0},
    {616, F_U32, 0, 0},
    {620, F_U32, 10000, 0},
    {624, F_U32, 2, 0},
    {628, F_U32, 2, 0},
    {632, F_U8, 12, 0},
    {756, F_U32, 33685504, 0},
    {760, F_U8, 4, 0},
    {764, F_U32, 501, 0},
    {768, F_U32, 3000, 0},
    {772, F_U32, 100000, 0},
    {776, F_U8, 4, 0},
    {792, F_F64, 110, 0},
    {800, F_U32, 10000, 0},
    {804, F_U32, 2000, 0},
    {808, F_U32, 1, 0},
    {812, F_U8, 1, 0},
    {813, F_U8, 12, 0},
    {816, F_U8, 0, 0},
    {817, F_U8, 0, 0},
    {818, F_U8, 0, 0},
    {819, F_U8, 16, 0},
    {820, F_U8, 1, 0},
    {821, F_U8, 0, 0},
    {822, F_U8, 2, 0},
    {823, F_U8, 0, 0},
    {824, F_U8, 0, 0},
    {826, F_U16, 0, 0},
    {828, F_U32, 0, 0},
    {832, F_U32, 0, 0},
    {836, F_U32, 0, 0},
    {840, F_U32, 400000, 0},
    {1108, F_U8, 0, 0},
    {1109, F_U8, 0, 0},
    {1110, F_U8, 0, 0},
    {1111, F_U8, 0, 0},
    {1112, F_U32, 200000, 0},
    {1116, F_U8, 1, 0},
    {1124, F_U8, 1, 0},
    {1125, F_U8, 1, 0},
    {1126, F_U8, 0, 0},
    {1127, F_U8, 0, 0},
    {1128, F_U8, 0, 0},
    {1129, F_U8, 0, 0},
    {1130, F_U8, 0, 0},
    {1136, F_U8, 1, 0},
    {1144, F_U32, 2000, 0},
    {1152, F_U8, 0, 0},
    {1156, F_U32, 3000, 0},
    {1160, F_U32, 2000, 0},
    {1164, F_VWU, 0.35, 1},
    {1173, F_U32, 0, 0},
    {1184, F_U32, 0, 0},
    {1188, F_U32, 1, 0},
    {1192, F_U32, 620 * k_initial_resolution, 0},
    {1196, F_U32, 3000 * k_initial_resolution, 0},
    {1200, F_U32, 2, 0},
    {1208, F_U8, 0, 0},
    {1212, F_U32, 1, 0},
    {1216, F_U32, 50 * k_initial_resolution, 0},
    {1220, F_U32, 3, 0},
    {1224, F_U8, 0, 0},
    {1228, F_U32, 0, 0},
    {1232, F_U32, 0, 0},
    {1236, F_U32, 400, 0},
    {1240, F_U32, 0, 0},
    {1244, F_U8, 0, 0},
    {1248, F_U32, 8000, 0},
    {1252, F_U32, 12000, 0},
    {1256, F_U32, -1, 0},
    {1260, F_U32, 31, 0},
    {1264, F_VWU, 0.5, 1},
    {1280, F_U8, 1, 0},
    {1281, F_U8, 0, 0},
    {1284, F_VWU, 5, 1},
    {1300, F_U8, 1, 0},
    {1304, F_VWU, 8, 1},
    {1320, F_U8, 1, 0},
    {1324, F_F64, 0.01, 0},
    {1332, F_U32, 0, 0},
    {1340, F_VWU, 0.5, 1},
    {1356, F_U8, 0, 0},
    {1360, F_U32, 0, 0},
    {1368, F_F64, 0.02, 0},
    {1376, F_U32, 0, 0},
    {1384, F_F64, 0.005, 0},
    {1392, F_U32, 0, 0},
    {1400, F_F64, 0.02, 0},
    {1408, F_U32, 0, 0},
    {1416, F_VWU, 8, 1},
    {1432, F_VWU, 4, 1},
    {1448, F_VWU, 2, 1},
    {1464, F_F64, 0.05, 0},
    {1472, F_U8, 1, 0},
    {1492, F_U8, 0, 0},
    {1493, F_U8, 1, 0},
    {1494, F_U8, 0, 0},
    {1495, F_U8, 0, 0},
    {1496, F_U32, 0, 0},
    {1500, F_U32, 0, 0},
    {1504, F_U8, 0, 0},
    // Transcode report: "In Report File" (2), which without a report file name is
    // "Transcode Report.txt" in the program's own folder, never the folder an import reads.
    {1505, F_U8, 2, 0},
    {1506, F_U8, 0, 0},
    {1507, F_U8, 0, 0},
    {1508, F_U32, 10, 0},
    {1512, F_U8, 0, 0},
    {1513, F_U8, 0, 0},
    {1664, F_U8, 0, 0},
    {1665, F_U8, 0, 0},
    {1666, F_U8, 0, 0},
    {1667, F_U8, 0, 0},
    {1668, F_U32, 4, 0},
    {1672, F_U32, 200, 0},
    {1676, F_U32, 1000, 0},
    {1680, F_U8, 0, 0},
    {1681, F_U8, 0, 0},
    {1682, F_U8, 0, 0},
    {1683, F_U8, 0, 0},
    {1684, F_VWU, 6, 1},
    {1700, F_U8, 0, 0},
    {1708, F_U8, 0, 0},
    {1712, F_VWU, 0.15, 1},
    {1728, F_U8, 0, 0},
    {1729, F_U8, 0, 0},
    {1730, F_U16, 0, 0},
    {1732, F_VWU, 93, 1},
    {1748, F_F64, 10, 0},
    {1760, F_U32, 24, 0},
    {1764, F_VWU, 3, 1},
    {1780, F_U8, 0, 0},
    {1781, F_U8, 0, 0},
    {1784, F_VWU, 8, 1},
    {1800, F_U8, 0, 0},
    {2123, F_U8, 0, 0},
    {2124, F_U32, 0, 0},
    {2128, F_F64, 20, 0},
    {2136, F_U32, 0, 0},
    {2144, F_F64, 16, 0},
    {2152, F_U32, 0, 0},
    {2160, F_VWU, 120, 1},
    {2176, F_U8, 1, 0},
    {2180, F_F64, 5, 0},
    {2188, F_VWU, 10, 1},
    {2204, F_VWU, 2, 1},
    {2220, F_U32, 0, 0},
    {2224, F_U8, 1, 0},
    {2228, F_VWU, 5, 1},
    {2244, F_U32, 100, 0},
    {2248, F_VWU, 50, 1},
    {2264, F_VWU, 50, 1},
    {2280, F_VWU, 300, 1},
    {2296, F_VWU, 0.5, 1},
    {2312, F_U32, 50, 0},
    {2316, F_U8, 0, 0},
    {2320, F_VWU, 1, 1},
    {2336, F_VWU, 250, 1},
    {2352, F_VWU, 5, 1},
    {2368, F_VWU, 2, 1},
    {2384, F_VWU, 0, 1},
    {2400, F_VWU, 1, 1},
    {2416, F_U32, 12, 0},
    {2420, F_U8, 0, 0},
    {2424, F_U32, 1, 0},
    {2428, F_U32, 0, 0},
    {2432, F_VWU, 10, 1},
    {2441, F_U8, 0, 0},
    {2442, F_U8, 0, 0},
    {2444, F_F64, 10, 0},
    {2452, F_F64, 10, 0},
    {2460, F_VWU, 3, 1},
    {2476, F_VWU, 3, 1},
    {2492, F_VWU, 1, 4},
    {2508, F_U8, 3, 0},
    {2516, F_VWU, 4, 1},
    {2524, F_U32, 1, 0},
    {2532, F_F64, 10, 0},
    {2540, F_VWU, 4, 1},
    {2556, F_F64, 2, 0},
    {2564, F_VWU, 1, 1},
    {2572, F_U32, 1, 0},
    {2580, F_U8, 3, 0},
    {2588, F_VWU, 4, 1},
    {2604, F_F64, 10, 0},
    {2612, F_VWU, 4, 1},
    {2628, F_F64, 2, 0},
    {2636, F_VWU, 0.5, 1},
    {2652, F_VWU, 2, 1},
    {2668, F_U8, 3, 0},
    {2676, F_VWU, 4, 1},
    {2684, F_U32, 1, 0},
    {2692, F_F64, 10, 0},
    {2700, F_VWU, 4, 1},
    {2708, F_U32, 1, 0},
    {2716, F_F64, 10, 0},
    {2724, F_VWU, 1, 1},
    {2732, F_U32, 1, 0},
    {2740, F_F64, 1, 0},
    {2748, F_VWU, 3, 1},
    {2764, F_VWU, 7, 1},
    {2780, F_VWU, 0, 1},
    {2796, F_VWU, 15, 1},
    {2812, F_VWU, 300, 1},
    {2828, F_VWU, 5, 1},
    {2844, F_U8, 1, 0},
    {2848, F_U32, 0, 0},
    {2852, F_U8, 1, 0},
    {2853, F_U8, 0, 0},
    {2854, F_U8, 0, 0},
    {2855, F_U8, 1, 0},
    {2856, F_VWU, 60, 1},
    {2872, F_F64, 1, 0},
    {2880, F_F64, 0.5, 0},
    {2888, F_VWU, 0.25, 3},
    {2904, F_F64, 10, 0},
    {2912, F_U8, 0, 0},
    {2913, F_U8, 2, 0},
    {2914, F_U8, 0, 0},
    {2915, F_U8, 0, 0},
    {2916, F_VWU, 10, 1},
    {2932, F_VWU, 12, 1},
    {2948, F_VWU, 90, 1},
    {2964, F_VWU, 4, 1},
    {2980, F_VWU, 1, 1},
    {2996, F_VWU, 10, 1},
    {3012, F_VWU, 40, 1},
    {3028, F_VWU, 100, 1},
    {3044, F_VWU, 1600, 1},
    {3060, F_VWU, 2, 1},
    {3076, F_U32, 2, 0},
    {3080, F_U16, 256, 0},
    {3084, F_VWU, 3, 1},
    {3100, F_U8, 1, 0},
    {3104, F_U32, 9, 0},
    {3108, F_U8, 1, 0},
    {3112, F_VWU, 0, 1},
    // The document's editing commands: the confirmation byte (bit 0 Delete Selected, bit 1
    // Drag And Drop Layers) and the last Extend By.
    {3128, F_U8, 3, 0},
    {3136, F_VWU, 0, 1},
    // The ratio prompt of pads and polygons: aspect ratio, pads smaller than the threshold,
    // a stencil 5 mil thick, thresholds 1.5 (aspect) and 0.66 (area).
    {3224, F_U32, 0, 0},
    {3228, F_U32, 1, 0},
    {3232, F_VWU, 5, 1},
    {3248, F_F64, 1.5, 0},
    {3256, F_F64, 0.66, 0},
    // The export options (export/export_settings.h): X2 and RS-274-D choices, field flags,
    // RS-274X option bytes A and B, MDA byte, misc byte, fill with traces, fill D code, the
    // aperture size thresholds, character coding, drill layers as NC, DXF bits, DPF units and
    // bits.
    {3264, F_U8, 0, 0},
    {3265, F_U8, 0, 0},
    {3266, F_U8, 0x22, 0},
    {3267, F_U8, 0x51, 0},
    {3268, F_U8, 0, 0},
    {3269, F_U8, 0x42, 0},
    {3270, F_U8, 0, 0},
    {3271, F_U8, 0, 0},
    {3272, F_U32, 10, 0},
    {3276, F_U32, 0, 0},
    {3280, F_U32, 400000, 0},
    {3284, F_U8, 0, 0},
    {3285, F_U8, 1, 0},
    {3286, F_U8, 0, 0},
    {3287, F_U8, 0, 0},
    {3288, F_U8, 2, 0},
    // The Select > Special thresholds (app/selection_commands.h), database units: One
    // Dimension Larger and Smaller Than, Range of Sizes low and high, Aperture Diam Larger and
    // Smaller Than, Shorter Than.
    {3296, F_U32, 0, 0},
    {3300, F_U32, 0, 0},
    {3304, F_U32, 0, 0},
    {3308, F_U32, 0, 0},
    {3312, F_U32, 0, 0},
    {3316, F_U32, 0, 0},
    {3320, F_U32, 0, 0},
    // The tolerance of Auto-Align Drill Layers: 2 mil.
    {3328, F_VWU, 2, 1},
    // The import options (gerber_nc_import/import_settings.h): the Gerber import format
    // (leading zeros omitted, absolute, 2.4), text code, interpretation flags (keep all flashes,
    // move the centre of inexact arcs), zero-length draws, end of block, assume D2, data after
    // M02, RS-274X flags, rotation centre, negative start, aperture import flags, autoload,
    // pick and load flags (auto-transcode), C to N, Gerber M00; the drill settings and NC data
    // format (Excellon, absolute, trailing zeros, inch 2.4); HPGL first D code and bits; DXF,
    // GDS-TXT, netlist, bitmap (darker pixels are copper, white from 20 percent) and ODB++.
    {3360, F_U8, 3, 0},
    {3361, F_U8, 2, 0},
    {3362, F_U8, 4, 0},
    {3363, F_U8, 0, 0},
    {3364, F_U8, 0x60, 0},
    {3365, F_U8, 0, 0},
    {3366, F_U8, 0, 0},
    {3367, F_U8, 1, 0},
    {3368, F_U32, 0, 0},
    {3372, F_U8, 0, 0},
    {3373, F_U8, 1, 0},
    {3374, F_U8, 2, 0},
    {3375, F_U8, 0, 0},
    {3376, F_U8, 0, 0},
    {3377, F_U8, 0x08, 0},
    {3378, F_U8, 1, 0},
    {3379, F_U8, 2, 0},
    {3380, F_U32, 501, 0},
    {3384, F_U8, 0, 0},
    {3385, F_U8, 0, 0},
    {3386, F_U8, 0, 0},
    {3387, F_U8, 0, 0},
    {3388, F_U8, 0, 0},
    {3389, F_U8, 0, 0},
    {3390, F_U8, 2, 0},
    {3391, F_U8, 2, 0},
    {3392, F_U8, 4, 0},
    {3396, F_U32, 101, 0},
    {3400, F_U8, 0x1A, 0},
    {3401, F_U8, 0, 0},
    {3402, F_U8, 0, 0},
    {3403, F_U8, 0, 0},
    {3404, F_U8, 0, 0},
    {3405, F_U8, 0, 0},
    {3406, F_U8, 1, 0},
    {3407, F_U8, 0, 0},
    {3408, F_F64, 20.0, 0},
    // ODB++ panel 20 x 16 inch, N pads as holes; GDS-TXT sagitta 1 mil; environment files of
    // version 4 with the Gerber format of the import settings.
    {3584, F_VWU, 20.0, 0},
    {3600, F_VWU, 16.0, 0},
    {3616, F_VWU, 1.0, 1},
    {3632, F_U8, 1, 0},
    {3636, F_U32, 4, 0},
    {3640, F_U8, 0, 0},
    // NC export (export/NC_EXPORT_OPTIONS.h): Excellon with tool parameters, time stamp and the
    // INCH/METRIC line, absolute inch 2.4 with trailing zeros omitted; G90/G91 and M71/M72 on;
    // rout arcs to chords by 2 mil.
    {3648, F_U8, 0, 0},
    {3649, F_U8, 0x61, 0},
    {3650, F_U8, 0x02, 0},
    {3651, F_U8, 2, 0},
    {3652, F_U8, 4, 0},
    {3653, F_U8, 0, 0},
    {3654, F_U8, 1, 0},
    {3655, F_U8, 0, 0},
    {3656, F_U32, 0, 0},
    {3660, F_U32, 0, 0},
    {3664, F_U8, 0, 0},
    {3665, F_U8, 0, 0},
    {3666, F_U8, 0, 0},
    {3667, F_U8, 0, 0},
    {3668, F_U8, 0, 0},
    {3669, F_U8, 0, 0},
    {3670, F_U8, 0, 0},
    {3672, F_U32, 0, 0},
    {3680, F_VWU, 2.0, 1},
    {3982, F_U8, 1, 0},      // soldermask swell mode: fixed amount
    {3983, F_U8, 12, 0},     // soldermask flags: new D codes, heat reliefs
    {3984, F_VWU, 0.5, 1},   // layer compare tolerance
    {4000, F_U32, 50, 0},    // layer compare stop-after count
    {4004, F_U32, 10000, 0}, // soldermask fixed amount
    {4008, F_U32, 2000, 0},  // soldermask D code tolerance
    {4012, F_U8, 1, 0},      // soldermask percentage method: grow XY independently
    {4013, F_U8, 1, 0},      // soldermask rounding index
    // Components validation (analyses/component_validation.h): connectors also, the margin's
    // unit (mil) and the pad spacing's unit (mm), the pad spacing (0.25 in thousandths), the
    // margin (120).
    {4017, F_U8, 1, 0},
    {4018, F_U8, 1, 0},
    {4019, F_U8, 3, 0},
    {4020, F_U32, 250, 0},
    {4024, F_F64, 120.0, 0},
    // The stencil checks (stencil/stencil_ratios.h): the checkplot's decimal digits and the
    // sanity check's allowed centre offset in percent.
    {4200, F_U32, 3, 0},
    {4204, F_F64, 25.0, 0},
    // Draw to flash by example (fabrication/single_shape.h): the autorecord base number.
    {4272, F_U32, 500, 0},
};

// The built-in colour scheme applied to the record's layer colour indexes.
constexpr uint8_t k_scheme_colours[8] = {14, 10, 12, 9, 2, 4, 1, 8};

constexpr uint32_t k_default_colours[11] = {0xFF00FF, 0x0000FF, 0x4080FF, 0x80FF00,
                                            0xFF0080, 0x7DC120, 0xFF0000, 0xFF8000,
                                            0x8000FF, 0x00FFFF, 0xFF80FF};

constexpr const char* k_stencil_texts[10] = {"-5%",    "-5%",    "-5%",    "-5%",    "-5%",
                                             "100mil", "400mil", "100mil", "400mil", "50mil"};

uint8_t default_layer_colour(int layer) {
    if (layer == 0)
        return 2;
    if ((layer >= 1 && layer <= 4) || layer == 135 || layer == 136)
        return 12;
    if (layer == 5)
        return 10;
    if (layer == 6)
        return 15;
    if (layer == 7 || layer == 8 || layer == 148)
        return 14;
    if (layer >= 9 && layer <= 12)
        return 7;
    if (layer == 34 || layer == 139)
        return 4;
    if (layer == 146 || layer == 147)
        return 8;
    if (layer == 149)
        return 13;
    if (layer == 150 || layer == 151)
        return 1;
    if ((layer >= 13 && layer <= 32) || (layer >= 36 && layer <= 134))
        return 7;
    return 3;
}

std::vector<APP_SETTINGS::Hook>& load_hooks() {
    static std::vector<APP_SETTINGS::Hook> hooks;
    return hooks;
}

std::vector<APP_SETTINGS::Hook>& save_hooks() {
    static std::vector<APP_SETTINGS::Hook> hooks;
    return hooks;
}

// True when a file can be created in the folder. A missing folder is not made here (a run that
// never saves would leave it behind empty): it will do when the nearest folder above it that
// exists takes new entries; save makes it then.
bool folder_takes_files(const CString& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder.GetString(), ec)) {
        std::filesystem::path above = std::filesystem::path(folder.GetString());
        while (!above.empty() && !std::filesystem::exists(above, ec) && above.has_parent_path() &&
               above.parent_path() != above)
            above = above.parent_path();
        return std::filesystem::is_directory(above, ec) &&
               ::access(above.c_str(), W_OK | X_OK) == 0;
    }
    std::string probe = std::string(folder.GetString()) + "XXXtmpXXXXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// The settings file's folder, made private to the user when it is missing.
void make_settings_folder(const CString& path) {
    const CString folder = folder_of(path.GetString());
    std::error_code ec;
    if (folder.IsEmpty() || std::filesystem::exists(folder.GetString(), ec))
        return;
    if (std::filesystem::create_directories(folder.GetString(), ec))
        ::chmod(folder, 0700);
}

} // namespace

APP_SETTINGS::APP_SETTINGS() {
    reset_to_defaults();
}

void APP_SETTINGS::reset_to_defaults() {
    image_.fill(0);
    set(settings_field::signature1, k_signature1);
    set(settings_field::signature2, k_signature2);
    set(settings_field::layout_version, k_version);
    set(settings_field::image_size, k_image_size);
    for (const FieldDefault& f : k_fields) {
        switch (f.type) {
        case F_U8:
            image_[f.offset] = uint8_t(int64_t(f.value));
            break;
        case F_U16:
            set(Setting<uint16_t>{f.offset}, uint16_t(int64_t(f.value)));
            break;
        case F_U32:
            set(Setting<uint32_t>{f.offset}, uint32_t(int64_t(f.value)));
            break;
        case F_F64:
            set(Setting<double>{f.offset}, f.value);
            break;
        case F_VWU:
            set(Setting<VALUE_WITH_UNITS>{f.offset}, VALUE_WITH_UNITS{f.value, f.unit});
            break;
        }
    }
    std::array<uint8_t, 256> colours{};
    for (int layer = 1; layer < 256; ++layer)
        colours[layer] = k_scheme_colours[layer % 8];
    set(settings_field::layer_colours, colours);
    std::array<uint32_t, 11> rgb;
    std::copy(std::begin(k_default_colours), std::end(k_default_colours), rgb.begin());
    set(settings_field::analysis_colours, rgb);
    set_text(settings_field::scale_text_offset, settings_field::scale_text_size, "1 inch");
    for (int i = 0; i < 10; ++i)
        set_text(settings_field::stencil_texts_offset + i * settings_field::stencil_text_size,
                 settings_field::stencil_text_size, k_stencil_texts[i]);
    LOGFONT font{};
    font.lfHeight = -13;
    font.lfWeight = 400;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 0x22;
    std::strcpy(font.lfFaceName, "Verdana");
    set(settings_field::layer_bar_font, font);
    reset_layer_colours();
}

CString APP_SETTINGS::get_text(uint32_t offset, uint32_t size) const {
    const char* p = reinterpret_cast<const char*>(image_.data() + offset);
    return CString(p, int(strnlen(p, size)));
}

void APP_SETTINGS::set_text(uint32_t offset, uint32_t size, const char* text) {
    char* p = reinterpret_cast<char*>(image_.data() + offset);
    std::memset(p, 0, size);
    std::strncpy(p, text ? text : "", size - 1);
}

void APP_SETTINGS::reset_layer_colours() {
    std::array<uint8_t, 255> colours;
    for (int layer = 0; layer < 255; ++layer)
        colours[layer] = default_layer_colour(layer);
    set(settings_field::default_layer_colours, colours);
}

ScaleTextValue APP_SETTINGS::parse_scale_text() const {
    CString text = get_text(settings_field::scale_text_offset, settings_field::scale_text_size);
    std::vector<CString> words;
    int pos = 0;
    for (CString word = text.Tokenize(" ", pos); pos >= 0; word = text.Tokenize(" ", pos))
        words.push_back(word);
    if (words.empty() || words.size() > 2)
        return {0, 1.0};
    double factor = std::strtod(words[0], nullptr);
    if (!(factor > 0))
        factor = 1.0;
    int unit = 0;
    if (words.size() == 2) {
        const CString& w = words[1];
        if (w == "mil")
            unit = 1;
        else if (w == "cm")
            unit = 2;
        else if (w == "mm")
            unit = 3;
        else if (w == "micron")
            unit = 4;
    }
    return {unit, factor};
}

int APP_SETTINGS::count_if_enabled() const {
    return get(settings_field::count_enabled_flag) ? get(settings_field::enabled_count) : 0;
}

namespace {

bool metric_display(const APP_SETTINGS& s) {
    return s.get(settings_field::user_unit) >= 2;
}

int32_t compact_length(const APP_SETTINGS& s, uint32_t offset) {
    auto v = s.get(Setting<VALUE_WITH_UNITS>{offset});
    int unit = v.unit >= 0 && v.unit <= 4 ? v.unit : 1;
    double mils = v.value * unit_conversion_factor(unit, k_unit_mil);
    // Tenths of a mil, or (2.54 hundredths of a millimetre per mil) microns.
    double display = metric_display(s) ? mils * 2.54 : mils;
    return round_to_int(display * 10.0);
}

void store_compact_length(APP_SETTINGS& s, uint32_t offset, int32_t compact) {
    VALUE_WITH_UNITS v{};
    if (metric_display(s)) {
        v.value = compact / 1000.0;
        v.unit = 3;
    } else {
        v.value = compact / 10.0;
        v.unit = 1;
    }
    s.set(Setting<VALUE_WITH_UNITS>{offset}, v);
}

} // namespace

SettingsCompactRecord APP_SETTINGS::to_compact_record() const {
    SettingsCompactRecord r{};
    r.word_a = get(Setting<uint16_t>{614});
    r.word_b = get(Setting<uint16_t>{616});
    r.length_a = compact_length(*this, 2248);
    r.length_b = compact_length(*this, 2264);
    r.flag = get(Setting<uint8_t>{1708}) ? 1 : 0;
    r.length_c = compact_length(*this, 2280);
    return r;
}

void APP_SETTINGS::from_compact_record(const SettingsCompactRecord& r) {
    set(Setting<uint16_t>{614}, r.word_a);
    set(Setting<uint16_t>{616}, r.word_b);
    store_compact_length(*this, 2248, r.length_a);
    store_compact_length(*this, 2264, r.length_b);
    set(Setting<uint8_t>{1708}, uint8_t(r.flag ? 1 : 0));
    store_compact_length(*this, 2280, r.length_c);
}

void APP_SETTINGS::add_load_hook(Hook hook) {
    load_hooks().push_back(std::move(hook));
}

void APP_SETTINGS::add_save_hook(Hook hook) {
    save_hooks().push_back(std::move(hook));
}

void APP_SETTINGS::persist(int mode, const char* name) {
    if (mode == 1) {
        CString folder = settings_folder();
        g_settings_path = full_path_name_based_on_model(CString(folder) + name + ".cfg", nullptr);
        if (!folder_takes_files(folder_of(g_settings_path)))
            show_error("Cannot write file for persisting settings:\n\"%s\"\nSettings will not be "
                       "saved when you close the application.\nSet the Windows environment "
                       "variable KORVATH_HOME to a writable folder.",
                       g_settings_path.GetString());
        load(g_settings_path);
        return;
    }
    if (g_settings_path.IsEmpty())
        return;
    if (mode == 2) {
        ::unlink(g_settings_path);
        g_settings_path.Empty();
        return;
    }
    save(g_settings_path);
}

void APP_SETTINGS::load(const CString& path) {
    FILE* f = std::fopen(path, "rb");
    if (f) {
        uint32_t header[5];
        if (std::fread(header, 1, sizeof header, f) == sizeof header && header[0] == k_signature1 &&
            header[1] == k_signature2 && header[3] == k_version && header[4] >= k_header_size) {
            uint32_t wanted = std::min(header[4], k_image_size) - k_header_size;
            std::vector<uint8_t> body(wanted);
            // A file shorter than its header claims fills only what it holds.
            size_t got = std::fread(body.data(), 1, wanted, f);
            std::memcpy(image_.data() + k_header_size, body.data(), got);
        }
        std::fclose(f);
    }
    static const APP_SETTINGS defaults;
    apply_defaults_where_damaged(defaults);

    RESOLUTION = get(settings_field::resolution);
    g_verbosity = get(settings_field::messages_mode);
    set_display_unit(get(settings_field::user_unit));
    const StoredRect frame = get(settings_field::job_frame);
    if (frame.x2 <= frame.x1 || frame.y2 <= frame.y1)
        set(settings_field::job_frame, default_job_frame());
    for (const Hook& hook : load_hooks())
        hook(*this);
}

// A damaged file with a valid header must not bring nonsense into the program: every field
// with a checkable range falls back to its default when the stored value is outside it.
void APP_SETTINGS::apply_defaults_where_damaged(const APP_SETTINGS& d) {
    set(settings_field::signature1, k_signature1);
    set(settings_field::signature2, k_signature2);
    set(settings_field::layout_version, k_version);
    set(settings_field::image_size, k_image_size);
    for (const FieldDefault& f : k_fields) {
        if (f.type == F_F64) {
            Setting<double> field{f.offset};
            if (!std::isfinite(get(field)))
                set(field, d.get(field));
        } else if (f.type == F_VWU) {
            Setting<double> value{f.offset};
            if (!std::isfinite(get(value)))
                set(value, d.get(value));
            // The unit word of the length at 1164 shares its bytes with NC options.
            Setting<int32_t> unit{f.offset + 8};
            if (f.offset != 1164 && (get(unit) < 0 || get(unit) > 4))
                set(unit, d.get(unit));
        }
    }
    auto resolution = get(settings_field::resolution);
    if (resolution != 100 && resolution != 1000)
        set(settings_field::resolution, d.get(settings_field::resolution));
    auto unit = get(settings_field::user_unit);
    if (unit < 0 || unit > 4)
        set(settings_field::user_unit, d.get(settings_field::user_unit));
    auto messages = get(settings_field::messages_mode);
    if (messages < -1 || messages > 2)
        set(settings_field::messages_mode, d.get(settings_field::messages_mode));
    auto undo = get(settings_field::undo_memory_limit);
    if (undo == 0)
        set(settings_field::undo_memory_limit, d.get(settings_field::undo_memory_limit));
    else if (undo > 838860800u)
        set(settings_field::undo_memory_limit, 838860800u);
    // Colour indexes name entries of the 16-entry palette.
    for (uint32_t i = 0; i < 256; ++i)
        if (image_[844 + i] > 15)
            image_[844 + i] = d.image_[844 + i];
    for (uint32_t i = 0; i < 255; ++i)
        if (image_[1868 + i] > 15)
            image_[1868 + i] = d.image_[1868 + i];
    // Texts must end inside their fields.
    auto check_text = [&](uint32_t offset, uint32_t size) {
        if (std::memchr(image_.data() + offset, 0, size) == nullptr)
            std::memcpy(image_.data() + offset, d.image_.data() + offset, size);
    };
    check_text(settings_field::scale_text_offset, settings_field::scale_text_size);
    for (uint32_t i = 0; i < 10; ++i)
        check_text(settings_field::stencil_texts_offset + i * settings_field::stencil_text_size,
                   settings_field::stencil_text_size);
    check_text(settings_field::layer_bar_font.offset + offsetof(LOGFONT, lfFaceName), 32);
}

void APP_SETTINGS::save(const CString& path) {
    set(settings_field::resolution, RESOLUTION);
    for (const Hook& hook : save_hooks())
        hook(*this);
    set(settings_field::signature1, k_signature1);
    set(settings_field::signature2, k_signature2);
    set(settings_field::layout_version, k_version);
    set(settings_field::image_size, k_image_size);
    make_settings_folder(path);
    if (!write_file_atomically(path, image_.data(), k_image_size))
        ask_warning(5, 0, path.GetString());
}
