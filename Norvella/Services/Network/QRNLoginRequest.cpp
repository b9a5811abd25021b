/*
 * Builds the JSON bodies of the login and identify requests from the settings and the device
 * description. Both take their application fields from applicationParameters and construct the
 * base with Deferred, so the body can be put together first and then handed to buildJSONRequest
 * with the host. Login alone adds a timestamp and, as its last step, an Authorization header.
 */
#include "Norvella/Services/Network/QRNLoginRequest.h"

#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

namespace {

void setIfPresent(base::Value& dictionary, const char* key, const std::optional<std::string>& value) {
    // An unset value leaves its key out of the body instead of sending null.
    if (value) dictionary[key] = *value;
}

}  // namespace

base::Value QRNLoginRequest::applicationParameters(const QRNPrivateSetting& settings) {
    base::Value parameters = base::Value::object();
    base::Value library = base::Value::object();
    setIfPresent(library, "name", settings.libraryVersionName());
    library["number"] = settings.libraryVersionNumber();
    parameters["library_version"] = std::move(library);
    setIfPresent(parameters, "mode", settings.requestNorvellaMode());
    setIfPresent(parameters, "application_key", settings.applicationId());
    parameters["application_version"] = {{"name", settings.applicationVersionName()},
                                         {"number", settings.applicationVersionCode()}};
    return parameters;
}

QRNLoginRequest::QRNLoginRequest(const std::string& userEmail, const std::string& password,
                                 const std::shared_ptr<QRNPrivateSetting>& settings,
                                 const std::optional<base::Value>& deviceInfo, const std::string& sessionTimestamp)
    : QRNMAPIRequest(Deferred{}) {
    base::Value parameters = base::Value::object();
    std::optional<std::string> host;
    if (settings) {
        base::Value application = applicationParameters(*settings);
        parameters["library_version"] = application["library_version"];
        parameters["timestamp"] = sessionTimestamp;
        // applicationParameters leaves out "mode" and "application_key" when they are unset, so
        // each key is tested before it is copied; "library_version" is set there in every case and
        // needs no test.
        for (const char* key : {"mode", "application_key", "application_version"}) {
            if (application.contains(key)) parameters[key] = application[key];
        }
        host = settings->serverURL();
    } else {
        parameters["timestamp"] = sessionTimestamp;
    }
    // Device info that is missing or not a JSON object is left out, and the request is still
    // built.
    if (deviceInfo && deviceInfo->is_object()) parameters["initial_condition"] = *deviceInfo;
    buildJSONRequest(std::move(parameters), std::move(host));

    // Basic credentials may travel only where nobody else can read them, as the keys do: a
    // request refused for its address gets none.
    if (refusalErrorMessage()) return;
    // User "ann" with password "pw" gives "ann:pw", which is "YW5uOnB3" in standard Base64.
    const std::string credentials = base::format("%@:%@", userEmail, password);
    urlRequest()->setValue(base::format("Basic %@", QRNBASE64Coder::encodeString(credentials)), "Authorization");
}

QRNIdentifyRequest::QRNIdentifyRequest(const std::shared_ptr<QRNPrivateSetting>& settings,
                                       const std::optional<base::Value>& initialConditions)
    : QRNMAPIRequest(Deferred{}) {
    base::Value parameters = settings ? QRNLoginRequest::applicationParameters(*settings) : base::Value::object();
    if (initialConditions && initialConditions->is_object()) parameters["initial_condition"] = *initialConditions;
    // Without settings the body holds at most "initial_condition", and no host is passed on.
    buildJSONRequest(std::move(parameters), settings ? settings->serverURL() : std::nullopt);
}

}  // namespace qrn
