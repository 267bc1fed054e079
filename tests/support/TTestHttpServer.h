#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

// An HTTP (or HTTPS) server on 127.0.0.1 with a free port, running in the test's own
// process. Tests add their handlers (and faults) through Routes() before Start().
class TTestHttpServer {
public:
    TTestHttpServer();
    // An HTTPS server with the given certificate and key files.
    TTestHttpServer(const std::string& certFile, const std::string& keyFile);
    ~TTestHttpServer();

    httplib::Server& Routes() { return *server_; }
    void Start();
    // On a chosen port; false when it is taken.
    bool StartOn(int port);
    void Stop();
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (or https).
    std::string Url(const std::string& path = "/") const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
};
