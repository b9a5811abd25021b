/*
 * Reads the server's answer into typed fields, and archives test cycles. The session constructor
 * walks the nested dictionaries and leaves a field at its default when the part it comes from is
 * missing, so a partial answer still gives an object instead of an error. Update data is read by
 * QLYApplicationUpdateDescriptor before it is offered, and test cycles are built by their factory.
 */
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"

#include "Platform/Foundation/ConfidentialURL.h"
#include "Quillory/Shared/Model/QLYDataObject.h"

#include <mutex>

namespace qly {

std::shared_ptr<QLYTestCycle> QLYTestCycle::testCycleWithName(std::optional<std::string> name,
                                                              std::optional<base::Value> cycleId) {
    auto cycle = std::make_shared<QLYTestCycle>();
    cycle->name_ = std::move(name);
    // A null value counts as no id, so encodeWithCoder writes no "id" for it.
    if (cycleId && !cycleId->is_null()) cycle->cycleId_ = std::move(cycleId);
    return cycle;
}

void QLYTestCycle::encodeWithCoder(base::Coder& coder) const {
    if (name_) coder.encodeString(*name_, "name");
    if (cycleId_) coder.encodeValue(*cycleId_, "id");
}

bool QLYTestCycle::initWithCoder(base::Coder& coder) {
    name_ = coder.decodeStringForKey("name");
    cycleId_ = coder.decodeValueForKey("id");
    return true;
}

QLYApplicationUpdateDescriptor::QLYApplicationUpdateDescriptor(const base::Value& rawData) {
    if (!rawData.is_object()) return;
    updateLink_ = base::stringFor(rawData, "link");
    changeLog_ = base::stringFor(rawData, "changelog");
}

QLYSessionDescriptor::QLYSessionDescriptor(const std::optional<base::Value>& rawData) {
    // Anything but a dictionary leaves every field at its default: no texts, no update, no cycles
    // and log level 0.
    if (!rawData || !rawData->is_object()) return;
    const base::Value& answer = *rawData;
    sessionKey_ = base::stringFor(answer, "session_key");
    status_ = base::stringFor(answer, "status");
    if (const auto* bootstrap = base::dictionaryFor(answer, "bootstrap")) {
        if (const auto* update = base::dictionaryFor(*bootstrap, "update")) {
            // Built first and judged after: contains() tells a missing link, which is accepted,
            // from one that is there but could not be read as text, which is refused.
            auto descriptor = std::make_shared<QLYApplicationUpdateDescriptor>(*update);
            // The tester is sent to this address to install a build: only over https. An update
            // without a link is still news (the tester is told to ask for a build).
            if (!update->contains("link") ||
                (descriptor->updateLink() && base::isConfidentialURL(*descriptor->updateLink())))
                updateDescriptor_ = std::move(descriptor);
        }
        if (const auto* configuration = base::dictionaryFor(*bootstrap, "configuration")) {
            if (configuration->contains("condition_filter")) conditionFilters_ = (*configuration)["condition_filter"];
            const auto level = base::stringFor(*configuration, "logging_level");
            // Without a "configuration" dictionary this is skipped and the level stays 0.
            minimalLogLevel_ = static_cast<unsigned int>(QLYDataObject::qlyLogLevelFromString(level));
        }
    }
    if (const auto* cycles = base::arrayFor(answer, "rv_test_cycles")) {
        for (const auto& cycle : *cycles) {
            // Entries that are not dictionaries are skipped; one without name and id still becomes
            // a cycle, with both unset.
            if (!cycle.is_object()) continue;
            std::optional<base::Value> cycleId;
            if (cycle.contains("id")) cycleId = cycle["id"];
            testCycles_.push_back(QLYTestCycle::testCycleWithName(base::stringFor(cycle, "name"), cycleId));
        }
    }
}

void QLYRegisterTestCycleArchiveClass() {
    static std::once_flag once;
    std::call_once(once, [] { base::ArchiverRegistry::shared().registerClass<QLYTestCycle>("QLYTestCycle"); });
}

}  // namespace qly
