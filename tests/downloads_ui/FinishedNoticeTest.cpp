// The desktop's notice of a finished download, against a real D-Bus daemon of the test's own
// and a notification service made here.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include "downloads/ui/TFinishedNotice.h"
#include "support/UiTestHelpers.h"

namespace {

// A session bus of the test's own: no desktop's notices are touched.
class TPrivateBus {
public:
    TPrivateBus() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~TPrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
    QDBusConnection Connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }
    bool Running() const { return !address_.isEmpty(); }

private:
    QProcess daemon_;
    QString address_;
};

// The notification service: remembers each Notify and answers with its id.
class TNotifications : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Notify")) return false;
        calls.push_back(message.arguments());
        connection.send(message.createReply(QVariantList{uint(41 + calls.size())}));
        return true;
    }
    std::vector<QVariantList> calls;
};

}  // namespace

TEST(TFinishedNotice, NamesTheFileAndItsActionOpensTheFolder) {
    TPrivateBus bus;
    ASSERT_TRUE(bus.Running());
    QDBusConnection service = bus.Connect("notification-service");
    TNotifications notifications;
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/Notifications", &notifications));

    TFinishedNotice notice(bus.Connect("browser"));
    std::vector<QUrl> opened;
    notice.OpenUrl = [&opened](const QUrl& url) { opened.push_back(url); };
    notice.Show("/home/u/下载/报告 2024.pdf");
    ASSERT_TRUE(WaitUntil([&] { return notifications.calls.size() == 1; }));
    const QVariantList& call = notifications.calls[0];
    ASSERT_EQ(call.size(), 8);
    EXPECT_EQ(call[3].toString(), QStringLiteral("下载完成"));
    EXPECT_EQ(call[4].toString(), QStringLiteral("报告 2024.pdf"));
    EXPECT_EQ(call[5].toStringList(),
              (QStringList{QStringLiteral("open-folder"), QStringLiteral("打开文件夹")}));

    // Another program's notice, or another action, opens nothing; ours opens the folder.
    const auto invoke = [&service](uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << action;
        service.send(signal);
    };
    WaitUntil([] { return false; }, 200);  // the reply with the id has come back
    invoke(99, "open-folder");
    invoke(42, "default");
    invoke(42, "open-folder");
    ASSERT_TRUE(WaitUntil([&] { return !opened.empty(); }));
    WaitUntil([] { return false; }, 200);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/home/u/下载")));
}

TEST(TFinishedNotice, NothingWithoutANotificationService) {
    TPrivateBus bus;
    ASSERT_TRUE(bus.Running());
    TFinishedNotice notice(bus.Connect("browser-alone"));
    notice.Show("/tmp/a.zip");  // no service on this bus: an error answer, ignored
    TFinishedNotice offline(QDBusConnection(QStringLiteral("never-connected")));
    offline.Show("/tmp/a.zip");
    WaitUntil([] { return false; }, 300);
}
