#pragma once
// What the fuzz targets share: a fresh app home for the whole run (removed at exit), and the input
// cut into parts.

#include "tests/support/TempHome.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace fuzzing {

// The run's app home, made on first use.
inline testsupport::TempHome& home() {
    // As in every test: no user's session bus, so the keychain keeps (and reads) its file.
    static const bool noUserBus =
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvenda-fuzzing-has-no-session-bus", 1) == 0;
    (void)noUserBus;
    static auto made = std::make_unique<testsupport::TempHome>();
    return *made;
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input up to the first "\n----\n" and what follows it (empty when there is no such line).
inline std::pair<std::string_view, std::string_view> splitAtMarker(std::string_view input) {
    constexpr std::string_view marker = "\n----\n";
    size_t at = input.find(marker);
    if (at == std::string_view::npos) return {input, {}};
    return {input.substr(0, at), input.substr(at + marker.size())};
}

}  // namespace fuzzing
