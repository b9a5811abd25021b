/*
 * Turns transfer failures into the platform's URL errors. urlErrorCodeForTransferFailure maps a
 * libcurl result, helped by the system's errno for failed connects, to a URLError code, and
 * makeURLError wraps such a code with its sentence and the failing URL. A time-out, for example,
 * goes from CURLE_OPERATION_TIMEDOUT to URLErrorTimedOut and reads "The request timed out."
 */
#include "Platform/Foundation/URLError.h"

#include "Platform/Foundation/URLRequest.h"

#include <curl/curl.h>

#include <cerrno>

namespace base {

namespace {

// Codes without a case of their own, URLErrorUnknown among them, read "unknown error", so an error
// has a description whatever its code.
std::string sentenceForCode(long code) {
    switch (code) {
        case URLErrorCancelled: return "cancelled";
        case URLErrorBadURL: return "bad URL";
        case URLErrorTimedOut: return "The request timed out.";
        case URLErrorUnsupportedURL: return "unsupported URL";
        case URLErrorCannotFindHost: return "A server with the specified hostname could not be found.";
        case URLErrorCannotConnectToHost: return "Could not connect to the server.";
        case URLErrorCannotConnectToProxy: return "Could not connect to the proxy server.";
        case URLErrorNetworkConnectionLost: return "The network connection was lost.";
        case URLErrorHTTPTooManyRedirects: return "too many HTTP redirects";
        case URLErrorNotConnectedToInternet: return "The Internet connection appears to be offline.";
        case URLErrorBadServerResponse: return "bad server response";
        case URLErrorCannotDecodeContentData: return "cannot decode raw data";
        case URLErrorRedirectRefused:
            return "The server redirected the request to an insecure or other server, where it may not go.";
        case URLErrorSecureConnectionFailed:
            return "An SSL error has occurred and a secure connection to the server cannot be made.";
        case URLErrorServerCertificateUntrusted: return "The certificate for this server is invalid.";
        default: return "unknown error";
    }
}

}  // namespace

ErrorPtr makeURLError(long code, const std::string& url, const std::string& debugDescription) {
    Value info = Value::object();
    info[LocalizedDescriptionKey] = sentenceForCode(code);
    // The URL goes through URLWithoutCredentials first, since errors tend to end up in logs and on
    // screen.
    info[URLErrorFailingURLStringKey] = URLWithoutCredentials(url);
    // With no description given the key is left out altogether, so a reader should test for its
    // presence.
    if (!debugDescription.empty()) info[DebugDescriptionErrorKey] = debugDescription;
    return std::make_shared<Error>(URLErrorDomain, code, std::move(info));
}

namespace detail {

// Several libcurl results share one code, so the mapping can't be reversed; a caller that needs
// the exact cause has to keep curlCode itself.
long urlErrorCodeForTransferFailure(int curlCode, long osErrno) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_UNSUPPORTED_PROTOCOL: return URLErrorUnsupportedURL;
        case CURLE_URL_MALFORMAT: return URLErrorBadURL;
        case CURLE_COULDNT_RESOLVE_PROXY: return URLErrorCannotConnectToProxy;
        case CURLE_COULDNT_RESOLVE_HOST: return URLErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            // No route at all is the platform's "offline"; a host that refuses is just unreachable.
            return (osErrno == ENETUNREACH || osErrno == ENETDOWN) ? URLErrorNotConnectedToInternet
                                                                   : URLErrorCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return URLErrorTimedOut;
        case CURLE_TOO_MANY_REDIRECTS: return URLErrorHTTPTooManyRedirects;
        // These arise once a connection exists: it closed without an answer, broke while sending
        // or receiving, or ended before the whole body came.
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE: return URLErrorNetworkConnectionLost;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3: return URLErrorBadServerResponse;
        case CURLE_BAD_CONTENT_ENCODING: return URLErrorCannotDecodeContentData;
        // Kept apart from the handshake and setup failures below, so that a certificate that fails
        // verification gets its own message.
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return URLErrorServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE: return URLErrorSecureConnectionFailed;
        // libcurl reports this when one of its callbacks asks it to stop, so it reads as a
        // cancellation and not as a network fault.
        case CURLE_ABORTED_BY_CALLBACK: return URLErrorCancelled;
        // Results not listed, including ones a newer libcurl may add, become URLErrorUnknown.
        default: return URLErrorUnknown;
    }
}

}  // namespace detail

}  // namespace base
