/*
 * Sends freedesktop Notify calls over D-Bus, and for each notification id the server returns it
 * remembers the folder of the finished file. When the server's ActionInvoked signal arrives for
 * the open-folder action, that folder is opened through OpenUrl. An entry leaves folders_ when its
 * notification closes or its action is taken. With no bus connection, the constructor subscribes
 * to nothing and Show returns at once.
 */
#include "downloads/ui/TFinishedNotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QVariantMap>

namespace {

const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";
const char kInterface[] = "org.freedesktop.Notifications";
const char kOpenFolder[] = "open-folder";

}  // namespace

TFinishedNotice::TFinishedNotice(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!bus_.isConnected()) return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(ActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(Closed(uint, uint)));
}

void TFinishedNotice::Show(const std::string& filePath) {
    if (!bus_.isConnected()) return;
    const QFileInfo file(QString::fromStdString(filePath));
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The Notify arguments in order: application name, replaces-id 0 for a new notification, icon,
    // summary, body, actions as key/label pairs, no hints, and expiry -1 for the server's default.
    notify << QStringLiteral("Quillmere") << uint(0) << QStringLiteral("marlowind")
           << QStringLiteral("下载完成") << file.fileName()
           << QStringList{QString::fromLatin1(kOpenFolder), QStringLiteral("打开文件夹")}
           << QVariantMap{} << int(-1);
    const QString folder = file.absolutePath();
    // Asked without waiting: a desktop without the service answers with an error, ignored.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    // The id is known only when the reply arrives, so an action invoked before that finds no entry
    // and is ignored.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, folder] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (!reply.isError()) folders_[reply.value()] = folder;
        watcher->deleteLater();
    });
}

void TFinishedNotice::Closed(uint id, uint) {
    folders_.erase(id);
}

void TFinishedNotice::ActionInvoked(uint id, const QString& action) {
    const auto it = folders_.find(id);
    // Actions with any other key are ignored, and the entry is kept until the notification closes.
    if (it == folders_.end() || action != QLatin1String(kOpenFolder)) return;
    OpenUrl(QUrl::fromLocalFile(it->second));
    folders_.erase(it);
}
