#include "layers_dcodes/ui/CToolSetupForm.h"

#include "export/tool_setup_callback.h"
#include "foundation/APP_SETTINGS.h"
#include "layers_dcodes/ui/CSetupToolcodes.h"
#include "platform/ui/run_modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char* const k_columns[] = {"T#",    "Type",    "Diameter", "Drill uses", "Rout uses", "Feed",
                                 "Speed", "Retract", "Depth",    "Hits",       "Extra rate"};
constexpr int k_column_count = 11;

} // namespace

CToolSetupForm::CToolSetupForm(CALLBACK callback, const CString& folder, QWidget* parent)
    : QDialog(parent), callback_(std::move(callback)) {
    setObjectName("CToolSetupForm");
    setWindowTitle("Tool Setup");
    resize(860, 560);
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, k_column_count, this);
    for (int c = 0; c < k_column_count; ++c)
        table_->setHorizontalHeaderItem(c, new QTableWidgetItem(k_columns[c]));
    table_->verticalHeader()->hide();
    layout->addWidget(table_, 1);

    auto* buttons = new QGridLayout;
    auto add = [&](const char* text, int row, int column, std::function<void()> fn) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, fn);
        buttons->addWidget(b, row, column);
    };
    add("&Apply Changes", 0, 0, [this] { apply(); });
    add("&Reload", 0, 1, [this] { reload(); });
    add("&Merge Tools", 0, 2, [this] { send(10, ""); });
    add("Renumber &Selected...", 0, 3, [this] {
        bool ok = false;
        const int start = QInputDialog::getInt(this, "Renumber Selected", "Starting Tool Number", 1,
                                               1, 255, 1, &ok);
        if (!ok)
            return;
        CString argument = CString(std::to_string(start).c_str());
        for (QTableWidgetItem* item : table_->selectedItems())
            if (item->column() == 0)
                argument += "|" + CString(item->text().toStdString().c_str());
        send(6, argument);
    });
    const char* orders[] = {"Ascending", "Ascending By Type", "Descending", "Descending By Type"};
    for (int k = 0; k < 4; ++k)
        add(orders[k], 1, k, [this, k] { send(2 + k, ""); });
    layout->addLayout(buttons);

    auto* report_row = new QHBoxLayout;
    report_row->addWidget(new QLabel("Report file:", this));
    report_ = new QLineEdit(this);
    report_->setText(QString::fromLatin1(callback_(9, "").GetString()));
    report_row->addWidget(report_, 1);
    auto* append = new QPushButton("Append &Drill Report", this);
    append->setAutoDefault(false);
    connect(append, &QPushButton::clicked, this,
            [this] { send(7, report_->text().toStdString().c_str()); });
    report_row->addWidget(append);
    auto* fresh = new QPushButton("&New Drill Report", this);
    fresh->setAutoDefault(false);
    connect(fresh, &QPushButton::clicked, this,
            [this] { send(8, report_->text().toStdString().c_str()); });
    report_row->addWidget(fresh);
    layout->addLayout(report_row);

    reply_ = new QLabel(this);
    reply_->setObjectName("reply");
    layout->addWidget(reply_);
    layout->addWidget(
        new QLabel("Settings folder: " + QString::fromUtf8(folder.GetString()), this));
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    reload();
}

void CToolSetupForm::reload() {
    const QStringList lines = QString::fromLatin1(callback_(0, "").GetString()).split("\r\n");
    table_->setRowCount(0);
    if (lines.isEmpty())
        return;
    unit_ = lines.front().toStdString().c_str();
    table_->setHorizontalHeaderItem(2, new QTableWidgetItem("Diameter (" + lines.front() + ")"));
    for (int i = 1; i + 1 < lines.size(); ++i) {
        const QStringList f = lines[i].split('\t');
        const int row = table_->rowCount();
        table_->insertRow(row);
        for (int c = 0; c < k_column_count && c < f.size(); ++c) {
            auto* item = new QTableWidgetItem(f[c]);
            if (c == 0 || c == 3 || c == 4)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table_->setItem(row, c, item);
        }
    }
}

CString CToolSetupForm::apply() {
    CString text = unit_;
    for (int r = 0; r < table_->rowCount(); ++r) {
        text += "\n";
        for (int c = 0; c < k_column_count; ++c) {
            if (c)
                text += "\t";
            const QTableWidgetItem* item = table_->item(r, c);
            text += item ? item->text().toStdString().c_str() : "";
        }
    }
    const CString answer = callback_(1, text);
    reply_->setText(QString::fromLatin1(answer.GetString()));
    reload();
    return answer;
}

CString CToolSetupForm::send(int code, const CString& argument) {
    const CString answer = callback_(code, argument);
    reply_->setText(QString::fromLatin1(answer.GetString()));
    reload();
    return answer;
}

void run_tool_setup(bool other, const char* program_folder) {
    const bool old = g_app_settings.get(settings_field::old_tool_codes_dialog) != 0;
    if (old != other) {
        run_tool_codes_dialog();
        return;
    }
    const CString folder = tool_setup_folder(program_folder);
    CToolSetupForm form(&tool_setup_callback, folder);
    run_modal(form);
}
