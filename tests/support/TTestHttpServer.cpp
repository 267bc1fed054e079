#include "support/TTestHttpServer.h"

#include <stdexcept>

TTestHttpServer::TTestHttpServer() : server_(std::make_unique<httplib::Server>()) {}

TTestHttpServer::TTestHttpServer(const std::string& certFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), tls_(true) {
    // Construction throws when the certificate or key cannot be loaded.
    if (!server_->is_valid())
        throw std::runtime_error("the test TLS server cannot load its certificate");
}

TTestHttpServer::~TTestHttpServer() {
    Stop();
}

void TTestHttpServer::Start() {
    // Clients that keep their connection open must not hold Stop() for long.
    server_->set_keep_alive_timeout(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    // A port of zero or below means binding failed.
    if (port_ <= 0) throw std::runtime_error("the test server cannot bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket already listens; waiting for the loop keeps an early Stop() from racing it.
    while (!server_->is_running()) std::this_thread::yield();
}

bool TTestHttpServer::StartOn(int port) {
    server_->set_keep_alive_timeout(1);
    // On failure no thread starts, so a later Stop does nothing.
    if (!server_->bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
    return true;
}

void TTestHttpServer::Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string TTestHttpServer::Url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}
