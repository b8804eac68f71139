#pragma once
// The running program for the tests of the stencil sheets: message boxes that a refused field
// shows are read and closed as they appear, fields of a sheet's pages are typed into, OK is
// pressed with the refusal's text read back, and no stencil model outlives a test.
#include "real_app_env.h"

#include "app/dialogs/CPropertyPage.h"
#include "app/dialogs/CPropertySheet.h"
#include "stencil/stencil_apply.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

class StencilSheetEnv : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        clear_current_stencil_model();
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxes_.push_back(box->text().toStdString());
                    box->close();
                }
        });
        closer_.start(20);
    }
    void TearDown() override {
        clear_current_stencil_model();
        RealAppEnv::TearDown();
    }
    // The layer whose name holds the text (0 when none).
    static int layer_named(const char* part) {
        for (int l = 1; l <= 255; ++l)
            if (layer_desc(l).name.str().find(part) != std::string::npos)
                return l;
        return 0;
    }
    static void set_text(CPropertySheet& sheet, int page, int id, const char* text) {
        sheet.set_active_page(page);
        auto* edit = qobject_cast<QLineEdit*>(sheet.page(page)->field(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
    }
    // OK pressed: true when the sheet closed; the last box's text otherwise.
    bool press_ok(CPropertySheet& sheet, std::string& box) {
        boxes_.clear();
        sheet.accept();
        for (int i = 0; i < 20 && boxes_.empty() && sheet.result() != QDialog::Accepted; ++i)
            QApplication::processEvents();
        box = boxes_.empty() ? "" : boxes_.back();
        return sheet.result() == QDialog::Accepted;
    }

    QTimer closer_;
    std::vector<std::string> boxes_;
};
