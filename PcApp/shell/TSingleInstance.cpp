/*
 * Keeps one owner per profile folder. Claim first tries HandOver, which connects a plain Unix
 * socket, sends the request as one JSON line (Encode) and waits for the owner's answer line. If no
 * owner answers, Claim takes the QLockFile and starts a QLocalServer on the same path through
 * Listen. The owner reads one line per connection, checks it with Decode, answers and passes the
 * request to OnRequest. The socket path and the lock path both come from the folder given to the
 * constructor.
 */
#include "shell/TSingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/BoundedJson.h"
#include "common/Log.h"

namespace {

const char kAnswer[] = "ok\n";

// Writes all of text, then reads the owner's answer; false on any failure or a late answer.
bool Exchange(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into a failed send instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    pollfd p{fd, POLLIN, 0};
    // Each wait for data lasts up to 10 seconds. Reading stops once strlen(kAnswer) bytes have
    // arrived, or on close or timeout; an answer with extra or different bytes fails the
    // comparison.
    while (answer.size() < std::strlen(kAnswer) && ::poll(&p, 1, 10000) == 1) {
        char buffer[8];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    return answer == kAnswer;
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& folder)
    : socketPath_(folder + "instance.sock"),
      lockPath_(folder + "instance.lock"),
      lock_(QString::fromStdString(lockPath_)) {
    // The owner may run for weeks: only a lock whose process is gone is stale.
    lock_.setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance() {
    if (server_) server_->close();
}

std::string TSingleInstance::Encode(const TRequest& request) {
    return nlohmann::json{{"newWindow", request.newWindow}, {"addresses", request.addresses}}
               .dump() +
           "\n";
}

bool TSingleInstance::Decode(const std::string& line, TRequest& request) {
    const nlohmann::json json = ParseBoundedJson(line);
    // The line must be a JSON object whose addresses is an array, and every address must be a
    // string; newWindow defaults to false. On a failure, request may still hold the addresses read
    // so far.
    if (!json.is_object() || !json.value("addresses", nlohmann::json()).is_array()) return false;
    request.newWindow = json.value("newWindow", false);
    request.addresses.clear();
    for (const auto& address : json["addresses"]) {
        if (!address.is_string()) return false;
        request.addresses.push_back(address.get<std::string>());
    }
    return true;
}

bool TSingleInstance::HandOver(const TRequest& request) const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit sun_path together with its terminating zero, which the memcpy copies; a
    // longer profile path means no owner can be reached.
    if (socketPath_.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool handed = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                        Exchange(fd, Encode(request));
    ::close(fd);
    return handed;
}

TSingleInstance::TRole TSingleInstance::Claim(const TRequest& request, int waitMs) {
    // Each round sleeps 100 ms, so with waitMs 10000 the lock is tried 101 times (waited 0 to
    // 10000) before Unanswered is returned. Each HandOver can add up to 10 s of its own waiting.
    for (int waited = 0;; waited += 100) {
        if (HandOver(request)) return TRole::HandedOver;
        // This is checked before tryLock, because tryLock creates the file. Existence afterwards
        // could not tell a leftover file from the one this call just made.
        const bool lockLeft = QFile::exists(QString::fromStdString(lockPath_));
        if (lock_.tryLock(0)) {
            // A lock file that was there and could be taken belonged to a process that is gone.
            lastRunCrashed_ = lockLeft;
            Listen();
            return TRole::Owner;
        }
        // The owner is starting and not listening yet, or hangs.
        if (waited >= waitMs) return TRole::Unanswered;
        QThread::msleep(100);
    }
}

void TSingleInstance::Listen() {
    const QString name = QString::fromStdString(socketPath_);
    // A socket a crashed owner left would refuse the listening.
    QLocalServer::removeServer(name);
    server_ = std::make_unique<QLocalServer>();
    // UserAccessOption restricts the socket to this user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // If listening fails, the process still owns the profile; it only cannot take requests from
    // later launches.
    if (!server_->listen(name)) {
        WriteLog("later launches cannot reach this browser: " +
                 server_->errorString().toStdString());
        return;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
        // Drains every pending connection, since one signal may stand for several.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    // One request is a short line; anything longer is not a launch of ours.
                    if (socket->bytesAvailable() > 1 << 20) socket->abort();
                    return;
                }
                TRequest request;
                const bool understood = Decode(socket->readLine().toStdString(), request);
                // The answer is written before disconnectFromServer, which lets written data go
                // out first. A line that cannot be understood gets no answer, so the launcher's
                // HandOver fails.
                if (understood) socket->write(kAnswer);
                socket->disconnectFromServer();
                // OnRequest runs only after the launcher has been answered, so handling the
                // request never delays the later launch.
                if (understood && OnRequest) OnRequest(request);
            });
        }
    });
}
