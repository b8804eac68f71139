#pragma once
// The help window of Help > Help Topics: the program's manual (HTML pages of the Documentation
// folder shipped with the program) in a browser pane with Back, Forward and Contents buttons and
// a search field: Enter lists the pages whose text holds every word typed (any case), the pages
// whose title holds them first.
// One window per main frame, made on first use and kept (closing only hides it); it follows the
// links between the manual's pages and hands links to other places (web addresses) to the
// desktop. User-interface thread only.

#include <QWidget>

class QLineEdit;
class QTextBrowser;
class QToolButton;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    // index: the manual's contents page (index.html).
    CHelpWindow(const QString& index, QWidget* parent);
    // Shows the page (a file of the manual, absolute), raises the window and gives it the focus.
    void show_page(const QString& file);
    void show_contents();
    QTextBrowser* browser() const { return browser_; }
    // The file of the page on show.
    QString current_file() const;
    QToolButton* back_button() const { return back_; }
    QToolButton* contents_button() const { return contents_; }
    QLineEdit* search_field() const { return search_; }
    // Shows the pages that hold every word of `text`; the number of pages found.
    int search(const QString& text);

private:
    QString index_;
    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* contents_ = nullptr;
    QLineEdit* search_ = nullptr;
};
