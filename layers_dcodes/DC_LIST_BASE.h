#pragma once
// The model of every window that lists the job's D codes as rows: the control behind it (a list
// view, later the setup table's grid) implements the row operations; the model adds what all
// D-code lists share: filling the rows in number order, reloading after the D-code table changed
// without losing the selection or the current row, collecting the selected D codes as ranges and
// running a step over the selected D codes. It reads the D-code table; it never changes it
// except that find_or_add_row may create a D code. User-interface thread only.

#include "database/DCODES_LIST.h"

#include <functional>
#include <vector>

struct DIX_DESC;

class DC_LIST_BASE {
public:
    virtual ~DC_LIST_BASE() = default;

    // Index of the first data row and the fallback row of every lookup.
    int first_row = 0;
    // D-code numbers visited by the last for_each_selected.
    int walk_count = 0;

    virtual void clear_rows() = 0;
    virtual void set_redraw(bool on) = 0;
    virtual int last_row() const = 0;
    virtual int selected_count() const = 0;
    virtual void append_row(int index, int dcode) = 0;
    // The row of a D code; a missing D code is created first and its row inserted in number
    // order. first_row when it cannot be created.
    virtual int find_or_add_row(int dcode) = 0;
    // Selected rows in ascending order.
    virtual std::vector<int> selected_rows() const = 0;
    virtual bool is_row_selected(int row) const = 0;
    virtual int current_row() const = 0;
    virtual void ensure_row_visible(int row) = 0;
    virtual void delete_row(int row) = 0;
    virtual void set_row_selected(int row, bool on) = 0;
    // Clears the selection, selects one row (clamped to last_row) and tells the owner.
    virtual void select_only_row(int row) = 0;
    virtual int row_dcode(int row) const = 0;
    // -1 when the D code has no row.
    virtual int find_row(int dcode) const = 0;
    virtual void refresh_current_row() = 0;
    virtual void select_all() = 0;
    // The D code's row (first_row when it has none) as the only selected row, in view.
    virtual void make_dcode_current(int dcode);
    virtual void save_order() {}
    virtual void restore_order() {}
    // Tells the owner that the selection changed (it repaints its aperture preview).
    virtual void notify_owner() = 0;
    // Repaints the control.
    virtual void repaint() = 0;
    // When some rows are selected and the rows are those fill() would make, redraws them in
    // place (the control keeps its selection and current row) and answers true; false leaves
    // everything to a rebuild.
    virtual bool refresh_unchanged_rows() { return false; }

    // One row per D code of the table, in number order.
    void fill();
    // Rebuilds the rows after the D-code table changed. Without keep_selection and with at most
    // one row selected only the current row is refreshed. Otherwise the selected D codes that
    // still exist stay selected and the current row stays on its D code, or on the nearest
    // smaller one when it is gone; when no D code came or went the rows are only redrawn.
    void reload(bool keep_selection);
    // The D codes of the selected rows in row order (only used ones when used_only), as ranges;
    // true when at least one was collected.
    bool selected_dcodes(DCODES_LIST& out, bool used_only) const;
    // fn over the selected D codes that exist, in row order; a false answer ends the walk and
    // the result is false. walk_count counts the numbers visited before that.
    bool for_each_selected(const std::function<bool(DIX_DESC&)>& fn);
};
