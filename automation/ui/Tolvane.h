#pragma once
// The quote form hosted by the quote window: a DFM console. A command line with its history
// sends one protocol line at a time through the form's event (DoDFM_Event); the answer log shows
// each command with its code and answer lines (DFMDone). Run File sends the lines of a quote
// file (".rnq": a text of command lines) one after another; other content is refused with a
// message. Initialize saves the customer's job in a working folder of its own under the
// program's private temporary root; closing hands that copy back (OriginalCustomerBinFile).
// The log opens with how to get help; "help" lists the verbs with their arguments and
// "help VERB" shows one with an example on the loaded board, without asking the program.
// No network. User-interface thread only.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tolvane : public QWidget {
    Q_OBJECT
public:
    explicit Tolvane(QWidget* parent = nullptr);
    ~Tolvane() override;

    // The form's event: one command line.
    std::function<void(const QString& rule)> DoDFM_Event;

    // Saves the customer's job and, with a quote file, runs it.
    void Initialize(const QString& quote_file);
    // The answer of one command: the code text ("Yes" or a number), the command and its answer.
    void DFMDone(const QString& code, const QString& command, const QString& answer);
    // A click reported by the cursor-report tool.
    void CursorPosition(const QString& text);
    // Writes the history as a quote file of command lines; answers the file name or an empty text.
    QString SaveRNQFile(const QString& name);
    // The form agrees to close.
    bool Close();

    QString TempDirectory;
    QString OriginalCustomerBinFile;

    // Sends the non-blank lines of a quote file; false (with a message in the log) when the file
    // is not a text of command lines.
    bool RunFile(const QString& path);
    // Sends one command line (the console's Enter).
    void send(const QString& line);

    QLineEdit* command_line() const { return line_; }
    QPlainTextEdit* log() const { return log_; }
    const QStringList& history() const { return history_; }
    // The last code answered ("Yes", "5", ...).
    const QString& last_code() const { return last_code_; }
    const QString& last_answer() const { return last_answer_; }

private:
    void run_file_dialog();
    void append_log(const QString& text);

    QLineEdit* line_;
    QPlainTextEdit* log_;
    QPushButton* run_file_;
    QStringList history_;
    int history_index_ = 0;
    QString last_code_;
    QString last_answer_;
    bool closed_by_answer_ = false;
    bool running_file_ = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Reads a quote file of command lines: its non-blank lines, trimmed. False with the reason when
// the file cannot be read or is not text (a NUL byte, an XML document, a line over 4096 bytes).
bool read_quote_file_lines(const QString& path, QStringList& lines, QString& reason);
