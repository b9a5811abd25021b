/*
 * Writes the three texts of a raw dictionary into the message object that the factory hands out.
 */
#include "Norvella/Model/Session/QRNWelcomeMessageParser.h"

#include "Platform/Foundation/URLRequest.h"

namespace qrn {

di::Requirements QRNWelcomeMessageParser::injectionRequires() {
    return {di::property("factory", &QRNWelcomeMessageParser::factory)};
}

std::shared_ptr<QRNWelcomeMessage> QRNWelcomeMessageParser::welcomeMessageWithRawData(const base::Value* data) const {
    std::shared_ptr<QRNWelcomeMessage> message;
    if (factory) message = factory->getObject<QRNWelcomeMessage>();
    // Without a factory, or when it yields nothing, the texts go into a fresh object.
    if (!message) message = std::make_shared<QRNWelcomeMessage>();
    if (data && data->is_object()) {
        message->messageString = base::stringFor(*data, "content");
        message->messageHash = base::stringFor(*data, "hash");
        // A text that is no absolute address is no address at all.
        auto url = base::stringFor(*data, "url");
        // Parsing is only a test here: the original text is stored, and the https rule is applied
        // later by presentableURL().
        message->messageURL = url && base::URLComponents::fromString(*url) ? url : std::nullopt;
    }
    return message;
}

}  // namespace qrn
