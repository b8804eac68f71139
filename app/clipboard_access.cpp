/*
 * Puts functions built on Qt's clipboard into the clipboard_access() table, through which the
 * element clipboard works. Each function looks the clipboard up anew and reports failure or an
 * empty result when there is none. Putting elements also records the data object and its bytes,
 * which clearing later compares with what the clipboard holds.
 */
#include "app/clipboard_access.h"

#include "database/element_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace {

// What this process put on the clipboard last: the data object (the clipboard owns it) and its
// bytes, so that exit empties the clipboard only while it still holds exactly those.
QPointer<QMimeData> g_our_data;
QByteArray g_our_block;

// Null without an application object or with one that is no QGuiApplication, as a plain
// QCoreApplication has no clipboard.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

const QString& mime_type() {
    static const QString type = QString::fromLatin1(k_clipboard_mime_type);
    return type;
}

bool put_elements(const std::vector<uint8_t>& block) {
    QClipboard* board = clipboard();
    if (!board)
        return false;
    auto* data = new QMimeData;
    const QByteArray bytes(reinterpret_cast<const char*>(block.data()),
                           static_cast<qsizetype>(block.size()));
    data->setData(mime_type(), bytes);
    board->clear();
    // The clipboard takes ownership of the data object and deletes it when replaced; the QPointer
    // then turns null by itself.
    board->setMimeData(data);
    g_our_data = data;
    g_our_block = bytes;
    // Reading back tells whether the clipboard really took the data, so success is more than
    // having made the call.
    return board->mimeData() && board->mimeData()->hasFormat(mime_type());
}

bool get_elements(std::vector<uint8_t>& block) {
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data || !data->hasFormat(mime_type()))
        return false;
    const QByteArray bytes = data->data(mime_type());
    block.assign(bytes.begin(), bytes.end());
    return true;
}

bool has_elements() {
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    return data && data->hasFormat(mime_type());
}

bool clear_ours() {
    QClipboard* board = clipboard();
    if (!board || !g_our_data)
        return false;
    // Pointer, format and bytes must all agree before anything is emptied.
    const QMimeData* data = board->mimeData();
    // Another program's data (or a later text of ours) stay where they are.
    if (data != g_our_data.data() || !data->hasFormat(mime_type()) ||
        data->data(mime_type()) != g_our_block)
        return false;
    board->clear();
    g_our_data = nullptr;
    g_our_block.clear();
    return true;
}

bool put_text(const CString& text) {
    QClipboard* board = clipboard();
    if (!board)
        return false;
    const QString qt_text = QString::fromUtf8(text.GetString());
    board->setText(qt_text);
    return board->text() == qt_text;
}

CString text() {
    QClipboard* board = clipboard();
    return board ? CString(board->text().toUtf8().constData()) : CString();
}

} // namespace

void register_clipboard_format(const char*) {
    CLIPBOARD_ACCESS& access = clipboard_access();
    access.put_elements = put_elements;
    access.get_elements = get_elements;
    access.has_elements = has_elements;
    access.clear = clear_ours;
    access.put_text = put_text;
    access.text = text;
}

void unregister_clipboard_format() {
    // A default table drops all the functions at once. The clipboard's content is not touched
    // here, so emptying it must come before this call.
    clipboard_access() = CLIPBOARD_ACCESS();
    g_our_data = nullptr;
    g_our_block.clear();
}
