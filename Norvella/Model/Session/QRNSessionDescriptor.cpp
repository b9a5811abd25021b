/*
 * Builds a session descriptor from the server's answer, handing the update, the test cycles and
 * the welcome message to their own parsers. Each section is optional: a missing or wrongly shaped
 * one is skipped and the others are still read, so callers get a descriptor in every case and must
 * check its fields. Parsers and factory are injected, with plain default objects standing in when
 * they are not set.
 */
#include "Norvella/Model/Session/QRNSessionDescriptor.h"

#include "Platform/Foundation/Format.h"

namespace qrn {

namespace {

// Asks the factory first and falls back to a default-constructed object, so the result is never
// null.
template <typename T>
std::shared_ptr<T> make(const std::shared_ptr<di::ObjectFactory>& factory) {
    std::shared_ptr<T> object;
    if (factory) object = factory->getObject<T>();
    return object ? object : std::make_shared<T>();
}

QRNInternalLogLevel levelNamed(const std::optional<std::string>& name) {
    if (name == "VERBOSE") return QRNInternalLogLevelVerbose;
    if (name == "INFO") return QRNInternalLogLevelInfo;
    if (name == "WARNING") return QRNInternalLogLevelWarning;
    if (name == "ERROR") return QRNInternalLogLevelError;
    return QRNInternalLogLevelFatal;  // any other value, a missing one included
}

}  // namespace

std::optional<std::string> QRNSessionDescriptor::endpointForName(const std::string& name) const {
    // Without an "endpoints" object in the answer there is nothing to search, so each name gives
    // none.
    if (!endpoints) return std::nullopt;
    return base::stringFor(*endpoints, name);
}

std::string QRNSessionDescriptor::description() const {
    // The casts match %ld, as the level is a 32-bit enum and the count is unsigned. The level
    // prints as its number, such as 8 for ERROR.
    return base::format("<%@: %p> status: %@, minimal level: %ld, test cycles: %ld", className(),
                        static_cast<const void*>(this), status, static_cast<long>(minimalLogLevel),
                        static_cast<long>(testCycles.size()));
}

di::Requirements QRNTestCycleParser::injectionRequires() {
    return {di::property("factory", &QRNTestCycleParser::factory)};
}

std::shared_ptr<QRNTestCycle> QRNTestCycleParser::testCycleWithRawData(const base::Value* data) const {
    auto cycle = make<QRNTestCycle>(factory);
    if (data && data->is_object()) {
        cycle->name = base::stringFor(*data, "name");
        // The id is kept as the value received rather than converted, and one that is not a number
        // is ignored.
        if (const auto* id = base::find(*data, "id"); id && id->is_number()) cycle->cycleId = *id;
    }
    return cycle;
}

di::Requirements QRNSessionDescriptorParser::injectionRequires() {
    return {di::property("factory", &QRNSessionDescriptorParser::factory),
            di::property("welcomeMessageParser", &QRNSessionDescriptorParser::welcomeMessageParser),
            di::property("testCycleParser", &QRNSessionDescriptorParser::testCycleParser),
            di::property("updateDescriptorParser", &QRNSessionDescriptorParser::updateDescriptorParser)};
}

std::shared_ptr<QRNSessionDescriptor> QRNSessionDescriptorParser::sessionDescriptorWithRawData(
    const std::optional<base::Value>& data) const {
    auto descriptor = make<QRNSessionDescriptor>(factory);
    // An unusable answer returns the descriptor as created, not null.
    if (!data || !data->is_object()) return descriptor;
    const base::Value& answer = *data;
    descriptor->sessionKey = base::stringFor(answer, "session_key");
    descriptor->status = base::stringFor(answer, "status");

    if (const auto* bootstrap = base::dictionaryFor(answer, "bootstrap")) {
        if (const auto* update = base::dictionaryFor(*bootstrap, "update")) {
            // A parser made here has no factory of its own and so creates its objects directly.
            auto parser = updateDescriptorParser ? updateDescriptorParser
                                                 : std::make_shared<QRNApplicationUpdateDescriptorParser>();
            descriptor->updateDescriptor = parser->updateDescriptorWithRawData(update);
        }
        if (const auto* configuration = base::dictionaryFor(*bootstrap, "configuration")) {
            if (const auto* filters = base::dictionaryFor(*configuration, "condition_filter"))
                descriptor->conditionFilters = *filters;
            // Runs only when a configuration object exists. Inside one, a missing or unknown
            // "logging_level" gives FATAL; without one the descriptor's initial level stays.
            descriptor->minimalLogLevel = levelNamed(base::stringFor(*configuration, "logging_level"));
        }
    }

    if (const auto* cycles = base::arrayFor(answer, "rv_test_cycles")) {
        auto parser = testCycleParser ? testCycleParser : std::make_shared<QRNTestCycleParser>();
        for (const auto& entry : *cycles) {
            // Entries that are not objects are dropped and the order of the rest is kept: an
            // object, the number 5 and another object give two cycles.
            if (entry.is_object()) descriptor->testCycles.push_back(parser->testCycleWithRawData(&entry));
        }
    }

    if (const auto* message = base::dictionaryFor(answer, "message")) {
        auto parser = welcomeMessageParser ? welcomeMessageParser : std::make_shared<QRNWelcomeMessageParser>();
        descriptor->welcomeMessage = parser->welcomeMessageWithRawData(message);
    }

    // Stores the object that endpointForName later searches.
    if (const auto* endpoints = base::dictionaryFor(answer, "endpoints")) descriptor->endpoints = *endpoints;
    return descriptor;
}

}  // namespace qrn
