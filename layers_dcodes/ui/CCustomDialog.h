#pragma once
// The custom aperture dialog ("Custom Aperture"): the definition's file name and type (MDA,
// GerberX, Subfigure), building the shape from the elements inside the job frame, making its
// primitives as elements at the cursor, and reading or writing it as a custom shape file. It
// edits a copy of an aperture and writes the fields back into it on OK; Import and Export work
// on the D-code entry behind it (none: Import is disabled). User-interface thread only.

#include "platform/CString.h"

#include <QDialog>

struct APERTURE;
struct DIX_DESC;
class QComboBox;
class QLineEdit;
class QPushButton;

class CCustomDialog : public QDialog {
    Q_OBJECT
public:
    // aperture: the caller's custom aperture, changed on OK; entry: the D code behind it or null.
    CCustomDialog(APERTURE* aperture, DIX_DESC* entry, QWidget* parent = nullptr);
    ~CCustomDialog() override;

    QLineEdit* file_edit() const { return file_; }
    QComboBox* type_combo() const { return type_; }
    QPushButton* button(const char* name) const;

    void accept() override;
    void build_shape();
    void make_primitives();
    void browse();
    void import_file();
    void export_file();

private:
    bool choose_shape_file(bool open, CString& path, CString& folder);
    void store_fields();
    void show_fields();

    APERTURE* target_;
    APERTURE* working_;
    DIX_DESC* entry_;
    QLineEdit* file_ = nullptr;
    QComboBox* type_ = nullptr;
};
