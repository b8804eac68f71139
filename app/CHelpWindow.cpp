#include "app/CHelpWindow.h"

#include "app/CMainFrame.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(const QString& index, QWidget* parent)
    : QWidget(parent, Qt::Window), index_(index) {
    setWindowTitle(tr("Quillon Help"));
    setObjectName("helpWindow");
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    back_ = new QToolButton(this);
    back_->setText(tr("Back"));
    back_->setIcon(QIcon::fromTheme("go-previous"));
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    forward_ = new QToolButton(this);
    forward_->setText(tr("Forward"));
    forward_->setIcon(QIcon::fromTheme("go-next"));
    forward_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    contents_ = new QToolButton(this);
    contents_->setText(tr("Contents"));
    contents_->setIcon(QIcon::fromTheme("go-home"));
    contents_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addWidget(contents_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    browser_ = new QTextBrowser(this);
    // Pages of the manual open here; anything else goes to the desktop.
    browser_->setOpenLinks(false);
    layout->addWidget(browser_, 1);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents_, &QToolButton::clicked, this, &CHelpWindow::show_contents);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = browser_->source().resolved(link);
        if (target.isLocalFile())
            browser_->setSource(target);
        else
            CMainFrame::open_url(target.toString());
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("Quillon Help") : title);
    });
    resize(820, 640);
}

void CHelpWindow::show_page(const QString& file) {
    browser_->setSource(QUrl::fromLocalFile(file));
    show();
    raise();
    activateWindow();
}

void CHelpWindow::show_contents() {
    show_page(index_);
}

QString CHelpWindow::current_file() const {
    return browser_->source().toLocalFile();
}
