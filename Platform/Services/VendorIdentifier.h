#pragma once
// The device's identifier for the app's vendor: a random UUID text made on first use and kept in
// the app home ("Library/identifierForVendor"), so it stays the same across restarts in the same
// home. None while it cannot be kept (no home, or the file cannot be written).

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sys {

class VendorIdentifierProvider {
public:
    virtual ~VendorIdentifierProvider() = default;
    virtual std::optional<std::string> identifierForVendor() = 0;
};

class SystemVendorIdentifierProvider : public VendorIdentifierProvider {
public:
    std::optional<std::string> identifierForVendor() override;
    static std::string storePath();

private:
    std::mutex mutex_;
};

class FakeVendorIdentifierProvider : public VendorIdentifierProvider {
public:
    std::optional<std::string> identifierForVendor() override;
    void setIdentifier(std::optional<std::string> identifier);

private:
    std::mutex mutex_;
    std::optional<std::string> identifier_;
};

std::shared_ptr<VendorIdentifierProvider> vendorIdentifierProvider();
void setVendorIdentifierProvider(std::shared_ptr<VendorIdentifierProvider> provider);

// True for the platform's UUID text: 36 characters, upper-case hex digits in groups 8-4-4-4-12.
bool isUUIDText(const std::string& text);

}  // namespace sys
