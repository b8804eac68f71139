/*
 * Runs a command console in which typed text and file lines share one path, send, which records
 * the line, answers help requests itself and passes the rest to the DoDFM_Event callback if the
 * owner has set it. Answers come back separately through DFMDone, which logs them and can raise a
 * flag that the file loop tests between lines. The recorded history feeds both arrow-key recall
 * and the saved quote file. The working folder is made by Initialize and deleted with the widget,
 * so the job copy inside it lives no longer than the form.
 */
#include "automation/ui/Tolvane.h"

#include "automation/quote_verb_help.h"

#include "database/database_units.h"
#include "database/job_file.h"
#include "foundation/CFolderUtils.h"
#include "foundation/dialog_folders.h"
#include "platform/AtomicOutputFile.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <string>

// On false the list is empty, even when the refusal comes halfway through the file; an empty or
// blank file gives true with no lines.
bool read_quote_file_lines(const QString& path, QStringList& lines, QString& reason) {
    lines.clear();
    const QFileInfo info(path);
    if (!info.isFile()) {
        reason = QString("'%1' is not a file that can be read").arg(path);
        return false;
    }
    // Tested before readAll so that an oversized file is not loaded into memory; 16 << 20 is
    // 16,777,216 bytes, and a file of exactly that size still passes.
    if (info.size() > (16 << 20)) {
        reason = QString("'%1' is too large for a quote file").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QString("Can't read '%1'").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) {
        reason = QString("'%1' is not a text of command lines").arg(path);
        return false;
    }
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty())
            continue;
        // The length is that of the untrimmed line, so outer blanks and a trailing CR count
        // towards 4096, while the '<' test looks at the trimmed text of every line and not just
        // the first. Blank lines were skipped above and are not measured.
        if (raw.size() > 4096 || line.startsWith('<')) {
            reason = QString("'%1' is not a text of command lines").arg(path);
            lines.clear();
            return false;
        }
        lines.push_back(line);
    }
    return true;
}

Tolvane::Tolvane(QWidget* parent) : QWidget(parent) {
    setObjectName("Tolvane");
    auto* layout = new QVBoxLayout(this);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName("dfmLog");
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(new QLabel("DFM console: type a command and press Enter", this));
    layout->addWidget(log_, 1);
    log_->appendPlainText(QString::fromUtf8(k_quote_help_hint));
    auto* row = new QHBoxLayout;
    line_ = new QLineEdit(this);
    line_->setObjectName("dfmCommandLine");
    // The filter gets the keys before the line edit does; both Enter and the history recall with
    // Up and Down depend on it.
    line_->installEventFilter(this);
    run_file_ = new QPushButton("&Run File...", this);
    run_file_->setObjectName("dfmRunFile");
    // Enter sends the command line; it must not also press the window's default button.
    run_file_->setAutoDefault(false);
    row->addWidget(line_, 1);
    row->addWidget(run_file_);
    layout->addLayout(row);
    connect(line_, &QLineEdit::returnPressed, this, [this] {
        // The text is copied before the line is cleared, so the input is already empty while the
        // command runs; input of blanks alone is cleared and not sent.
        const QString text = line_->text().trimmed();
        line_->clear();
        if (!text.isEmpty())
            send(text);
    });
    connect(run_file_, &QPushButton::clicked, this, [this] { run_file_dialog(); });
}

Tolvane::~Tolvane() {
    // Deletes customer.bin along with the folder, so whoever needs OriginalCustomerBinFile must
    // have used it before the form is destroyed.
    if (!TempDirectory.isEmpty())
        CFolderUtils::RemoveAll(TempDirectory.toLocal8Bit().constData());
}

void Tolvane::append_log(const QString& text) {
    log_->appendPlainText(text);
}

void Tolvane::Initialize(const QString& quote_file) {
    if (TempDirectory.isEmpty()) {
        const CString folder = CFolderUtils::MakeUniqueFolder("Tolvane");
        TempDirectory = QString::fromLocal8Bit(folder.GetString());
        // File names are appended by plain concatenation, hence the closing slash.
        if (!TempDirectory.isEmpty() && !TempDirectory.endsWith('/'))
            TempDirectory += '/';
    }
    // The copy is made once, and before the quote file below sends its first command. With an
    // empty job, or when saving fails, the path stays empty and a later call tries again.
    if (OriginalCustomerBinFile.isEmpty() && !TempDirectory.isEmpty() && job_has_elements()) {
        const QString copy = TempDirectory + "customer.bin";
        if (save_job_copy(copy.toLocal8Bit().constData())) {
            OriginalCustomerBinFile = copy;
            append_log("The customer's job was saved for the form");
        } else {
            append_log("The customer's job could not be saved");
        }
    }
    if (!quote_file.isEmpty()) {
        append_log(QString("Quote file: %1").arg(quote_file));
        RunFile(quote_file);
    }
}

void Tolvane::send(const QString& line) {
    history_.push_back(line);
    // One past the newest entry, so the next Up recalls the line just sent. Help requests and
    // lines from files are in the history too.
    history_index_ = int(history_.size());
    append_log("> " + line);
    // Help is the console's own: it reaches no verb and the program is not asked.
    CString verb;
    if (is_quote_help_request(CString(line.toUtf8().constData()), &verb)) {
        const CString text = verb.IsEmpty() ? quote_help_text() : quote_verb_help_text(verb);
        append_log(QString::fromUtf8(text.GetString()).trimmed());
        return;
    }
    if (DoDFM_Event)
        DoDFM_Event(line);
    else
        append_log("The form is not joined to the program");
}

bool Tolvane::RunFile(const QString& path) {
    QStringList lines;
    QString reason;
    if (!read_quote_file_lines(path, lines, reason)) {
        append_log("Refused: " + reason);
        return false;
    }
    running_file_ = true;
    // Without this reset, a DFMCancel answered earlier would stop the new file after its first
    // line.
    closed_by_answer_ = false;
    for (const QString& line : lines) {
        send(line);
        // A negative code closes the window: the rest of the file is not sent.
        if (closed_by_answer_)
            break;
    }
    running_file_ = false;
    // True says that the file was readable, not that every line was sent or succeeded.
    return true;
}

void Tolvane::DFMDone(const QString& code, const QString& command, const QString& answer) {
    last_code_ = code;
    last_answer_ = answer;
    QString text = QString("[%1] %2").arg(code, command);
    if (!answer.isEmpty())
        text += "\n" + answer.trimmed();
    append_log(text);
    // The command text decides here, not the code: " dfmcancel " matches, but the same word
    // followed by an argument does not.
    if (command.trimmed().compare("DFMCancel", Qt::CaseInsensitive) == 0)
        closed_by_answer_ = true;
}

void Tolvane::CursorPosition(const QString& text) {
    append_log("Cursor: " + text);
}

// An empty history still writes a file, of zero bytes. The CR of each line ending is trimmed off
// again by read_quote_file_lines.
QString Tolvane::SaveRNQFile(const QString& name) {
    std::string bytes;
    for (const QString& line : history_)
        bytes += line.toStdString() + "\r\n";
    AtomicOutputFile out;
    if (!out.open(name.toLocal8Bit().constData()))
        return QString();
    // A short write is flagged before commit, and the name is returned only when commit succeeds.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        out.set_failed();
    if (!out.commit())
        return QString();
    return name;
}

bool Tolvane::Close() {
    return true;
}

void Tolvane::run_file_dialog() {
    // Quote files live with the jobs: the job dialogs' folder.
    const QString start =
        QString::fromUtf8(dialog_start_folder(DIALOG_FOLDER::Job, "").GetString());
    const QString path = QFileDialog::getOpenFileName(this, "Run Quote File", start,
                                                      "Quote files (*.rnq);;All files (*)");
    if (path.isEmpty())
        return;
    // Remembered before the file is run, so a refused file also moves the start folder; a
    // cancelled dialog leaves it alone.
    set_dialog_folder(DIALOG_FOLDER::Job, path.toUtf8().constData());
    RunFile(path);
}

bool Tolvane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == line_ && event->type() == QEvent::KeyPress) {
        // The line edit lets Enter go on to the window, where a dialog's default button would
        // take it: the command line keeps it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps the key from the line edit, so the signal is emitted here by
            // hand to reach the handler connected in the constructor.
            emit line_->returnPressed();
            return true;
        }
    }
    if (watched == line_ && event->type() == QEvent::KeyPress && !history_.isEmpty()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            history_index_ += key->key() == Qt::Key_Up ? -1 : 1;
            // The index runs from 0 to the history size, where the size itself stands for an empty
            // line. With three entries and index 3, Up gives 2 and shows the third; further Ups
            // stop at 0, and Down from 2 returns to 3 and empties the line. Text typed but not
            // sent is overwritten.
            history_index_ = std::max(0, std::min(history_index_, int(history_.size())));
            line_->setText(history_index_ < history_.size() ? history_[history_index_]
                                                            : QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
