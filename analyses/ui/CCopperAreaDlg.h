#pragma once
// "Calculate Copper Area": the method ("&Layer by layer", "&All layers combined",
// "&Upper/Lower"), the board thickness, the layers to calculate (the lowest active layer with
// data of each board layer number; for Upper/Lower the first copper and soldermask layers of each
// side and the padmaster), the raster resolution and the report file. OK refuses an empty report
// file name, stores the options and marks the chosen layers picked. User-interface thread only.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QRadioButton;

class CCopperAreaDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCopperAreaDlg(QWidget* parent = nullptr);

    QRadioButton* method_button(int method) const;
    QListWidget* layer_list() const { return list_; }
    QLineEdit* report_edit() const { return report_; }
    QLineEdit* resolution_edit() const { return resolution_; }
    void accept() override;

private:
    void fill_layers();

    QRadioButton* methods_[3] = {nullptr, nullptr, nullptr};
    QLineEdit* thickness_ = nullptr;
    QLineEdit* resolution_ = nullptr;
    QLineEdit* report_ = nullptr;
    QListWidget* list_ = nullptr;
};

// The document command: the dialog, then the calculation with its report shown.
void run_copper_area_command(QWidget* parent);
