#pragma once
// A log packet, POST "/device/messages": the packet file's records, the session key, the packet's
// name and the chosen test cycle.

#include "Norvella/Services/Network/QRNMAPIRequest.h"

#include <optional>
#include <string>

namespace qrn {

class QRNDataPackage : public QRNMAPIRequest {
public:
    // initWithMessageData:forSessionKey:packetId:testCycleId:hostURL: — the text is "[" + the
    // records + "]"; the test cycle is sent only when its integer value is 1 or more.
    QRNDataPackage(const std::string& messageData, const std::optional<std::string>& sessionKey,
                   const std::optional<std::string>& packetId, const std::optional<base::Value>& testCycleId,
                   const std::optional<std::string>& hostURL);

    std::string specializedRequestURLPath() const override { return "/device/messages"; }
};

// A download of one user's avatar: a plain GET of the absolute URL.
class QRNUserPhotoRequest : public QRNMAPIRequest {
public:
    // initWithPhotoUrl:userIndex:
    QRNUserPhotoRequest(const std::string& photoUrl, unsigned long userIndex);

    unsigned long index() const { return index_; }

private:
    unsigned long index_;
};

}  // namespace qrn
