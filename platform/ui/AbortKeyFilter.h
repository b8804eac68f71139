#pragma once
// An application-wide event filter that notices the abort keys of long operations: Escape, Pause
// and Ctrl+Break. It only records the press (the event goes on to its receiver); the operation's
// next poll takes it with take_abort_request().

#include <QObject>

#include <atomic>

class AbortKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit AbortKeyFilter(QObject* parent = nullptr) : QObject(parent) {}

    // True once for each abort key pressed since the last call.
    bool take_abort_request() { return requested_.exchange(false); }
    static bool is_abort_key(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::atomic<bool> requested_{false};
};
