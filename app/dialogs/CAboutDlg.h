#pragma once
// "About <program>": the program's name and version, the maker's lines, the web site and the
// support address as links (opened by the desktop's browser and mail program through the main
// frame's opener) and "&More...", which lists the program's path and file time and the versions
// and paths of the libraries it runs with. User-interface thread only.

#include "platform/CString.h"

#include <QDialog>

class QLabel;
class QPushButton;
struct PRODUCT_INFO;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const PRODUCT_INFO& product, QWidget* parent = nullptr);
    QLabel* control(int id) const;
    QPushButton* more_button() const { return more_; }
    // The text "&More..." shows: the program's path and time, then "Components:" with one
    // "<name>.......Version: <version>" line and one "   (<path>)" line per library.
    static CString components_text();

private:
    QPushButton* more_;
};

// The maker's lines of the About dialog.
inline constexpr const char* k_maker_company_line = "Quillon CAM Software";
inline constexpr const char* k_maker_telephone = "+1 555 0100";
inline constexpr const char* k_maker_support_mail = "support@quillon.example";
