#pragma once
// The server's answer to login and identify: session key, logging configuration, condition
// filters, test cycles, an optional update and welcome message, and named endpoints.

#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/Session/QRNApplicationUpdateDescriptor.h"
#include "Norvella/Model/Session/QRNEndpointProviding.h"
#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Norvella/Model/Session/QRNWelcomeMessageParser.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNSessionDescriptor : public base::Object, public QRNEndpointProviding {
public:
    std::optional<std::string> status;
    // VERBOSE 0 until a configuration says otherwise.
    QRNInternalLogLevel minimalLogLevel = QRNInternalLogLevelVerbose;
    std::optional<base::Value> conditionFilters;
    std::optional<std::string> sessionKey;
    std::shared_ptr<QRNApplicationUpdateDescriptor> updateDescriptor;
    std::vector<std::shared_ptr<QRNTestCycle>> testCycles;
    std::shared_ptr<QRNWelcomeMessage> welcomeMessage;
    // Endpoint name to URL path.
    std::optional<base::Value> endpoints;

    // Only paths that are texts.
    std::optional<std::string> endpointForName(const std::string& name) const override;
    // Never the session key.
    std::string description() const override;
};

class QRNTestCycleParser : public base::Object {
public:
    static di::Requirements injectionRequires();
    // testCycleWithRawData: — "name" (a text) and "id" (a number); an empty cycle for none.
    std::shared_ptr<QRNTestCycle> testCycleWithRawData(const base::Value* data) const;

    std::shared_ptr<di::ObjectFactory> factory;
};

// Reads a login or identify answer into a descriptor. A value of another JSON type than the
// protocol's counts as absent.
class QRNSessionDescriptorParser : public base::Object {
public:
    static di::Requirements injectionRequires();
    // sessionDescriptorWithRawData: — always a descriptor; an empty one for none.
    std::shared_ptr<QRNSessionDescriptor> sessionDescriptorWithRawData(const std::optional<base::Value>& data) const;

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNWelcomeMessageParser> welcomeMessageParser;
    std::shared_ptr<QRNTestCycleParser> testCycleParser;
    std::shared_ptr<QRNApplicationUpdateDescriptorParser> updateDescriptorParser;
};

}  // namespace qrn
