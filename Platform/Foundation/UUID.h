#pragma once
// Universally unique identifiers: 16 bytes, written as the platform writes them, upper-case
// hexadecimal in groups 8-4-4-4-12 ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").

#include <array>
#include <cstdint>
#include <string>

namespace base {

class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}
    // A new random (version 4) identifier from the system's cryptographic random source.
    static UUID random();

    const Bytes& bytes() const { return bytes_; }
    std::string uuidString() const;

    bool operator==(const UUID&) const = default;

private:
    Bytes bytes_;
};

// The text of a new random identifier.
std::string randomUUIDString();

}  // namespace base
