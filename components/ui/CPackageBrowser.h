#pragma once
// The package browser ("Packages"): the job's packages as a list (name, pins, pitch, unit,
// whether a component uses it) beside a preview of the chosen package's footprint with its pin
// names. It receives the serialized package store, the preselected index and the used indexes
// ("0 2 5") and answers the chosen index ("-1" for none); its Delete Unused button answers
// "-1", a tab and "DeleteUnused". User-interface thread only; runs through run_modal.

#include "components/PackageStore.h"

#include <QDialog>

#include <set>
#include <string>

class QPushButton;
class QTableWidget;
class CPackagePreview;

class CPackageBrowser : public QDialog {
    Q_OBJECT
public:
    CPackageBrowser(const std::string& packages, int preselected, const std::string& used,
                    QWidget* parent = nullptr);
    ~CPackageBrowser() override;

    QTableWidget* table() const { return table_; }
    QPushButton* delete_unused_button() const { return delete_unused_; }
    // The text the program receives once the dialog has ended.
    const std::string& answer() const { return answer_; }
    // The package shown in the preview; null when none.
    const KRV::Package* shown_package() const;

    void accept() override;
    void reject() override;

private:
    void show_current();

    KRV::PackageStore store_;
    std::set<uint32_t> used_;
    QTableWidget* table_ = nullptr;
    CPackagePreview* preview_ = nullptr;
    QPushButton* delete_unused_ = nullptr;
    std::string answer_ = "-1";
};

// Runs the browser and answers its text (the program's package viewer).
std::string run_package_browser(const std::string& packages, int preselected,
                                const std::string& used, QWidget* parent);
