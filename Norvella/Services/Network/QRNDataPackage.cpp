/*
 * Builds two kinds of request: a JSON packet of log records and a plain photo download. Both start
 * from the deferred base constructor and build the request in their own body, where a virtual call
 * already reaches the derived class's overrides.
 */
#include "Norvella/Services/Network/QRNDataPackage.h"

#include "Norvella/Utility/QRNJSONHandler.h"

#include <cmath>

namespace qrn {

QRNDataPackage::QRNDataPackage(const std::string& messageData, const std::optional<std::string>& sessionKey,
                               const std::optional<std::string>& packetId,
                               const std::optional<base::Value>& testCycleId, const std::optional<std::string>& hostURL)
    : QRNMAPIRequest(Deferred{}) {
    base::Value parameters = base::Value::object();
    // A copy's records are compact JSON as the SDK wrote them: checked, not taken apart and
    // written again (for a packet of 800 KB that cost more than sending it).
    const bool recordsAsWritten = messageData.size() >= 2 && messageData.front() == '[' && messageData.back() == ']' &&
                                  base::Value::accept(messageData);
    // Text that fails the check is parsed instead, and anything but an array becomes an empty
    // list, so "messages" is present either way.
    if (!recordsAsWritten) {
        auto messages = QRNJSONHandler::createJSONObjectWithData(messageData);
        parameters["messages"] = (messages && messages->is_array()) ? *messages : base::Value::array();
    }
    if (sessionKey) parameters["session_key"] = *sessionKey;
    if (packetId) parameters["packet_id"] = *packetId;
    if (testCycleId && testCycleId->is_number()) {
        const double number = testCycleId->get<double>();
        // Truncation serves only the test: 0.9 gives 0 and is left out, while 1.5 gives 1 and is
        // sent as 1.5.
        if (std::trunc(number) >= 1) parameters["rv_test_cycle_id"] = *testCycleId;
    }
    if (recordsAsWritten)
        buildJSONRequest("messages", messageData, std::move(parameters), hostURL);
    else
        buildJSONRequest(std::move(parameters), hostURL);
}

QRNUserPhotoRequest::QRNUserPhotoRequest(const std::string& photoUrl, unsigned long userIndex)
    : QRNMAPIRequest(Deferred{}), index_(userIndex) {
    buildPlainRequest(photoUrl);
}

}  // namespace qrn
