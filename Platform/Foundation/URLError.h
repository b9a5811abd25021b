#pragma once
// The platform's URL-loading error codes (domain URLErrorDomain) and the errors made with them.

#include "Platform/Foundation/Error.h"

#include <string>

namespace base {

enum URLErrorCode : long {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    // The proxy the request was to go through could not be found or connected to.
    URLErrorCannotConnectToProxy = -1304,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorHTTPTooManyRedirects = -1007,
    URLErrorNotConnectedToInternet = -1009,
    URLErrorBadServerResponse = -1011,
    URLErrorCannotDecodeContentData = -1016,
    // A redirect from https to http, or one that would carry a credential body to another origin.
    URLErrorRedirectRefused = -1022,
    URLErrorSecureConnectionFailed = -1200,
    URLErrorServerCertificateUntrusted = -1202,
};

// User-info key of the URL a failed request was for (without user and password).
inline constexpr const char* URLErrorFailingURLStringKey = "NSErrorFailingURLStringKey";
// User-info key of the loader's own account of the failure, for logs.
inline constexpr const char* DebugDescriptionErrorKey = "NSDebugDescription";

// An error of URLErrorDomain with the platform's sentence for the code.
ErrorPtr makeURLError(long code, const std::string& url, const std::string& debugDescription = {});

namespace detail {
// The platform code for a failed libcurl exchange (`curlCode`) and the system's errno of the
// connection attempt.
long urlErrorCodeForTransferFailure(int curlCode, long osErrno);
}  // namespace detail

}  // namespace base
