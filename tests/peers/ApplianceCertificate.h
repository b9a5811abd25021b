#pragma once
// Certificates for local appliances, made at run time: an authority of the run that signs a server
// certificate for one loopback address (127.0.0.N, which the shared test certificate does not
// cover), and an untrusted pair for the same address whose authority nobody trusts. PEM files in a
// temporary folder that goes away with the object. A fixture, never product code.

#include <memory>
#include <string>

namespace peers {

class ApplianceCertificate {
public:
    // Signed by the run's appliance authority (trusted once trustLocalAppliances() ran), or, with
    // `trusted` false, by an authority of its own that nothing trusts. Throws std::runtime_error
    // when OpenSSL cannot make or write them.
    explicit ApplianceCertificate(const std::string& ipAddress, bool trusted = true);
    ~ApplianceCertificate();
    ApplianceCertificate(const ApplianceCertificate&) = delete;
    ApplianceCertificate& operator=(const ApplianceCertificate&) = delete;

    const std::string& certificatePath() const { return certificatePath_; }
    const std::string& privateKeyPath() const { return privateKeyPath_; }

    // The PEM file of the run's appliance authority (made on first use).
    static std::string authorityPath();

private:
    std::string folder_;
    std::string certificatePath_;
    std::string privateKeyPath_;
};

// The process trusts the run's appliance authority and the shared test authority (one anchors file
// holding both) and sends nothing beyond loopback from now on.
void trustLocalAppliances();

}  // namespace peers
