#pragma once
// What a login or identify answer tells the older edition: the session key and status, the update
// on offer, the condition filters, the lowest log level the server wants and the test cycles.

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qly {

// A test cycle (keyed-archivable): its name and id, either may be none.
class QLYTestCycle : public base::Object, public base::Archivable {
public:
    static std::shared_ptr<QLYTestCycle> testCycleWithName(std::optional<std::string> name,
                                                           std::optional<base::Value> cycleId);
    const std::optional<std::string>& name() const { return name_; }
    const std::optional<base::Value>& cycleId() const { return cycleId_; }

    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

private:
    std::optional<std::string> name_;
    std::optional<base::Value> cycleId_;
};

class QLYApplicationUpdateDescriptor : public base::Object {
public:
    // initWithRawData: — "link" and "changelog" of the "update" dictionary.
    explicit QLYApplicationUpdateDescriptor(const base::Value& rawData);
    const std::optional<std::string>& updateLink() const { return updateLink_; }
    const std::optional<std::string>& changeLog() const { return changeLog_; }

private:
    std::optional<std::string> updateLink_;
    std::optional<std::string> changeLog_;
};

class QLYSessionDescriptor : public base::Object {
public:
    // initWithRawData: — the answer dictionary (anything else reads as an empty one). An update
    // whose link is not https (loopback http aside) is not offered.
    explicit QLYSessionDescriptor(const std::optional<base::Value>& rawData);

    const std::optional<std::string>& sessionKey() const { return sessionKey_; }
    const std::optional<std::string>& status() const { return status_; }
    const std::shared_ptr<QLYApplicationUpdateDescriptor>& updateDescriptor() const { return updateDescriptor_; }
    const std::optional<base::Value>& conditionFilters() const { return conditionFilters_; }
    unsigned int minimalLogLevel() const { return minimalLogLevel_; }
    const std::vector<std::shared_ptr<QLYTestCycle>>& testCycles() const { return testCycles_; }

private:
    std::optional<std::string> sessionKey_;
    std::optional<std::string> status_;
    std::shared_ptr<QLYApplicationUpdateDescriptor> updateDescriptor_;
    std::optional<base::Value> conditionFilters_;
    unsigned int minimalLogLevel_ = 0;
    std::vector<std::shared_ptr<QLYTestCycle>> testCycles_;
};

// Makes the test-cycle class known to the keyed archiver (once).
void QLYRegisterTestCycleArchiveClass();

}  // namespace qly
