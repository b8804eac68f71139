#include "automation/render_members.h"

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "database/aperture_text.h"
#include "database/db_lengths.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/messages.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using json = nlohmann::json;

namespace {

constexpr int k_bad_argument_error = 136;

// Writes all of the bytes at the offset; false on any failure.
bool write_at(int fd, const uint8_t* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

bool db_point(double x, double y, lPOINT& p) {
    int32_t dx = 0, dy = 0;
    if (!std::isfinite(x) || !std::isfinite(y) || !user_to_db_units(x, dx) ||
        !user_to_db_units(y, dy))
        return false;
    p = lPOINT(dx, dy);
    return true;
}

json render_bitmap(AutomationCall& call) {
    lPOINT centre;
    const double dpi = call.arg_double(2);
    const long w = call.arg_long(4), h = call.arg_long(5);
    if (!db_point(call.arg_double(0), call.arg_double(1), centre) || !(dpi > 0) ||
        !std::isfinite(dpi) || w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) {
        report_error(k_bad_argument_error,
                     format_string("center=%.10g, %.10g, dots_per_inch=%.10g, width=%ld, "
                                   "height=%ld",
                                   call.arg_double(0), call.arg_double(1), dpi, w, h)
                         .GetString());
        return 0;
    }
    const std::string layers = call.arg_text(6);
    const uint32_t flags = uint32_t(call.arg_long(7));
    const uint64_t row_bytes = (uint64_t(w) + 15) / 16 * 2;
    const uint64_t planes = render_bitmap_planes(layers.c_str(), flags);
    if (planes == 0 || row_bytes * uint64_t(h) > k_render_member_max_bytes / planes) {
        report_error(k_bad_argument_error, layers.c_str());
        return 0;
    }
    const uint64_t needed = planes * row_bytes * uint64_t(h);
    const int fd = client_mapping(call.arg_long(8), call.arg_long(9), needed);
    if (fd < 0)
        return 0;
    std::vector<uint8_t> planes_out(needed, 0);
    const uint32_t rendered = render_to_buffer(centre.x, centre.y, dpi, int32_t(w), int32_t(h),
                                               layers.c_str(), flags, planes_out.data(), needed);
    // The planes before a failure reach the client as well, as they were drawn.
    if (!write_at(fd, planes_out.data(), needed, 0))
        return 0;
    return rendered != 0 ? 1 : 0;
}

json create_raster(AutomationCall& call) {
    lPOINT corner;
    const double resolution = call.arg_double(2);
    const long w = call.arg_long(3), h = call.arg_long(4);
    if (!db_point(call.arg_double(0), call.arg_double(1), corner) || !(resolution > 0) ||
        !std::isfinite(resolution) || w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) {
        report_error(k_bad_argument_error,
                     format_string("LLx=%.10g, LLy=%.10g, Resolution=%.10g, width=%ld, height=%ld",
                                   call.arg_double(0), call.arg_double(1), resolution, w, h)
                         .GetString());
        return false;
    }
    const uint64_t row_bytes = (uint64_t(w) + 7) / 8;
    if (row_bytes * uint64_t(h) > k_render_member_max_bytes) {
        report_error(k_bad_argument_error, format_string("%ld x %ld", w, h).GetString());
        return false;
    }
    const uint64_t needed = row_bytes * uint64_t(h);
    const int fd = client_mapping(call.arg_long(5), call.arg_long(6), needed);
    if (fd < 0)
        return false;
    std::vector<uint8_t> raster(needed, 0);
    bool plotted = false;
    {
        // Pixels per inch to mils per pixel, whatever the database's resolution.
        RENDER_JOB job(int32_t(w), int32_t(h), 1000.0 / resolution);
        if (!job.ready())
            return false;
        job.place_lower_left(corner);
        plotted = job.render_layers(3);
        if (plotted)
            job.raster().copy_rows_out(raster.data(), raster.size(), uint32_t(row_bytes));
    }
    return plotted && write_at(fd, raster.data(), needed, 0);
}

} // namespace

uint64_t render_bitmap_planes(const char* board_layers, uint32_t flags) {
    // Counted as the renderer reads the list.
    uint64_t planes = (flags & 2) ? 1 : 0;
    ITEM_LIST list(",");
    list.text = board_layers ? board_layers : "";
    for (CString item; !list.text.IsEmpty();)
        if (!list.take_next(item).IsEmpty())
            ++planes;
    return planes;
}

int client_mapping(long file_map, long process_id, uint64_t needed) {
    const CScriptServer* server = g_script_server;
    if (!server || server->peer_pid <= 0 || process_id != server->peer_pid) {
        report_error(k_bad_argument_error,
                     format_string("ProcessID %ld is not the client's", process_id).GetString());
        return -1;
    }
    if (file_map < 0 || size_t(file_map) >= server->passed_descriptors.size()) {
        report_error(
            k_bad_argument_error,
            format_string("FileMap %ld names no file the client passed", file_map).GetString());
        return -1;
    }
    const int fd = server->passed_descriptors[size_t(file_map)];
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        uint64_t(st.st_size) < needed) {
        report_error(k_bad_argument_error,
                     format_string("the client's file holds fewer than the %llu bytes needed",
                                   static_cast<unsigned long long>(needed))
                         .GetString());
        return -1;
    }
    return fd;
}

void install_render_automation_members() {
    set_member_handler("RenderBitmap", render_bitmap);
    set_member_handler("CreateRaster", create_raster);
}
