#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QUrl>
#include <functional>
#include <map>
#include <string>

// Tells the desktop that a download finished: a notification of the freedesktop service on
// the session bus with the file's name and an action that opens its folder. Where no such
// service runs, nothing is shown and nothing waits.
class TFinishedNotice : public QObject {
    Q_OBJECT

public:
    explicit TFinishedNotice(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    void Show(const std::string& filePath);

    // Opens the folder (the desktop's file manager; tests watch it instead).
    std::function<void(const QUrl&)> OpenUrl;

private slots:
    void ActionInvoked(uint id, const QString& action);
    void Closed(uint id, uint reason);

private:
    QDBusConnection bus_;
    std::map<uint, QString> folders_;  // notification id -> folder of its file
};
