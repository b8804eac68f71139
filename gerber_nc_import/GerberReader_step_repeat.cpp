// The step-and-repeat levels of the Gerber reader and the bound on the elements they place.

#include "foundation/messages.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/reader_limits.h"

#include <algorithm>

void GerberReader::sr_push(int64_t nx, int64_t ny, const lPOINT& step, const CString& text) {
    // Counts come clamped to 1e9 each, so their product fits; the product with the levels
    // around it is formed only when it stays within the limit.
    const int64_t copies = nx * ny;
    if (copies > k_max_step_repeat_placements / sr_copies_) {
        sr_statement_ = text;
        step_repeat_too_large(copies > k_max_step_repeat_placements ? copies : copies * sr_copies_,
                              true);
    }
    sr_levels_.push_back(copies);
    sr_copies_ *= copies;
    sr_statement_ = text;
    sink_->step_repeat_push(int(nx), int(ny), step);
}

void GerberReader::sr_pop(bool close_all) {
    if (close_all)
        sr_levels_.clear();
    else if (!sr_levels_.empty())
        sr_levels_.pop_back();
    sr_copies_ = 1;
    for (const int64_t n : sr_levels_)
        sr_copies_ *= n;
    sink_->step_repeat_pop(close_all);
}

void GerberReader::count_placement() {
    // A move draws nothing; every other block may draw its aperture once per copy.
    if (current_d_ != 2) {
        // The blocks of one D code come in runs: its count is looked up once per run.
        if (points_dcode_ != current_dcode_) {
            const auto it = dcode_points_.find(current_dcode_);
            points_dcode_ = current_dcode_;
            points_of_dcode_ = it != dcode_points_.end() ? it->second : 0;
        }
        if (!open_block_points_.empty()) {
            // A block being read draws nothing yet: what its objects will draw (one element
            // each, or what their custom aperture or block draws) counts at each of its flashes.
            uint64_t& drawn = open_block_points_.back();
            drawn = std::min(k_max_file_drawn_shape_points + 1,
                             drawn + std::max<uint64_t>(points_of_dcode_, 1));
        } else if (points_of_dcode_ != 0) {
            // At most 10^8 copies of at most a few million points: no overflow.
            drawn_points_ += uint64_t(sr_copies_) * points_of_dcode_;
            if (drawn_points_ > k_max_file_drawn_shape_points) {
                CString text;
                text.Format("D%d: the elements of this file would draw more than %llu primitives "
                            "and vertices of custom apertures",
                            int(current_dcode_), (unsigned long long)k_max_file_drawn_shape_points);
                note_problem(format_message(true, 142, text.GetString()));
                report_error(142, text.GetString());
                abort_read(-1);
            }
        }
    }
    if (sr_levels_.empty())
        return;
    // Both terms are at most the limit, so the sum cannot overflow.
    sr_placements_ += sr_copies_;
    if (sr_placements_ > k_max_step_repeat_placements)
        step_repeat_too_large(sr_copies_, false);
}

void GerberReader::step_repeat_too_large(int64_t copies, bool in_parameter) {
    CString text;
    text.Format("%s\n%lld copies: more than %lld elements would be placed by step and repeat",
                sr_statement_.GetString(), (long long)copies,
                (long long)k_max_step_repeat_placements);
    note_problem(format_message(true, 74, text.GetString()));
    report_error(74, text.GetString());
    if (in_parameter)
        throw ParamAbort{-1};
    abort_read(-1);
}
