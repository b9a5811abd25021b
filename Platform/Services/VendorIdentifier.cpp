/*
 * Hands out a UUID text that stays the same for an app home by keeping it in a file there. Each
 * call to the system provider reads the file again, checks the text, and makes and saves a new
 * identifier only if that check fails.
 */
#include "Platform/Services/VendorIdentifier.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Services/ProviderSlot.h"

namespace sys {

namespace {

ProviderSlot<VendorIdentifierProvider>& vendorIdentifierSlot() {
    static auto& slot =
        *new ProviderSlot<VendorIdentifierProvider>([] { return std::make_shared<SystemVendorIdentifierProvider>(); });
    return slot;
}

}  // namespace

bool isUUIDText(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Hyphens at 8, 13, 18 and 23 leave groups of 8, 4, 4, 4 and 12 digits. Lower-case digits
        // fail, and so does a trailing newline, which makes the length 37.
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string SystemVendorIdentifierProvider::storePath() {
    std::string library = base::libraryDirectory();
    return library.empty() ? std::string() : library + "/identifierForVendor";
}

std::optional<std::string> SystemVendorIdentifierProvider::identifierForVendor() {
    // Held from the read to the write, so that two first calls on this provider cannot each make a
    // different identifier.
    std::lock_guard lock(mutex_);
    const std::string path = storePath();
    if (path.empty()) return std::nullopt;
    auto files = base::FileManager::defaultManager();
    if (auto stored = files->contentsAtPath(path)) {
        if (isUUIDText(*stored)) return *stored;
    }
    // Missing, or damaged from outside: a new one replaces it.
    std::string identifier = base::randomUUIDString();
    // An identifier that was not saved is withheld, since the next call would give another.
    if (!files->writeAtomically(path, identifier)) return std::nullopt;
    return identifier;
}

std::optional<std::string> FakeVendorIdentifierProvider::identifierForVendor() {
    std::lock_guard lock(mutex_);
    return identifier_;
}

void FakeVendorIdentifierProvider::setIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    identifier_ = std::move(identifier);
}

std::shared_ptr<VendorIdentifierProvider> vendorIdentifierProvider() { return vendorIdentifierSlot().get(); }
void setVendorIdentifierProvider(std::shared_ptr<VendorIdentifierProvider> provider) {
    vendorIdentifierSlot().set(std::move(provider));
}

}  // namespace sys
