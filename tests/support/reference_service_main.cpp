// Runs the reference service on 127.0.0.1 for demos and manual tests:
//   build/bin/reference_service [port]   (default 8780)
// Point a profile at it with "ServiceBaseUrl = http://127.0.0.1:<port>/" in the profile's
// skerrow1.conf; stop it with Ctrl+C.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/TReferenceService.h"

namespace {
volatile std::sig_atomic_t stop = 0;
}

int main(int argc, char** argv) {
    const int port = argc > 1 ? std::atoi(argv[1]) : 8780;
    TReferenceService service;
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    if (!service.StartOn(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("reference service on %s\n", service.BaseUrl().c_str());
    std::fflush(stdout);
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    service.Stop();
    return 0;
}
