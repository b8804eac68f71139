/*
 * Fetches a URL and blocks the caller until the reply ends or the time limit aborts it, then
 * returns the number of bytes copied, or -1 on an error.
 */
#include "app/http/http_get.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cstring>

extern "C" __attribute__((visibility("default"))) int
quillon_http_library_get(const char* url, int timeout_ms, char* buffer, int capacity) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QString::fromUtf8(url))};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeout_ms);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(timeout_ms);
    // A reply that has already finished will not signal again, so entering the loop would wait for
    // nothing.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    int copied = -1;
    if (reply->error() == QNetworkReply::NoError) {
        // At most capacity bytes are copied and no terminating zero is added, so callers must go
        // by the returned count.
        const QByteArray bytes = reply->read(capacity);
        copied = int(bytes.size());
        std::memcpy(buffer, bytes.constData(), size_t(copied));
    }
    delete reply;
    return copied;
}
