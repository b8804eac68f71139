// The D Codes table's Print...: the print dialog, then the grid drawn page by page as it shows
// on the screen (its proportions kept, header on every page).
#include "layers_dcodes/ui/DC_GRID.h"

#include "layers_dcodes/ui/table_print.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

// Drawing is done in the view's own pixel units: the scale stretches the header's full length to
// the page width, so column widths and row heights are used unchanged.
void DC_GRID::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPainter painter;
    if (!start_table_print(printer, painter, view_, "Print D Code Table"))
        return;
    QHeaderView* header = view_->horizontalHeader();
    const int width = header->length();
    const int row_height = view_->verticalHeader()->defaultSectionSize();
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double scale = page.width() / std::max(width, 1);
    // One row of each page is kept for the header. On a page of 5000 x 7000 device pixels, a table
    // 1000 wide with rows 20 high gets scale 5, room for 70 rows, and so 69 data rows. The outer
    // max keeps the loop's step above zero.
    const int rows_per_page = std::max(1, int(page.height() / scale / row_height) - 1);
    const int rows = model_->rowCount();
    for (int first = 0; first < rows; first += rows_per_page) {
        if (first > 0)
            printer.newPage();
        // Paired with the restore below; otherwise the scale of each page would multiply the one
        // before.
        painter.save();
        painter.scale(scale, scale);
        int y = 0;
        auto draw_row = [&](auto text_of) {
            int x = 0;
            for (int c = 0; c < k_dcode_grid_columns; ++c) {
                const QRect cell(x, y, view_->columnWidth(c), row_height);
                painter.drawRect(cell);
                painter.drawText(cell, Qt::AlignCenter, text_of(c));
                x += view_->columnWidth(c);
            }
            y += row_height;
        };
        draw_row([&](int c) { return model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); });
        for (int r = first; r < std::min(rows, first + rows_per_page); ++r)
            draw_row([&](int c) { return model_->index(r, c).data().toString(); });
        painter.restore();
    }
    painter.end();
}
