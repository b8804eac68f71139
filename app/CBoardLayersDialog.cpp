#include "app/CBoardLayersDialog.h"

#include "app/modal_dialogs.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The board-layer column sorts by number, the others by text ignoring case.
class BoardLayerItem : public QTreeWidgetItem {
public:
    explicit BoardLayerItem(int board_layer) : board_layer_(board_layer) {}
    int board_layer() const { return board_layer_; }
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0)
            return board_layer_ < static_cast<const BoardLayerItem&>(other).board_layer_;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }

private:
    int board_layer_;
};

QPushButton* action_button(QDialogButtonBox* box, const char* text,
                           const CBoardLayersDialog::Action& action) {
    if (!text)
        return nullptr;
    QPushButton* button = box->addButton(QString::fromUtf8(text), QDialogButtonBox::ActionRole);
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

} // namespace

CBoardLayersDialog::CBoardLayersDialog(const char* text1, Action action1, const char* text2,
                                       Action action2, const std::function<bool(int)>& filter,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Board Layers");
    board_layers_.base = -1;

    list_ = new QTreeWidget(this);
    list_->setObjectName("boardLayerList");
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setHeaderLabels({"#", "Type", "Name"});
    const int m = QFontMetrics(font()).horizontalAdvance('M');
    list_->setColumnWidth(0, 3 * m);
    list_->setColumnWidth(1, 4 * m);
    list_->setColumnWidth(2, 26 * m);
    list_->setMinimumWidth(34 * m);

    for (const BOARD_LAYER_ROW& row : board_layer_rows(filter)) {
        auto* item = new BoardLayerItem(row.board_layer);
        item->setText(0, QString::number(row.board_layer));
        item->setText(1, QString::fromUtf8(row.type.GetString()));
        item->setText(2, QString::fromUtf8(row.name.GetString()));
        item->setData(0, Qt::UserRole, row.layer);
        list_->addTopLevelItem(item);
        item->setSelected(true);
        board_layers_.set(row.board_layer, true);
    }
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    button1_ = action_button(buttons, text1, action1);
    button2_ = action_button(buttons, text2, action2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

int CBoardLayersDialog::DoModal() {
    return run_modal(*this) == QDialog::Accepted ? 1 : 0;
}

void CBoardLayersDialog::accept() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const auto* item = static_cast<const BoardLayerItem*>(list_->topLevelItem(i));
        board_layers_.set(item->board_layer(), item->isSelected());
    }
    QDialog::accept();
}
