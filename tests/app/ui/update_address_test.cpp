// An update service of the user's own, driven from the Help menu: Update Service Address... keeps
// an http or https address (refusing others), and Check For Updates asks it, a local HTTP server
// standing in for the service, for each of its answers: the running version, a newer one, an
// error word, and no service at all.
#include "app/PRODUCT_INFO.h"
#include "app/dialogs/text_dialogs.h"
#include "app/update_address.h"
#include "app/update_check.h"

#include "real_app_env.h"

#include "foundation/url_text.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers every GET with `answer` as a plain-text body and keeps the request lines.
class UPDATE_SERVICE {
public:
    UPDATE_SERVICE() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto* request = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, request] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    requests.push_back(request->left(request->indexOf("\r\n")).toStdString());
                    const QByteArray body = QByteArray::fromStdString(answer);
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, [socket, request] {
                    socket->deleteLater();
                    delete request;
                });
            }
        });
    }
    std::string address() const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/quillon/latest";
    }
    void close() { server_.close(); }

    std::string answer;
    std::vector<std::string> requests;

private:
    QTcpServer server_;
};

struct ADDRESS_CASE {
    const char* name;
    const char* address;
    bool asked;
};

class UpdateAddressKinds : public ::testing::TestWithParam<ADDRESS_CASE> {};

TEST_P(UpdateAddressKinds, OnlyHttpAndHttpsAddressesWithAHostAreAsked) {
    EXPECT_EQ(is_update_address(GetParam().address), GetParam().asked) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UpdateAddressKinds,
    ::testing::Values(ADDRESS_CASE{"https", "https://updates.example.org/quillon", true},
                      ADDRESS_CASE{"http_port", "http://127.0.0.1:8080/latest?x=1", true},
                      ADDRESS_CASE{"ftp", "ftp://updates.example.org/latest", false},
                      ADDRESS_CASE{"file", "file:///etc/passwd", false},
                      ADDRESS_CASE{"no_host", "https:///latest", false},
                      ADDRESS_CASE{"script", "javascript:alert(1)", false},
                      ADDRESS_CASE{"bare_word", "updates", false},
                      ADDRESS_CASE{"empty", "", false}),
    [](const ::testing::TestParamInfo<ADDRESS_CASE>& info) { return info.param.name; });

TEST(UpdateAddressQuery, CarriesTheProductAndVersionAndKeepsAQueryOfTheAddress) {
    PRODUCT_INFO product;
    product.short_name = "QPro";
    product.version.major = 2;
    product.version.minor = 5;
    product.version.build = 3;
    for (const char* base : {"https://u.example/latest", "https://u.example/latest?site=7"}) {
        const QUrl url(QString::fromUtf8(update_address_query(base, product).GetString()));
        ASSERT_TRUE(url.isValid()) << base;
        const QUrlQuery query(url);
        CString p(query.queryItemValue("p", QUrl::FullyDecoded).toLatin1().constData());
        CString v(query.queryItemValue("v", QUrl::FullyDecoded).toLatin1().constData());
        ASSERT_TRUE(base64_decode_in_place(p));
        ASSERT_TRUE(base64_decode_in_place(v));
        EXPECT_EQ(p.str(), "QPro");
        EXPECT_EQ(v.str(), "2.5.3");
        if (std::string(base).find("site") != std::string::npos) {
            EXPECT_EQ(query.queryItemValue("site").toStdString(), "7");
        }
    }
}

class UpdateAddressTest : public RealAppEnv {
protected:
    void TearDown() override {
        set_update_query_program(nullptr);
        RealAppEnv::TearDown();
    }
    // Help > Update Service Address... answered with each text in turn, each accepted.
    void set_address_from_menu(const std::vector<std::string>& texts) {
        size_t shown = 0;
        g_modal_driver = [&](QDialog& dialog) {
            auto* prompt = dynamic_cast<CTextDialog*>(&dialog);
            ASSERT_NE(prompt, nullptr);
            ASSERT_LT(shown, texts.size());
            for (QLineEdit* edit : prompt->findChildren<QLineEdit*>())
                edit->setText(QString::fromStdString(texts[shown]));
            ++shown;
            prompt->accept();
        };
        run_menu_item(k_cmd_update_service_address);
        g_modal_driver = nullptr;
        EXPECT_EQ(shown, texts.size());
    }
};

TEST_F(UpdateAddressTest, CheckForUpdatesAsksTheServiceOfTheUsersOwn) {
    start({});
    if (HasFatalFailure())
        return;
    // No query program either: only the service can answer.
    set_update_query_program(folder.file("GetLatestVersion").c_str());
    const CString profile = PRODUCT_INFO().registry_key();
    UPDATE_SERVICE service;
    const std::string address = service.address();

    // An address that is not http or https is refused, and asked again.
    g_last_error_text.Empty();
    set_address_from_menu({"ftp://updates.example.org/latest", address});
    EXPECT_NE(g_last_error_text.Find("not an http or https address"), -1)
        << g_last_error_text.GetString();
    EXPECT_EQ(update_service_address(profile).str(), address);

    // The running version: current, nothing opened; the request carries the product.
    service.answer = PRODUCT_INFO().version.text().str() + "\n";
    g_last_error_text.Empty();
    run_menu_item(33358);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
    EXPECT_NE(g_status_text.Find("You are running the latest version of the software."), -1)
        << g_status_text.GetString();
    EXPECT_TRUE(opened_urls.empty());
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(service.requests[0].rfind("GET /quillon/latest?p=", 0), 0u) << service.requests[0];
    EXPECT_NE(service.requests[0].find("&v="), std::string::npos) << service.requests[0];

    // A newer one: the service's page opens in the browser.
    service.answer = "98.0.0";
    run_menu_item(33358);
    ASSERT_EQ(opened_urls.size(), 1u);
    EXPECT_EQ(opened_urls[0].rfind(address + "?p=", 0), 0u) << opened_urls[0];

    // A service that cannot tell, and one that is gone: the error, nothing opened.
    for (bool gone : {false, true}) {
        service.answer = "Error: no such product";
        if (gone)
            service.close();
        g_last_error_text.Empty();
        run_menu_item(33358);
        EXPECT_NE(g_last_error_text.Find("Could not determine the latest version available."), -1)
            << gone;
        EXPECT_NE(g_last_error_text.Find(address.c_str()), -1) << gone;
        EXPECT_EQ(opened_urls.size(), 1u) << gone;
    }

    // An empty address removes the service: this build's own answer again.
    set_address_from_menu({""});
    EXPECT_TRUE(update_service_address(profile).IsEmpty());
    g_last_error_text.Empty();
    run_menu_item(33358);
    EXPECT_NE(g_status_text.Find("has no update service"), -1) << g_status_text.GetString();
}

} // namespace
