// "Internet 选项" with the real engines: a proxy named in the window carries the compatibility
// engine's pages at once and both engines' pages from the next start.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>

#include "E2eFixture.h"
#include "shell/chrome/TBrowserMenu.h"
#include "store/TConfig.h"
#include "tools/ui/ProxyApply.h"
#include "tools/ui/TFormInternetOptions.h"

namespace {

// An HTTP proxy that answers every request itself with a page naming what was asked for.
class TAnsweringProxy : public QTcpServer {
public:
    // Listens on a free loopback port and answers each connection itself. No request is forwarded
    // anywhere.
    TAnsweringProxy() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Reads build up per socket until the blank line that ends the headers
                    // arrives.
                    buffer_[socket] += socket->readAll();
                    const QByteArray& request = buffer_[socket];
                    if (!request.contains("\r\n\r\n")) return;
                    // The second word of the request line is the target; for a proxy request it is
                    // the full address, and it is echoed into the title.
                    const QByteArray target = request.split(' ').value(1);
                    const QByteArray body = "<html><head><meta charset=\"utf-8\"><title>经代理：" +
                                            target + "</title></head><body>proxied</body></html>";
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                        "Connection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // The buffer entry is dropped once the response is written; the socket deletes
                    // itself on disconnect.
                    socket->disconnectFromHost();
                    buffer_.erase(socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string Stored() const { return "http://127.0.0.1:" + std::to_string(serverPort()); }

private:
    std::map<QTcpSocket*, QByteArray> buffer_;
};

class ProxyE2eTest : public ShellE2eTest {
protected:
    void TearDown() override {
        // Clears the proxy so later tests load pages directly again.
        ApplyProxy(TProxySetting());  // the next tests go direct again
        ShellE2eTest::TearDown();
    }
    // proxied.test is under the reserved .test domain, so a title naming it can only have come
    // from this proxy.
    bool ThroughProxy(TFormMain& w, int engine) {
        const std::string address = "http://proxied.test/engine" + std::to_string(engine);
        w.OpenInNewTab(address, engine);
        return TitleIs(w, QString::fromStdString("经代理：" + address));
    }
    TAnsweringProxy proxy;
};

}  // namespace

TEST_F(ProxyE2eTest, AProxyNamedInTheWindowIsKeptAndCarriesCompatibilityPagesAtOnce) {
    auto w = Start();
    WhenModal([&](QWidget* modal) {
        auto* options = dynamic_cast<TFormInternetOptions*>(modal);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->windowTitle(), QStringLiteral("Internet 属性 "));
        EXPECT_TRUE(options->RadioSystem->isChecked());
        options->RadioManual->setChecked(true);
        options->EditHost->setText(QStringLiteral("127.0.0.1"));
        options->EditPort->setValue(proxy.serverPort());
        SaveShot(options, "internet_options.png");
        // What the user is told once the window closes.
        WhenModal([](QWidget* told) {
            EXPECT_TRUE(static_cast<QMessageBox*>(told)->text().contains(
                QStringLiteral("重新启动浏览器后使用")));
            ClickButton(told, QStringLiteral("确定"));
        });
        options->ButtonOK->click();
    });
    // Opens the options box as a modal; the WhenModal handler above fills it in.
    w->BrowserMenu()->Menu()->findChild<QAction*>(QStringLiteral("NPopInternetOption"))->trigger();
    EXPECT_EQ(w->Services().Config()->Proxy, proxy.Stored());
    // The same value is also written to the config table, under key 16.
    EXPECT_EQ(Rows("SELECT cfg_value FROM wb_config WHERE cfg_key = 16"),
              std::vector<std::string>{proxy.Stored()});
    // Engine 1 uses the new proxy without a restart.
    EXPECT_TRUE(ThroughProxy(*w, 1));
}

TEST_F(ProxyE2eTest, AKeptProxyCarriesThePagesOfBothEnginesFromTheStart) {
    // The profile of an earlier run, whose user named the proxy.
    TShellContext context = Context(&engines);
    ASSERT_TRUE(context.profile.Prepare());
    {
        TDb db;
        db.Open(DatabasePath());
        TConfig config(db);
        ASSERT_TRUE(config.SetValue(TConfig::kProxy, proxy.Stored()));
    }
    auto w = Start();
    EXPECT_TRUE(ThroughProxy(*w, 0));
    EXPECT_TRUE(ThroughProxy(*w, 1));
}
