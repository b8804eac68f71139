/*
 * Wraps the selected elements, as a job image, into one byte block for the clipboard and turns
 * such a block back into elements of the open job. Pasting takes the copying path backwards and
 * checks the block before it touches the job. The import fills the pending tables first, so that a
 * failed one can be emptied out before anything is committed. The remaining functions forward to
 * whichever access entries are set.
 */
#include "database/element_clipboard.h"

#include "database/DCODE_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/job_file.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <cstring>
#include <limits>
#include <set>

namespace {

constexpr int k_copy_version = 14;
// Nets, step-and-repeat blocks as blocks, the selected table only, displayed groups only.
constexpr uint8_t k_copy_options =
    JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS | JOB_SAVE_SELECTED | JOB_SAVE_DISPLAYED;
// The fixed bytes around the two variable parts: 4 for L, 1 for the 0 byte, 4 for the zero i32 and
// 4 for N.
constexpr size_t k_block_overhead = 13;

void put_le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool fits_coordinate(int64_t v) {
    return v >= -1000000000 && v <= 1000000000;
}

// The D codes that a failed paste added are taken out again once its elements are gone.
void drop_dcodes_added_since(const std::set<int>& before) {
    // A D code that was already unused before the paste is in the set, so it is refused here and
    // stays in the job.
    delete_unused_dcodes_where(
        [&before](const DIX_DESC& d) { return before.find(d.number) == before.end(); });
}

} // namespace

CLIPBOARD_ACCESS& clipboard_access() {
    static CLIPBOARD_ACCESS access;
    return access;
}

std::vector<uint8_t> make_clipboard_block(const CString& reference,
                                          const std::vector<uint8_t>& job) {
    const size_t l = static_cast<size_t>(reference.GetLength());
    constexpr size_t limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    // Each length is bounded before the two are added, so the sum cannot wrap even where size_t
    // has 32 bits.
    if (l > limit || job.size() > limit || l + job.size() > limit - k_block_overhead)
        return {};
    std::vector<uint8_t> block;
    block.reserve(l + job.size() + k_block_overhead);
    put_le32(block, static_cast<uint32_t>(l));
    block.insert(block.end(), reference.GetString(), reference.GetString() + l);
    block.push_back(0);
    put_le32(block, 0);
    put_le32(block, static_cast<uint32_t>(job.size()));
    block.insert(block.end(), job.begin(), job.end());
    return block;
}

bool parse_clipboard_block(const uint8_t* block, size_t size, CString& reference,
                           const uint8_t*& job, size_t& job_size) {
    if (!block || size <= 3)
        return false;
    // In 64 bits: an L near 2^32 must not wrap round to a small offset.
    const uint64_t l = le32(block);
    // This keeps the four bytes of N inside the block and also refuses an empty job: with L = 10 a
    // block of 23 bytes fails, and 24 bytes pass this test.
    if (l + k_block_overhead >= size)
        return false;
    // N stands after L, the text, the 0 byte and the zero i32, at 4 + L + 1 + 4. With L = 10 and a
    // block of 123 bytes it is read at offset 19 and must be 100.
    const uint64_t n = le32(block + l + 9);
    if (n != size - l - k_block_overhead)
        return false;
    const uint8_t* text = block + 4;
    const void* zero = std::memchr(text, 0, static_cast<size_t>(l));
    const size_t text_length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - text)
                                    : static_cast<size_t>(l);
    reference = CString(reinterpret_cast<const char*>(text), static_cast<int>(text_length));
    // The job pointer refers into the caller's block, which must outlive it; nothing is copied.
    job = block + l + k_block_overhead;
    job_size = static_cast<size_t>(n);
    return true;
}

bool copy_elements_to_clipboard(int ref_x, int ref_y) {
    bool ok = false;
    const CLIPBOARD_ACCESS& access = clipboard_access();
    std::vector<uint8_t> job;
    if (access.put_elements &&
        save_job_image(job, k_copy_version, k_copy_options, LAYER_CHOOSER_BASE::all_layers())) {
        const std::vector<uint8_t> block =
            make_clipboard_block(point_to_text(ref_x, ref_y, " ", true), job);
        ok = !block.empty() && access.put_elements(block);
    }
    if (!ok)
        show_error("Can't copy to clipboard");
    return ok;
}

int paste_elements_from_clipboard(int x, int y) {
    const CLIPBOARD_ACCESS& access = clipboard_access();
    std::vector<uint8_t> block;
    if (!access.get_elements || !access.get_elements(block))
        return -1;
    CString reference;
    const uint8_t* job = nullptr;
    size_t job_size = 0;
    if (!parse_clipboard_block(block.data(), block.size(), reference, job, job_size))
        return -1;
    const lPOINT ref = parse_point_with_unit(reference);
    if (ref.is_invalid())
        return -1;
    // Taken in 64 bits because two int coordinates of opposite sign can differ by more than an int
    // holds: 2000000000 minus -2000000000 is 4000000000, which the range check then refuses.
    const int64_t dx = int64_t(x) - ref.x;
    const int64_t dy = int64_t(y) - ref.y;
    if (!fits_coordinate(dx) || !fits_coordinate(dy))
        return -1;
    // Both snapshots must be taken before the import, since it can add D codes and net names that
    // a failure has to take out again.
    std::set<int> dcodes_before;
    for_each_dcode([&dcodes_before](DIX_DESC& d) { dcodes_before.insert(d.number); });
    // The job's net names as they were: the import adds the block's names (or takes its table
    // whole into a job without names) before its elements are read.
    const NAME_ID_MAP nets_before = g_net_table;
    if (!import_job_image(std::vector<uint8_t>(job, job + job_size), "clipboard", 1,
                          static_cast<int>(dx), static_cast<int>(dy), true)) {
        // What a damaged block left half read goes, with the D codes and net names it brought.
        clear_pending_tables();
        // Only unused D codes are deleted, so the pending elements that refer to them have to be
        // cleared first.
        drop_dcodes_added_since(dcodes_before);
        g_net_table = nets_before;
        return -1;
    }
    // Opened only after a successful import, so the failing returns above never leave a step open.
    undo_step(true);
    // Whichever table the elements were copied from, the pasted ones become selected.
    g_db_services.draw_pending_elements(true);
    const int n = commit_pending_to(true, true, true);
    report_operation_count(n, "element", "pasted");
    if (n > 0) {
        g_view_dirty = 1;
        g_db_services.mark_data_changed();
    }
    undo_step(false);
    return n;
}

bool clipboard_has_elements() {
    const CLIPBOARD_ACCESS& access = clipboard_access();
    return access.has_elements && access.has_elements();
}

bool clear_clipboard() {
    const CLIPBOARD_ACCESS& access = clipboard_access();
    return access.clear && access.clear();
}

bool copy_text_to_clipboard(const CString& text) {
    const CLIPBOARD_ACCESS& access = clipboard_access();
    return access.put_text && access.put_text(text);
}

CString clipboard_text() {
    const CLIPBOARD_ACCESS& access = clipboard_access();
    return access.text ? access.text() : CString();
}
