#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A request as the raw server read it.
struct TRawRequest {
    std::string method;
    std::string target;                          // path and query as sent
    std::string path;                            // without the query
    std::map<std::string, std::string> headers;  // names in lower case

    std::string Header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

// One client connection; the handler writes the whole response itself.
class TRawConnection {
public:
    TRawConnection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
    bool Send(const char* data, size_t size);
    bool Send(const std::string& text) { return Send(text.data(), text.size()); }
    // Closes with a TCP reset instead of an orderly end.
    void Reset();
    // Sleeps, but wakes early when the server stops.
    void Sleep(int ms);

private:
    int fd_;
    const std::atomic<bool>& stopping_;
};

// A minimal HTTP/1.1 server on 127.0.0.1 whose handlers write raw bytes, so that tests can
// make any answer or fault a server can make: a ranged request answered whole, a connection
// dropped or reset after some bytes, a stall. Each response closes its connection.
class TRawHttpServer {
public:
    using THandler = std::function<void(const TRawRequest&, TRawConnection&)>;

    TRawHttpServer();
    ~TRawHttpServer();

    // Handlers match the path exactly; unknown paths get 404.
    void Route(const std::string& path, THandler handler);
    void Start();
    void Stop();
    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const;

private:
    void AcceptLoop();
    void Serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex lock_;
    std::map<std::string, THandler> routes_;
    std::vector<std::thread> connections_;
};
