#pragma once
// Fills the process-wide welcome message from the descriptor's "message" object.

#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Value.h"

#include <memory>

namespace qrn {

class QRNWelcomeMessageParser : public base::Object {
public:
    static di::Requirements injectionRequires();
    // welcomeMessageWithRawData: — the factory's welcome message (the injector's singleton), with
    // "content", "hash" and "url" (texts only; a missing or other value is none, and so is a "url"
    // that is no absolute address) for a dictionary; unchanged for none.
    std::shared_ptr<QRNWelcomeMessage> welcomeMessageWithRawData(const base::Value* data) const;

    std::shared_ptr<di::ObjectFactory> factory;
};

}  // namespace qrn
