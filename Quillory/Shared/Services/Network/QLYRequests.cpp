/*
 * Fills in the body, and for the login the credentials, of each request kind while it is
 * constructed. The constructors hand the base a Deferred tag and call its build method from their
 * own body, because a virtual call made during the base constructor would not reach the path
 * override of the derived class. Identify and login share applicationFields, so both describe the
 * application in the same way.
 */
#include "Quillory/Shared/Services/Network/QLYRequests.h"

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/ConfidentialURL.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/Network/QLYMAPIResponse.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include <cmath>

namespace qly {

namespace {

// A missing text becomes null rather than a missing key, so "application_version" keeps both its
// members.
base::Value textOrNull(const std::optional<std::string>& text) { return text ? base::Value(*text) : base::Value(); }

// "library_version", then "mode" when the caller gives one, "application_key", "application_version".
base::Value applicationFields(const QLYSettings& settings, const std::optional<std::string>& mode) {
    base::Value fields = base::Value::object();
    fields["library_version"] = {{"name", QLYSettings::LibraryVersionName}, {"number", QLYSettings::QuilloryVersion}};
    if (mode) fields["mode"] = *mode;
    // Unlike the version, a missing application id leaves its key out altogether.
    if (settings.applicationId()) fields["application_key"] = *settings.applicationId();
    fields["application_version"] = {{"name", textOrNull(settings.applicationVersionName())},
                                     {"number", textOrNull(settings.applicationVersionCode())}};
    return fields;
}

}  // namespace

QLYDataPackage::QLYDataPackage(const std::string& messageData, const std::optional<std::string>& sessionKey,
                               const std::optional<std::string>& packetId,
                               const std::optional<base::Value>& testCycleId, bool forceProcessing)
    : QLYMAPIRequest(Deferred{}) {
    base::Value parameters = base::Value::object();
    auto messages = base::parseJSON(messageData);
    // The empty array keeps "messages" present, and the packet still goes out with its session key
    // and packet id.
    if (!messages || !messages->is_array()) {
        QLYLog("Packet %@ holds no JSON array of records", packetId);
        messages = base::Value::array();
    }
    parameters["messages"] = std::move(*messages);
    if (sessionKey) parameters["session_key"] = *sessionKey;
    if (packetId) parameters["packet_id"] = *packetId;
    parameters["force_processing"] = forceProcessing;
    // The truncated number is only tested, not sent: 0.9 truncates to 0 and is left out, while 1.7
    // passes and goes out as 1.7.
    if (testCycleId && testCycleId->is_number() && std::trunc(testCycleId->get<double>()) >= 1)
        parameters["rv_test_cycle_id"] = *testCycleId;
    buildJSONRequest(std::move(parameters));
}

QLYIdentifyRequest::QLYIdentifyRequest(const QLYSettings& settings) : QLYMAPIRequest(Deferred{}) {
    // A mode other than 0 or 1 stays none, and applicationFields then writes no "mode".
    std::optional<std::string> mode;
    if (settings.quilloryMode() == 0) mode = "QA_MODE";
    if (settings.quilloryMode() == 1) mode = "SILENT_MODE";
    buildJSONRequest(applicationFields(settings, mode));
}

QLYLoginRequest::QLYLoginRequest(const std::string& userEmail, const std::string& password, const QLYSettings& settings,
                                 const std::optional<base::Value>& deviceInfo, const std::string& sessionTimestamp)
    : QLYMAPIRequest(Deferred{}) {
    base::Value application = applicationFields(settings, QLYSettings::requestQuilloryMode());
    base::Value parameters = base::Value::object();
    parameters["library_version"] = application["library_version"];
    parameters["timestamp"] = sessionTimestamp;
    // Copies just the keys that are there, so a mode or application key left out above is left out
    // here too.
    for (const char* key : {"mode", "application_key", "application_version"})
        if (application.contains(key)) parameters[key] = application[key];
    parameters["initial_condition"] = deviceInfo.value_or(base::Value::object());
    buildJSONRequest(std::move(parameters));

    // The check needs the built URL, so it follows buildJSONRequest; it comes before the header is
    // set, so a refused request does not hold the credentials.
    if (!base::isConfidentialURL(urlRequest()->URL())) {
        QLYLog("Login refused: credentials are sent over https only (%@)",
               base::URLWithoutCredentials(urlRequest()->URL()));
        refuseToSend(QLYConnectionErrorMessage);
        return;
    }
    // Basic authentication splits the decoded pair at the first colon, so the password itself may
    // contain colons.
    urlRequest()->setValue(base::format("Basic %@", base::base64Encode(base::format("%@:%@", userEmail, password))),
                           "Authorization");
}

// The index does not enter the request; it travels with it so that the receiver of the photo can
// tell whose it is.
QLYUserPhotoRequest::QLYUserPhotoRequest(const std::string& photoUrl, unsigned long userIndex)
    : QLYMAPIRequest(Deferred{}), index_(userIndex) {
    buildPlainRequest(photoUrl);
}

}  // namespace qly
