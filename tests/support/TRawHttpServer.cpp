/*
 * Serves hand-written HTTP responses on loopback with one thread per connection. Start binds a
 * kernel-chosen port and runs AcceptLoop on its own thread. Each accepted socket gets a thread
 * running Serve, which reads and parses the request head, looks up the exact-path handler under
 * lock_ and hands it a TRawConnection. The atomic stopping_ is shared by every thread: the loops
 * poll in 50 ms steps and Sleep in 10 ms steps so they notice it. Stop joins the accept thread
 * before the connection threads.
 */
#include "support/TRawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "common/TextUtils.h"

// send may write only part of the data, so the loop advances past what went out. MSG_NOSIGNAL
// makes a closed peer return an error instead of raising SIGPIPE in the test process. On an error
// or a zero return, the rest stays unsent and false is returned.
bool TRawConnection::Send(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void TRawConnection::Reset() {
    // Lingering on with a zero timeout makes the socket's close abort the connection with a reset;
    // Serve closes the descriptor after the handler returns.
    linger option{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    ::shutdown(fd_, SHUT_RDWR);
}

void TRawConnection::Sleep(int ms) {
    // It waits in 10 ms steps, so Sleep(25) sleeps 30 ms, and a stop is noticed within about 10
    // ms.
    for (int waited = 0; waited < ms && !stopping_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TRawHttpServer::TRawHttpServer() = default;

TRawHttpServer::~TRawHttpServer() {
    // Joining here matters: a std::thread still joinable when destroyed calls std::terminate.
    Stop();
}

void TRawHttpServer::Route(const std::string& path, THandler handler) {
    std::lock_guard<std::mutex> guard(lock_);
    routes_[path] = std::move(handler);
}

void TRawHttpServer::Start() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    // The zero-initialised port asks the kernel for a free one; getsockname then reads back the
    // port it picked.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 64) != 0) {
        throw std::runtime_error("the raw test server cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts only after port_ is set, so Url and Port are valid as soon as Start
    // returns.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void TRawHttpServer::Stop() {
    // This guard makes Stop a no-op when the server never started or has already stopped, so the
    // destructor may call it again.
    if (!acceptThread_.joinable()) return;
    stopping_ = true;
    // The accept thread is joined before the listening socket is closed, so the loop never polls a
    // closed descriptor; after the join no new connection thread can be added.
    acceptThread_.join();
    close(listenFd_);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The threads are swapped out under the lock and joined outside it, so a finishing Serve
        // never waits on lock_ while being joined.
        connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
}

std::string TRawHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TRawHttpServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms timeout bounds how late the loop sees stopping_; a failed accept is skipped.
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> guard(lock_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void TRawHttpServer::Serve(int fd) {
    std::string head;
    char buffer[4096];
    // Reading ends at the blank line, once 64 KiB is passed (the last recv may add up to 4096 more
    // bytes), on stop, or when the peer closes. Any body bytes read with the head are not passed
    // on.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
    }
    TRawRequest request;
    const size_t lineEnd = head.find("\r\n");
    if (lineEnd != std::string::npos) {
        const std::string line = head.substr(0, lineEnd);
        const size_t s1 = line.find(' ');
        // For "GET /a?b=1 HTTP/1.1" the method is "GET", the target "/a?b=1" and the path "/a". A
        // line without two spaces leaves all three empty.
        const size_t s2 = line.find(' ', s1 + 1);
        if (s1 != std::string::npos && s2 != std::string::npos) {
            request.method = line.substr(0, s1);
            request.target = line.substr(s1 + 1, s2 - s1 - 1);
            request.path = request.target.substr(0, request.target.find('?'));
        }
        size_t pos = lineEnd + 2;
        while (pos < head.size()) {
            const size_t end = head.find("\r\n", pos);
            // The header loop ends at the blank line or at a line without its CRLF. A repeated
            // header name keeps its last value.
            if (end == std::string::npos || end == pos) break;
            const std::string header = head.substr(pos, end - pos);
            const size_t colon = header.find(':');
            if (colon != std::string::npos) {
                request.headers[LowerAscii(Trim(header.substr(0, colon)))] =
                    Trim(header.substr(colon + 1));
            }
            pos = end + 2;
        }
    }
    // The handler is copied under the lock and called outside it, so a handler may stall without
    // blocking Route or other connections.
    THandler handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = routes_.find(request.path);
        if (it != routes_.end()) handler = it->second;
    }
    TRawConnection connection(fd, stopping_);
    if (handler) {
        handler(request, connection);
    } else {
        connection.Send(
            "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    }
    ::shutdown(fd, SHUT_WR);
    // Whatever the handler did, the write side is shut down and the descriptor closed here, which
    // ends every response with its connection.
    close(fd);
}
