#pragma once

#include <string>

// A self-signed certificate for 127.0.0.1 and localhost, made on the spot, so that TLS tests
// need no files from outside. A client trusts it only when told to (caFile).
struct TTestCertificate {
    std::string certFile;
    std::string keyFile;

    // Writes "cert.pem" and "key.pem" into the folder.
    static TTestCertificate Create(const std::string& folder);
};
