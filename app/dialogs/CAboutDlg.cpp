#include "app/dialogs/CAboutDlg.h"

#include "app/CMainFrame.h"
#include "app/PRODUCT_INFO.h"
#include "app/frame_go_commands.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

#include <fstream>
#include <set>
#include <string>

namespace {

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

QLabel* add_label(QWidget* parent, QLayout* layout, int id, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString("control%1").arg(id));
    layout->addWidget(label);
    return label;
}

QLabel* add_link(QWidget* parent, QLayout* layout, int id, const QString& text,
                 const QString& url) {
    QLabel* label =
        add_label(parent, layout, id,
                  QString("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setCursor(Qt::PointingHandCursor);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) {
        if (!CMainFrame::open_url(link))
            QApplication::beep();
    });
    return label;
}

// The shared libraries mapped into this process whose file name starts with one of the names.
std::vector<std::string> loaded_libraries() {
    static const char* const k_names[] = {"libQt6Core", "libQt6Gui", "libQt6Widgets",
                                          "libstdc++",  "libc.so",   "libz"};
    std::vector<std::string> found;
    std::set<std::string> seen;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        const std::string file = path.substr(path.rfind('/') + 1);
        for (const char* name : k_names)
            if (file.rfind(name, 0) == 0 && seen.insert(path).second)
                found.push_back(path);
    }
    return found;
}

// The version a library's file name carries after ".so." ("libz.so.1.2.13" -> "1.2.13").
std::string version_of(const std::string& path) {
    const std::string file = path.substr(path.rfind('/') + 1);
    const size_t so = file.find(".so.");
    return so == std::string::npos ? std::string() : file.substr(so + 4);
}

} // namespace

CString CAboutDlg::components_text() {
    const CString self = module_file_name(nullptr);
    const QFileInfo info(to_qt(self));
    CString text = self + "\n" +
                   CString(info.lastModified().toString(Qt::ISODate).toUtf8().constData()) +
                   "\nComponents:\n";
    for (const std::string& path : loaded_libraries()) {
        std::string name = path.substr(path.rfind('/') + 1);
        name = name.substr(0, name.find(".so"));
        std::string version = version_of(path);
        // Qt names its own version; the file name carries only the major one.
        if (name.rfind("libQt6", 0) == 0)
            version = qVersion();
        if (version.empty())
            continue;
        text += format_cstring("%s.......Version: %s\n   (%s)\n", name.c_str(), version.c_str(),
                               path.c_str());
    }
    return text;
}

CAboutDlg::CAboutDlg(const PRODUCT_INFO& product, QWidget* parent) : QDialog(parent) {
    setObjectName("aboutDialog");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(QString("About %1").arg(to_qt(g_app_title)));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName("control1973");
    picture->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    top->addWidget(picture);
    auto* lines = new QVBoxLayout;
    add_label(this, lines, 1342,
              QString("%1\nVersion %2\n%3")
                  .arg(to_qt(g_app_title), to_qt(product.version.text()), QString()));
    add_label(this, lines, 1948, QString("-------- %1 ---------").arg(k_maker_company_line));
    const QUrl site(QString::fromUtf8(k_product_website_url));
    add_link(this, lines, 1949, QString("Web: %1").arg(site.host()), site.toString());
    add_label(this, lines, 1950, QString("Tel: %1").arg(k_maker_telephone));
    add_link(this, lines, 1951, QString("Technical support: %1").arg(k_maker_support_mail),
             QString("mailto:%1").arg(k_maker_support_mail));
    add_label(this, lines, 1946,
              QString("%1, %2").arg(k_maker_company_line,
                                    "Copyright (C) the Quillon authors. All rights reserved."));
    top->addLayout(lines);
    layout->addLayout(top);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    more_ = buttons->addButton("&More...", QDialogButtonBox::ActionRole);
    more_->setObjectName("control33130");
    connect(more_, &QPushButton::clicked, this,
            [] { show_info("%s", components_text().GetString()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QLabel* CAboutDlg::control(int id) const {
    return findChild<QLabel*>(QString("control%1").arg(id));
}
