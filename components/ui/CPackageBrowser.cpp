/*
 * Shows a serialized package store as a table beside a drawn preview and leaves a text answer
 * behind. The constructor parses the store and the used indexes and fills one row per package in
 * store order, so a row number doubles as the package index. Selection changes run show_current,
 * which hands the chosen package to the preview. The preview keeps only a pointer into store_, so
 * the store must stay unchanged while the dialog is up. The closing paths set answer_ before the
 * QDialog base ends the dialog, and run_package_browser reads it after the modal run.
 */
#include "components/ui/CPackageBrowser.h"

#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/ui/run_modal.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

// Draws one package: its outlines and pins scaled into the widget, y up, pin names at the pins.
class CPackagePreview : public QWidget {
public:
    explicit CPackagePreview(QWidget* parent) : QWidget(parent) {
        setMinimumSize(280, 280);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
    }
    void show_package(const KRV::Package* package) {
        package_ = package;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!package_)
            return;
        const std::unique_ptr<lPOLYGROUP_CHAIN> chain = package_->footprint_chain();
        lRECT box = chain->get_bbox();
        if (box.is_inverted())
            return;
        // Converting to double before subtracting avoids integer overflow on wide boxes, and the
        // floor of 1 avoids division by zero when the footprint is flat in one direction.
        const double w = std::max(1.0, double(box.xmax) - box.xmin);
        const double h = std::max(1.0, double(box.ymax) - box.ymin);
        // The smaller ratio fits both directions and leaves 12 pixels on each side. In a 280 by
        // 280 widget a 1000 by 500 box gives min(0.256, 0.512) = 0.256 and is drawn 256 by 128.
        const double scale = std::min((width() - 24) / w, (height() - 24) / h);
        const double cx = (double(box.xmin) + box.xmax) / 2, cy = (double(box.ymin) + box.ymax) / 2;
        auto at = [&](double x, double y) {
            return QPointF(width() / 2.0 + (x - cx) * scale, height() / 2.0 - (y - cy) * scale);
        };
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        CHORD_PARAMS chords;
        chords.mode = 1;
        chords.angle = 10.0;
        const size_t outline_groups = package_->outlines.size();
        size_t index = 0;
        // Pins are told from outlines by position alone, so footprint_chain must put one group per
        // outline first and the pin groups after them.
        for (const lPOLYGROUP* g = chain->head; g; g = g->next, ++index) {
            const bool pin = index >= outline_groups;
            painter.setPen(QPen(pin ? QColor(0, 200, 0) : QColor(230, 230, 0), 1.5));
            painter.setBrush(pin ? QColor(0, 120, 0, 160) : Qt::NoBrush);
            // One path collects the polygons of a group, so under Qt's default odd-even fill a
            // polygon inside another shows as a hole.
            QPainterPath path;
            for (const lPOLY* p = g->outline(); p; p = p->next) {
                // The chain is walked through const pointers, so arcs are flattened on a copy. An
                // arc vertex that remains is drawn as a straight line to its end point.
                lPOLY flat(*p);
                flat.arcs_to_chords(chords, 0xFFFFFFFFu);
                for (int32_t i = 0; i < flat.used;) {
                    // A vertex is x, y; an arc vertex is seven words ending with its end point.
                    const bool arc = flat.coords[i] == 0x7FFFFFFF;
                    const lPOINT v = arc ? lPOINT{flat.coords[i + 5], flat.coords[i + 6]}
                                         : lPOINT{flat.coords[i], flat.coords[i + 1]};
                    if (i == 0)
                        path.moveTo(at(v.x, v.y));
                    else
                        path.lineTo(at(v.x, v.y));
                    i += arc ? 7 : 2;
                }
                path.closeSubpath();
            }
            painter.drawPath(path);
        }
        painter.setPen(Qt::white);
        // Names are drawn last so that they lie over the shapes; the (20, 8) offset centres the 40
        // by 16 text box on the pin.
        for (const KRV::PIN_POINT& p : package_->pin_points())
            painter.drawText(QRectF(at(p.point.x, p.point.y) - QPointF(20, 8), QSizeF(40, 16)),
                             Qt::AlignCenter, QString::fromLatin1(p.name.GetString()));
    }

private:
    // Not owned. Null leaves just the black background.
    const KRV::Package* package_ = nullptr;
};

CPackageBrowser::CPackageBrowser(const std::string& packages, int preselected,
                                 const std::string& used, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Packages");
    // Unreadable data gives an empty table instead of an exception, and clear drops whatever was
    // read before the failure.
    try {
        store_.read_proto(packages.data(), packages.size());
    } catch (const std::exception&) {
        store_.clear();
    }
    std::istringstream numbers(used);
    // Reading stops at the first token that is not a number; negatives are skipped and duplicates
    // merge. "0 2 2 -1 5" gives {0, 2, 5}.
    for (long long n; numbers >> n;)
        if (n >= 0)
            used_.insert(static_cast<uint32_t>(n));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    table_ = new QTableWidget(static_cast<int>(store_.size()), 5, this);
    table_->setObjectName("packageList");
    table_->setHorizontalHeaderLabels({"Name", "Pins", "Pitch", "Unit", "Used"});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    for (size_t i = 0; i < store_.size(); ++i) {
        const KRV::Package& p = *store_.packages[i];
        const int r = static_cast<int>(i);
        table_->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(p.name.GetString())));
        table_->setItem(r, 1, new QTableWidgetItem(QString::number(p.pins.size())));
        table_->setItem(r, 2, new QTableWidgetItem(p.pitch != 0.0 ? QString::number(p.pitch) : ""));
        const char* unit = unit_name(p.units);
        table_->setItem(r, 3, new QTableWidgetItem(unit ? unit : ""));
        table_->setItem(r, 4, new QTableWidgetItem(used_.count(uint32_t(i)) ? "Yes" : "No"));
    }
    table_->resizeColumnsToContents();
    table_->setMinimumWidth(340);
    row->addWidget(table_, 1);
    preview_ = new CPackagePreview(this);
    row->addWidget(preview_, 1);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    delete_unused_ = buttons->addButton("&Delete Unused", QDialogButtonBox::ActionRole);
    // An empty store compares 0 < 0, so the button stays disabled there too.
    delete_unused_->setEnabled(used_.size() < store_.size());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPackageBrowser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPackageBrowser::reject);
    // Calls the base accept directly, because CPackageBrowser::accept would overwrite the answer
    // with the current row.
    connect(delete_unused_, &QPushButton::clicked, this, [this] {
        answer_ = "-1\tDeleteUnused";
        QDialog::accept();
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { show_current(); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    if (preselected >= 0 && static_cast<size_t>(preselected) < store_.size())
        table_->selectRow(preselected);
    // Needed when no row was preselected, since no selection signal has then fired.
    show_current();
    resize(760, 420);
}

CPackageBrowser::~CPackageBrowser() = default;

// Qt can keep a current row while nothing is selected, so both are tested before the row is used
// as a store index.
const KRV::Package* CPackageBrowser::shown_package() const {
    const int r = table_->currentRow();
    const QList<QTableWidgetItem*> chosen = table_->selectedItems();
    if (chosen.isEmpty() || r < 0)
        return nullptr;
    return store_.find(static_cast<uint32_t>(r));
}

void CPackageBrowser::show_current() {
    preview_->show_package(shown_package());
}

void CPackageBrowser::accept() {
    const KRV::Package* p = shown_package();
    answer_ = p ? std::to_string(table_->currentRow()) : "-1";
    QDialog::accept();
}

// Qt also sends the Escape key and the window's close button here, so these answer the same as
// Cancel.
void CPackageBrowser::reject() {
    answer_ = "-1";
    QDialog::reject();
}

std::string run_package_browser(const std::string& packages, int preselected,
                                const std::string& used, QWidget* parent) {
    CPackageBrowser browser(packages, preselected, used, parent);
    run_modal(browser);
    return browser.answer();
}
