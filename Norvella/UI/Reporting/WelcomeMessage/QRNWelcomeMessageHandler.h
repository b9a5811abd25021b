#pragma once
// Whether the server's welcome message is still to be shown to this tester: it remembers the hash
// of the last message shown in the defaults of the e-mail the session holds when the handler is
// made (the app's standard defaults without one). The QA module keeps one handler per injector, so
// every screen that asks in one run gets the same answer. Main thread only.

#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/UserDefaults.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNWelcomeMessageHandler : public base::Object {
public:
    static constexpr const char* DefaultsKey = "QRNWelcomeMessageDefaultsKey";

    static di::Requirements injectionRequires() {
        return {di::property("currentSession", &QRNWelcomeMessageHandler::currentSession)};
    }
    // Chooses the defaults, once.
    void awakeFromInjection();

    // A message with a presentable (https) address whose hash is not the one stored as shown.
    virtual bool shouldPresentMessage(const std::shared_ptr<QRNWelcomeMessage>& message);
    // Stores the message's hash as shown (a message without one removes the stored hash).
    virtual void markWelcomeMessageAsPresented(const std::shared_ptr<QRNWelcomeMessage>& message);

    std::optional<std::string> lastWelcomeMessageHash() const;
    // Stored and synchronised at once; none removes the key.
    void setLastWelcomeMessageHash(const std::optional<std::string>& hash);

    std::shared_ptr<QRNCurrentSession> currentSession;
    std::shared_ptr<base::UserDefaults> userDefaults;
};

}  // namespace qrn
