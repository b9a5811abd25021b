#pragma once
// The grammar of an application key. A standard key is lower-case hex digits only (the empty key
// included). Any other key is versioned: cut at every letter g-z into the version, the application
// part, the metadata and an Adler-32 checksum (lower-case hex, no leading zeros) of everything
// before it up to and including the last separator.

#include "Norvella/Services/AppKey/QRNAdler32.h"
#include "Platform/Components/Injection/Injectable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNAppKey : public base::Object {
public:
    using injectionInitializer = di::Initializer<std::string>;
    explicit QRNAppKey(std::string appKeyString);

    const std::string& appKeyString() const { return appKeyString_; }
    // Every character except these is disallowed in a standard key.
    static constexpr const char* standardAppKeyAllowedChars = "0123456789abcdef";
    const std::string& appKeyMetadataSeparators() const { return appKeyMetadataSeparators_; }
    const std::shared_ptr<QRNAdler32>& adler32() const { return adler32_; }

    bool isStandardAppKey() const;
    std::vector<std::string> components() const;
    // The last component; none for a standard key.
    std::optional<std::string> checksum() const;
    std::string appKeyWithoutChecksum() const;
    bool isValid() const;
    // 0 for a standard key; the first component as hex for a valid versioned key; none otherwise.
    std::optional<std::uint32_t> version() const;
    // Components [2] to [n-2] of a valid versioned key; none otherwise.
    std::optional<std::vector<std::string>> metadata() const;

private:
    std::string appKeyString_;
    std::string appKeyMetadataSeparators_;
    std::shared_ptr<QRNAdler32> adler32_;
};

}  // namespace qrn
