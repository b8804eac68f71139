/*
 * Fills, reloads and walks the D-code rows through the control's virtual row operations. Rows are
 * renumbered by a rebuild, so reload carries the selection and the current row across it as D-code
 * numbers and turns them back into rows with find_row.
 */
#include "layers_dcodes/DC_LIST_BASE.h"

#include "database/DCODE_TABLE.h"

#include <set>

void DC_LIST_BASE::make_dcode_current(int dcode) {
    int row = find_row(dcode);
    if (row < 0)
        row = first_row;
    select_only_row(row);
    ensure_row_visible(row);
}

void DC_LIST_BASE::fill() {
    const DCODE_TABLE& t = g_dcode_table;
    for (int i = 0; i < t.count; ++i)
        append_row(i, t.index[i].number);
}

void DC_LIST_BASE::reload(bool keep_selection) {
    if (!keep_selection && selected_count() <= 1) {
        refresh_current_row();
        repaint();
        notify_owner();
        return;
    }
    // No D code came or went: the rows are redrawn where they are, the selection untouched.
    if (keep_selection && refresh_unchanged_rows()) {
        ensure_row_visible(current_row());
        notify_owner();
        return;
    }
    // Read before clear_rows, while the old row numbers still mean something.
    const int current = row_dcode(current_row());
    DCODES_LIST picked;
    std::set<int> keep;
    const bool some = selected_dcodes(picked, false);
    if (some)
        picked.for_each_number([&](int n) {
            if (find_dcode(n))
                keep.insert(n);
        });
    set_redraw(false);
    save_order();
    clear_rows();
    fill();
    restore_order();
    if (some)
        for (int n : keep) {
            const int row = find_row(n);
            set_row_selected(row < 0 ? first_row : row, true);
        }
    int r = find_row(current);
    if (r < 0) {
        // Rows ascend by number, so the last row not above the lost number wins: with rows D10,
        // D12 and D20 a lost D15 lands on D12, and a lost D5 falls back to first_row.
        r = -1;
        for (int row = first_row; row <= last_row(); ++row) {
            if (row_dcode(row) > current)
                break;
            r = row;
        }
        if (r < 0)
            r = first_row;
    }
    // select_only_row would wipe the selection just restored, so here the row is only scrolled
    // into view.
    if (some)
        ensure_row_visible(r);
    else
        select_only_row(r);
    set_redraw(true);
    notify_owner();
}

bool DC_LIST_BASE::selected_dcodes(DCODES_LIST& out, bool used_only) const {
    std::vector<int> numbers;
    for (int row : selected_rows()) {
        const int n = row_dcode(row);
        if (used_only) {
            const DIX_DESC* e = find_dcode(n);
            if (!e || !e->is_used())
                continue;
        }
        numbers.push_back(n);
    }
    out.from_numbers(numbers);
    return !numbers.empty();
}

bool DC_LIST_BASE::for_each_selected(const std::function<bool(DIX_DESC&)>& fn) {
    walk_count = 0;
    DCODES_LIST picked;
    if (!selected_dcodes(picked, false))
        return true;
    set_redraw(false);
    const bool all = picked.for_each([&](int n) {
        DIX_DESC* e = find_dcode(n);
        if (e && !fn(*e))
            return false;
        // A number without an entry skips fn yet counts; the one fn refuses does not. With D10,
        // D11 and D12 picked and D11 refused, walk_count ends at 1.
        ++walk_count;
        return true;
    });
    set_redraw(true);
    repaint();
    return all;
}
