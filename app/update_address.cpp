#include "app/update_address.h"

#include "app/PRODUCT_INFO.h"
#include "foundation/program_answers.h"
#include "foundation/url_text.h"
#include "platform/CRegistry.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

CString settings_key(const CString& profile_key) {
    return profile_key + "\\Settings";
}

// The answer is one word: a few kilobytes are more than enough, and more is not read.
constexpr qint64 k_answer_limit = 4096;

} // namespace

CString update_service_address(const CString& profile_key) {
    CString address;
    CRegistry().GetString(settings_key(profile_key), k_update_address_value, address);
    address.Trim();
    return address;
}

void set_update_service_address(const CString& profile_key, const CString& address) {
    CString trimmed = address;
    trimmed.Trim();
    CRegistry().SetString(settings_key(profile_key), k_update_address_value, trimmed.GetString());
}

bool is_update_address(const char* address) {
    const QUrl url(QString::fromUtf8(address ? address : ""), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "https" || url.scheme() == "http") &&
           !url.host().isEmpty();
}

CString update_address_query(const char* address, const PRODUCT_INFO& product) {
    CString name = product.short_name;
    CString version = product.version.text();
    base64_encode_in_place(name);
    base64_encode_in_place(version);
    const CString base(address);
    return base + (base.Find('?') >= 0 ? "&" : "?") + "p=" + percent_encode(name) +
           "&v=" + percent_encode(version);
}

CString ask_update_address(const char* url, int timeout_ms) {
    if (!is_update_address(url))
        return CString();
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
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    CString answer;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray bytes = reply->read(k_answer_limit);
        answer = read_version_answer(bytes.constData(), size_t(bytes.size()));
    }
    delete reply;
    return answer;
}
