#pragma once
// The older edition's request kinds: the log packet, the identify and login requests (JSON POSTs
// to "/device/messages", "/device/identify", "/device/login") and the user-photo download.

#include "Quillory/Shared/Services/Network/QLYMAPIRequest.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

class QLYSettings;

class QLYDataPackage : public QLYMAPIRequest {
public:
    // initWithMessageData:forSessionKey:packetId:testCycleId:forceProcessing: — the packet file's
    // text, which should be a JSON array of records; text that is not one is sent as no records.
    QLYDataPackage(const std::string& messageData, const std::optional<std::string>& sessionKey,
                   const std::optional<std::string>& packetId, const std::optional<base::Value>& testCycleId,
                   bool forceProcessing);

    std::string specializedRequestURLPath() const override { return "/device/messages"; }
};

class QLYIdentifyRequest : public QLYMAPIRequest {
public:
    // initWithapplicationInfo:
    explicit QLYIdentifyRequest(const QLYSettings& settings);

    std::string specializedRequestURLPath() const override { return "/device/identify"; }
};

// The credentials go in a Basic "Authorization" header, so only over https (or plain http to a
// loopback address, for tests); to any other address the request is answered with the connection
// error on the device and nothing is sent.
class QLYLoginRequest : public QLYMAPIRequest {
public:
    // initWithUserEmail:password:settings:deviceInfo:sessionTimestamp:
    QLYLoginRequest(const std::string& userEmail, const std::string& password, const QLYSettings& settings,
                    const std::optional<base::Value>& deviceInfo, const std::string& sessionTimestamp);

    std::string specializedRequestURLPath() const override { return "/device/login"; }
};

class QLYUserPhotoRequest : public QLYMAPIRequest {
public:
    // initWithPhotoUrl:userIndex: — a plain GET of the address.
    QLYUserPhotoRequest(const std::string& photoUrl, unsigned long userIndex);

    unsigned long index() const { return index_; }
    void setIndex(unsigned long index) { index_ = index; }

private:
    unsigned long index_;
};

}  // namespace qly
