/*
 * Makes a key and a server certificate for one IP address and keeps them as PEM files for as long
 * as the object lives. The trusted kind is signed by an authority that the process creates once,
 * on first use, and shares under a mutex. The other kind gets an authority of its own, whose key
 * is dropped once it has signed. trustLocalAppliances() passes the shared authority's file to the
 * test peers' trust set-up.
 */
#include "tests/peers/ApplianceCertificate.h"

#include "tests/peers/CertificateMaking.h"
#include "tests/peers/LoopbackServer.h"

#include <mutex>

namespace peers {

namespace {

const std::string Organization = "Orvenda local appliances";

// The run's appliance authority: its key stays in memory, its certificate in a file.
struct Authority {
    // Members initialise in the order declared: the path needs the folder, and the certificate
    // needs the key.
    std::string folder = pki::newTemporaryFolder("orvenda-appliance");
    std::string path = folder + "/appliance-authority.pem";
    pki::Key key = pki::newKey();
    pki::Certificate certificate =
        pki::newCertificate(key.get(), Organization, "Orvenda appliance authority", nullptr, nullptr, "");

    Authority() { pki::writeCertificates(path, {certificate.get()}); }
    ~Authority() { pki::removeFolder(folder); }
};

std::mutex& authorityMutex() {
    static std::mutex mutex;
    return mutex;
}

Authority& authority() {
    static Authority shared;
    return shared;
}

}  // namespace

ApplianceCertificate::ApplianceCertificate(const std::string& ipAddress, bool trusted) {
    folder_ = pki::newTemporaryFolder("orvenda-appliance");
    certificatePath_ = folder_ + "/appliance.pem";
    privateKeyPath_ = folder_ + "/appliance-key.pem";
    pki::Key serverKey = pki::newKey();
    const std::string names = "IP:" + ipAddress;
    if (trusted) {
        // Held through the signing, not just the lookup, because threads share the issuer's key
        // and certificate.
        std::lock_guard lock(authorityMutex());
        Authority& issuer = authority();
        pki::Certificate server = pki::newCertificate(serverKey.get(), Organization, ipAddress,
                                                      issuer.certificate.get(), issuer.key.get(), names);
        pki::writeCertificates(certificatePath_, {server.get()});
    } else {
        pki::Key strangerKey = pki::newKey();
        pki::Certificate stranger =
            pki::newCertificate(strangerKey.get(), Organization, "Unknown authority", nullptr, nullptr, "");
        pki::Certificate server =
            pki::newCertificate(serverKey.get(), Organization, ipAddress, stranger.get(), strangerKey.get(), names);
        // The issuer goes into the file as well, so the chain is complete and still ends at no
        // trusted anchor.
        pki::writeCertificates(certificatePath_, {server.get(), stranger.get()});
    }
    pki::writeKey(privateKeyPath_, serverKey.get());
}

ApplianceCertificate::~ApplianceCertificate() { pki::removeFolder(folder_); }

std::string ApplianceCertificate::authorityPath() {
    std::lock_guard lock(authorityMutex());
    return authority().path;
}

void trustLocalAppliances() {
    addTrustedTestAuthority(ApplianceCertificate::authorityPath());
    trustTestPeers();
}

}  // namespace peers
