#pragma once
// The reference of a panel for a CAMTEK optical-inspection machine. The job frame (the shape) is
// laid out as a grid of camera frames of the chosen pixel size; per board layer of the chosen
// layers every frame is rendered to a one-bit bitmap and stored run-length encoded
// ("SSCCCRRR.BMR"), beside "inf.dat" (the layer and the shape), mask01.dat (the limit frames),
// skip01.dat (frames not rendered), drill01.dat (holes and slots) and "<KiB>.siz", in the folder
// OUTDIR/<job name>/<board layer>/aoi_set/, and the AOI server is told (signal_aoi_server).
//
// Before rendering the job can be mirrored, rotated and stretched to the machine's orientation.
// The job is transformed only when that transform is not the identity, and then a copy of the
// whole job kept in memory brings it back afterwards: elements, apertures, tools, the job frame,
// the limit frames, the selection and the undo stack are as they were. When the copy cannot be
// loaded again it is written to a private file whose name the error gives. Sizes in the files
// are mils; every file is written atomically. User-interface thread only.

#include "geometry/TWO_D_TRANSFORMATION.h"
#include "platform/CString.h"

#include <cstdint>
#include <string>
#include <vector>

class LAYER_CHOOSER_BASE;
struct AOI_PARAMETERS;
class MonoBitmap;

// The pending run of one frame bitmap: bytes of (bit 7 the value, bits 0 to 6 the length
// 1..127); a run never continues into the next row.
class RLE_WRITER {
public:
    explicit RLE_WRITER(std::string& out) : out_(out) {}
    void add_run(int32_t n, int value);
    // A bitmap byte: 0x00 and 0xFF as runs of 8, others bit by bit, most significant first.
    void add_byte(uint8_t byte);
    void end_row();

private:
    void emit();
    std::string& out_;
    int32_t count_ = 0;
    int value_ = 0;
};

// The frame bitmap, rows from the bottom one (height - 1) up to row 0, each width pixels.
std::string encode_frame_bitmap(const MonoBitmap& image, int32_t width, int32_t height);

// The machine's orientation: a mirror (1: x := -x; 2: y := -y; 3: two more quarter turns), the
// rotation by quarter turns and the stretch, in that order.
TWO_D_TRANSFORMATION aoi_matrix(const AOI_PARAMETERS& p);

// Frames along one axis of `size` mils: their count and the overlap in mils (see the .cpp).
void frames_along_axis(double size_mils, double pixel_size, double minimum_overlap_mils,
                       int32_t frame_pixels, bool float_overlap, int32_t& count,
                       double& overlap_mils);

// Lays the grid out over the job frame carried through the AOI matrix: the origin, far corner,
// frame counts and overlaps of the record; the shape's width and height in whole mils. False
// (reported) when a frame is not larger than the minimum overlap.
bool compute_aoi_frames(AOI_PARAMETERS& p, int32_t& width, int32_t& height);

// Writes the reference of the chosen layers. False after an error box (or a user abort).
bool write_aoi_reference(const LAYER_CHOOSER_BASE& chosen);

// The automation member: the layers as text ("All", or numbers and ranges separated by ", ").
bool CAMTEKWriteReference(const char* layers);
