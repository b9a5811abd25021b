#pragma once
// The error names of the QA service, and what the SDK's errors (NSError(QRNAdditions)'s
// norvellaErrorWithMessage) say about them.

#include "Platform/Foundation/Error.h"

#include <optional>
#include <set>
#include <string>

namespace qrn {

inline constexpr const char* QRNErrorApplicationInactive = "APPLICATION_INACTIVE";
inline constexpr const char* QRNErrorBadAddress = "BAD_ADDRESS";
inline constexpr const char* QRNErrorBadApplication = "BAD_APPLICATION";
inline constexpr const char* QRNErrorBadCredentials = "BAD_CREDENTIALS";
inline constexpr const char* QRNErrorBadEnvironment = "BAD_ENVIRONMENT";
inline constexpr const char* QRNErrorBadSession = "BAD_SESSION";
inline constexpr const char* QRNErrorInternalServerError = "INTERNAL_SERVER_ERROR";
inline constexpr const char* QRNErrorTooManyDevices = "TOO_MANY_DEVICES";
// Made on the device only, for an exchange that failed for want of a connection.
inline constexpr const char* QRNErrorNoConnection = "NO_CONNECTION";
// Made on the device only, for a request held back because its session's retry clock runs.
inline constexpr const char* QRNErrorRetryLater = "RETRY_LATER";

// The name under "QRNErrorMessage" of an error of the domain "com.norvella.error"; none for any
// other error (or none at all).
std::optional<std::string> qrn_errorMessage(const base::ErrorPtr& error);
// The eight names the server sends (every name but "NO_CONNECTION").
const std::set<std::string>& qrn_knownErrorMessages();
bool qrn_isKnownNorvellaError(const base::ErrorPtr& error);

// Set (true) in the user info of an SDK error made for an exchange that got no answer at all.
inline constexpr const char* QRNConnectionFailedKey = "QRNConnectionFailed";
// A failure that may pass by itself: no answer (a time-out, no server, no connection) or a server
// error; a refusal by name is none.
bool qrn_isTransientFailure(const base::ErrorPtr& error);

}  // namespace qrn
