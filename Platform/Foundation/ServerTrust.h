#pragma once
// A server's certificate chain, after the system has verified it for the host.

#include <string>
#include <vector>

namespace base {

class ServerTrust {
public:
    ServerTrust(std::string host, long port, std::vector<std::string> certificates);

    const std::string& host() const { return host_; }
    long port() const { return port_; }
    // DER bytes, the server's own certificate first.
    const std::vector<std::string>& certificates() const { return certificates_; }
    // Lower-case hex SHA-256 of the server's certificate, and of its SubjectPublicKeyInfo (the usual
    // pins); empty when there is no certificate.
    std::string leafCertificateSHA256() const;
    std::string publicKeySHA256() const;

private:
    std::string host_;
    long port_;
    std::vector<std::string> certificates_;
};

}  // namespace base
