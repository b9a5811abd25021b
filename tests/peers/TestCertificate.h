#pragma once
// A certificate authority made for this test run, and a server certificate it signed for 127.0.0.1
// (also "localhost" and ::1), written as PEM files into a temporary folder that goes away with the
// object. Test peers serve with the server pair; clients trust the authority's file.

#include <memory>
#include <string>

namespace peers {

class TestCertificate {
public:
    // Throws std::runtime_error when OpenSSL cannot make or write them.
    TestCertificate();
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    // One authority and server pair for the whole process, made on first use.
    static std::shared_ptr<TestCertificate> shared();

    const std::string& folder() const { return folder_; }
    const std::string& authorityPath() const { return authorityPath_; }
    const std::string& certificatePath() const { return certificatePath_; }
    const std::string& privateKeyPath() const { return privateKeyPath_; }
    // The server certificate's DER bytes, and the lower-case hex SHA-256 of its public key info.
    const std::string& certificateDER() const { return certificateDER_; }
    const std::string& publicKeySHA256() const { return publicKeySHA256_; }

private:
    std::string folder_;
    std::string authorityPath_;
    std::string certificatePath_;
    std::string privateKeyPath_;
    std::string certificateDER_;
    std::string publicKeySHA256_;
};

}  // namespace peers
