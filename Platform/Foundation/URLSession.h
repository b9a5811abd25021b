#pragma once
// Process-wide settings of URL loading. TLS verification is always on: the trust store is the
// system's plus the certificates of an extra trust-anchors file, if one is named; nothing turns
// verification off.

#include <optional>
#include <string>

namespace base {

class URLSession {
public:
    // The environment variable read when no file has been set in code.
    static constexpr const char* ExtraTrustAnchorsEnvironmentVariable = "ORVENDA_EXTRA_CA_FILE";

    // A PEM file of further certificates to trust as anchors, beside the system's; none goes back to
    // the environment variable (and without it, to the system store alone). A named file that cannot
    // be read makes secure connections fail rather than trust less or more.
    static void setExtraTrustAnchorsFile(std::optional<std::string> path);
    static std::optional<std::string> extraTrustAnchorsFile();

    // Test processes only: from now on, for the rest of the process, requests reach only loopback
    // addresses (127.0.0.0/8, ::1, "localhost"); any other host fails before anything is resolved
    // or sent. There is no way back.
    static void restrictToLoopbackForTesting();
    static bool isRestrictedToLoopback();

    // How many exchanges run at once, to one host and port and in all; the rest wait their turn
    // (their time-outs start when they run). Connections are kept open between exchanges, within
    // the same caps; when more hosts have work than the total allows each its per-host count, they
    // share the total evenly. A count below 1 goes back to the default.
    static constexpr long DefaultMaximumConnectionsPerHost = 6;
    static constexpr long DefaultMaximumConnections = 64;
    static void setMaximumConnectionsPerHost(long count);
    static long maximumConnectionsPerHost();
    static void setMaximumConnections(long count);
    static long maximumConnections();
};

}  // namespace base
