#pragma once
// "Compare Layers": two layer lists typed as text ("(You can enter one or more layers)"), each
// with a "<" button that opens the layers list on it, "Check only inside Reference Frame",
// "Stop after" count "errors" (at least 1), "Tolerance:" (a length, its unit kept) and the
// method ("Element by element", "Copper area", "Raster"). OK refuses a list that does not read,
// an empty list, lists that share a layer ("Layers to compare must be different"), a count
// below 1 or a tolerance that is no length, keeping the dialog open with the focus on the field;
// otherwise it stores the options in the settings and keeps the two lists for the run.
// User-interface thread only.

#include <QDialog>

#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CCompareLayersDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCompareLayersDlg(QWidget* parent = nullptr);

    QLineEdit* first_list() const { return lists_[0]; }
    QLineEdit* second_list() const { return lists_[1]; }
    QPushButton* pick_button(int which) const { return picks_[which]; }
    QCheckBox* frame_check() const { return frame_; }
    QLineEdit* stop_after_edit() const { return stop_after_; }
    QLineEdit* tolerance_edit() const { return tolerance_; }
    QRadioButton* method_button(int method) const { return methods_[method]; }
    // The lists read on OK.
    const std::vector<int>& first_layers() const { return layers_[0]; }
    const std::vector<int>& second_layers() const { return layers_[1]; }
    void accept() override;

private:
    bool refuse(QWidget* field, const char* text);

    QLineEdit* lists_[2] = {nullptr, nullptr};
    QPushButton* picks_[2] = {nullptr, nullptr};
    QCheckBox* frame_ = nullptr;
    QLineEdit* stop_after_ = nullptr;
    QLineEdit* tolerance_ = nullptr;
    QRadioButton* methods_[3] = {nullptr, nullptr, nullptr};
    std::vector<int> layers_[2];
};

// Special Modules > Compare Layers > Find Differences: the dialog, then the comparison.
void run_compare_layers_command(QWidget* parent);
