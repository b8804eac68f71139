/*
 * Shows the manual's HTML pages in a text browser and searches them by reading the files anew each
 * time. The Contents button and an empty search both end in show_page, which loads a file and
 * brings the window forward. A search with words builds its hit list as HTML with file links, so a
 * click on a hit passes through the same link handler as a click in a page. The index path given
 * at construction fixes both the contents page and the folder whose subfolders are searched.
 */
#include "app/CHelpWindow.h"

#include "app/CMainFrame.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// Qt::Window keeps this a separate window although it has a parent, which still deletes it.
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
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(tr("Search the manual"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(220);
    buttons->addWidget(search_);
    connect(search_, &QLineEdit::returnPressed, this, [this] { search(search_->text()); });
    layout->addLayout(buttons);
    browser_ = new QTextBrowser(this);
    // Pages of the manual open here; anything else goes to the desktop.
    browser_->setOpenLinks(false);
    layout->addWidget(browser_, 1);
    // There is no history yet; the browser's two signals switch these buttons from here on.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents_, &QToolButton::clicked, this, &CHelpWindow::show_contents);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // Relative links count from the page on show: "../commands/a.html" in a page of tasks
        // leads to the commands folder beside it. The links of a hit list are absolute and pass
        // unchanged.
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
    // show() alone need not bring forward a window that is already open behind others, hence the
    // two calls after it.
    show();
    raise();
    activateWindow();
}

void CHelpWindow::show_contents() {
    show_page(index_);
}

int CHelpWindow::search(const QString& text) {
    // Lower-cased like the page text it is compared with; "  Layer  Set" gives the words "layer"
    // and "set".
    const QStringList words = text.toLower().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        show_contents();
        return 0;
    }
    struct FOUND {
        QString title, file;
        bool in_title;
        int part;
    };
    std::vector<FOUND> found;
    // A page's text as the reader sees it, lower case: without tags, the entities spelled out.
    const auto plain = [](QString html) {
        static const QRegularExpression tags("<[^>]*>");
        // Tags go first, so that escaped angle brackets in the text are not taken for tags. The
        // ampersand is decoded last, or an escaped entity name shown as text would be decoded a
        // second time.
        return html.remove(tags)
            .replace("&gt;", ">")
            .replace("&lt;", "<")
            .replace("&quot;", "\"")
            .replace("&amp;", "&")
            .toLower();
    };
    // From "Layers - Quillon" this captures "Layers". A title of another form gives an empty text,
    // which cannot count as a title match.
    const QRegularExpression title_tag("<title>(.*) - Quillon</title>");
    const QDir folder = QFileInfo(index_).dir();
    // The index in this array is kept as part and ranks the hits, so the order here decides that
    // tasks come before commands.
    const char* const parts[] = {"tasks", "commands"};
    for (int part = 0; part < 2; ++part) {
        QDirIterator pages(folder.filePath(parts[part]), {"*.html"}, QDir::Files);
        while (pages.hasNext()) {
            const QString file = pages.next();
            QFile page(file);
            if (!page.open(QIODevice::ReadOnly))
                continue;
            const QString html = QString::fromUtf8(page.readAll());
            const QString title = title_tag.match(html).captured(1);
            // Only the page's own text: its links to the neighbouring pages would match too.
            const QString body =
                plain(html.section("<h1>", 1).section("<p class=\"nav\">Previous", 0, 0));
            const QString lower_title = plain(title);
            bool all = true, in_title = true;
            for (const QString& word : words) {
                // Words match as substrings, so "layer" also finds "layers".
                all = all && body.contains(word);
                in_title = in_title && lower_title.contains(word);
            }
            if (all)
                found.push_back({title, file, in_title, part});
        }
    }
    // The pages that name the words in their titles first, then the chapters, then by title.
    std::sort(found.begin(), found.end(), [](const FOUND& a, const FOUND& b) {
        // A title match in commands therefore comes before a page of tasks that has the words only
        // in its text.
        if (a.in_title != b.in_title)
            return a.in_title;
        if (a.part != b.part)
            return a.part < b.part;
        return a.title < b.title;
    });
    // The typed text is escaped because it goes into HTML.
    QString html = "<h1>" + tr("Search: %1").arg(text.toHtmlEscaped()) + "</h1>";
    if (found.empty())
        html += "<p>" + tr("No page of the manual holds every word.") + "</p>";
    else
        html += "<p>" +
                (found.size() == 1 ? tr("One page holds every word:")
                                   : tr("%1 pages hold every word:").arg(found.size())) +
                "</p><ul>";
    // The title goes in as captured from the page's HTML, with its entities still in place, so
    // escaping it here would show them literally.
    for (const FOUND& f : found)
        html += "<li><a href=\"" + QUrl::fromLocalFile(f.file).toString() + "\">" + f.title +
                "</a></li>";
    if (!found.empty())
        html += "</ul>";
    // setHtml leaves the browser's source alone, so the sourceChanged handler does not run and the
    // window title is set here.
    browser_->setHtml(html);
    setWindowTitle(tr("Quillon Help - Search"));
    show();
    return int(found.size());
}

// Empty until a page has been loaded; a search does not change it.
QString CHelpWindow::current_file() const {
    return browser_->source().toLocalFile();
}
