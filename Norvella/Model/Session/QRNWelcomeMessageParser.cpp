#include "Norvella/Model/Session/QRNWelcomeMessageParser.h"

namespace qrn {

di::Requirements QRNWelcomeMessageParser::injectionRequires() {
    return {di::property("factory", &QRNWelcomeMessageParser::factory)};
}

std::shared_ptr<QRNWelcomeMessage> QRNWelcomeMessageParser::welcomeMessageWithRawData(const base::Value* data) const {
    std::shared_ptr<QRNWelcomeMessage> message;
    if (factory) message = factory->getObject<QRNWelcomeMessage>();
    if (!message) message = std::make_shared<QRNWelcomeMessage>();
    if (data && data->is_object()) {
        message->messageString = base::stringFor(*data, "content");
        message->messageHash = base::stringFor(*data, "hash");
        message->messageURL = base::stringFor(*data, "url");
    }
    return message;
}

}  // namespace qrn
