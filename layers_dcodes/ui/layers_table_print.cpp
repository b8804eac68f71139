// The start of a table's printing, and the Layers Table's print button: the print dialog, then the
// rows as the table shows them (row labels, column titles on every page, the grey of rows without
// data), under the title "Layers" and the job's title. The same cell texts serve the table's
// copy of the selected rows.
#include "layers_dcodes/ui/CSetupLayers.h"

#include "foundation/messages.h"
#include "layers_dcodes/layers_table_rows.h"
#include "layers_dcodes/ui/table_print.h"
#include "platform/ui/run_modal.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

// On true the painter is active on the printer and the caller has to end it. The printer must
// outlive the painter, which is why the callers declare it first.
bool start_table_print(QPrinter& printer, QPainter& painter, QWidget* parent, const char* title) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    if (!painter.begin(&printer)) {
        show_error("The printer could not be started");
        return false;
    }
    return true;
}

// A cell with a check state is reduced to its mark: "X" when fully checked, empty for the other
// states. Its display text is used only when the model gives no check state.
QString CSetupLayers::shown_text(const QModelIndex& index) {
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid())
        return QString(check.toInt() == Qt::Checked ? "X" : "");
    return index.data().toString();
}

// Builds tab-separated text: a line of titles, then one line per selected row, each starting with
// the row's label and the last also ended by a newline. With two columns every line has three
// fields. With no row selected, the title line alone comes back.
QString CSetupLayers::selected_rows_text() const {
    const QAbstractItemModel* model = table_->model();
    const int columns = model->columnCount();
    QStringList lines;
    QStringList cells{row_header_title()};
    for (int c = 0; c < columns; ++c)
        cells << model->headerData(c, Qt::Horizontal).toString();
    lines << cells.join('\t');
    QModelIndexList selected = table_->selectionModel()->selectedRows();
    // The selection model promises no row order, so the rows are sorted to come out from top to
    // bottom.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : selected) {
        cells = QStringList{model->headerData(row.row(), Qt::Vertical).toString()};
        for (int c = 0; c < columns; ++c)
            cells << shown_text(model->index(row.row(), c));
        lines << cells.join('\t');
    }
    return lines.join('\n') + '\n';
}

void CSetupLayers::print_table() {
    QPrinter printer(QPrinter::HighResolution);
    QPainter painter;
    if (!start_table_print(printer, painter, this, "Print Layers"))
        return;
    const QAbstractItemModel* model = table_->model();
    const int columns = model->columnCount();
    // The minimum of 30 leaves room for labels when the header is narrow or hidden. Like the
    // minimum row height of 12 below, it also keeps the divisors of the page arithmetic above
    // zero.
    const int label_width = std::max(table_->verticalHeader()->width(), 30);
    int width = label_width;
    for (int c = 0; c < columns; ++c)
        width += table_->columnWidth(c);
    const int row_height = std::max(table_->verticalHeader()->defaultSectionSize(), 12);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double scale = page.width() / std::max(width, 1);
    // Three row heights are taken off each page: two for the title band and one for the column
    // titles. A page of 5000 x 7000 device pixels and a table 1000 wide with rows 20 high give
    // scale 5, room for 70 rows, and 67 data rows.
    const int rows_per_page = std::max(1, int(page.height() / scale / row_height) - 3);
    const int rows = model->rowCount();
    QString title = "Layers";
    // The job title is an optional service: it is tested before the call, and an empty title adds
    // no dash.
    if (services_.job_title && !services_.job_title().isEmpty())
        title += " - " + services_.job_title();
    // The text fits the rows: its size is given in the table's units, which the scale maps onto
    // the page.
    QFont font = table_->font();
    // Three fifths in whole numbers: a row 20 high gets 12 pixel text, the lowest height of 12
    // gets 7. A size in points would follow the printer's resolution and then be scaled a second
    // time.
    font.setPixelSize(std::max(6, row_height * 3 / 5));
    painter.setFont(font);
    for (int first = 0; first < rows; first += rows_per_page) {
        if (first > 0)
            printer.newPage();
        painter.save();
        // Applies to this page only; the restore at its end takes the scale back before the next
        // page sets it again.
        painter.scale(scale, scale);
        painter.drawText(QRect(0, 0, width, row_height * 2), Qt::AlignLeft | Qt::AlignVCenter,
                         title);
        int y = row_height * 2;
        // Draws one row at y and moves y down. In each cell the fill comes first, since it would
        // otherwise cover the frame and the text. The label cell is not filled.
        const auto draw_row = [&](const QString& label, auto text_of, const QBrush& back) {
            QRect cell(0, y, label_width, row_height);
            painter.drawRect(cell);
            painter.drawText(cell, Qt::AlignCenter, label);
            int x = label_width;
            for (int c = 0; c < columns; ++c) {
                cell = QRect(x, y, table_->columnWidth(c), row_height);
                painter.fillRect(cell, back);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 text_of(c));
                x += table_->columnWidth(c);
            }
            y += row_height;
        };
        draw_row(
            row_header_title(),
            [&](int c) { return model->headerData(c, Qt::Horizontal).toString(); },
            QBrush(Qt::white));
        // The last page stops at the row count. The background colour of the name column's cell
        // serves for the whole row.
        for (int r = first; r < std::min(rows, first + rows_per_page); ++r)
            draw_row(
                model->headerData(r, Qt::Vertical).toString(),
                [&](int c) { return shown_text(model->index(r, c)); },
                QBrush(
                    model->index(r, k_col_name).data(Qt::BackgroundRole).value<QBrush>().color()));
        painter.restore();
    }
    // Finishes the print job while the printer object still exists.
    painter.end();
}
