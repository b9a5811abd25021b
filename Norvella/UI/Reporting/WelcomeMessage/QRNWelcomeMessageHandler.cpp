/*
 * Compares a message's hash with the one kept in user defaults to tell whether it is still unseen,
 * and stores the hash once the message has been shown. The session's e-mail picks the defaults at
 * injection, and later reads and writes use that store. Asking stores nothing, so a message goes
 * on being offered until it is marked.
 */
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"

#include "Norvella/Model/Settings/NSUserDefaults+QRNAdditions.h"
#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

void QRNWelcomeMessageHandler::awakeFromInjection() {
    base::assertMainThread();
    userDefaults = qrn_userDefaultsForUser(currentSession ? currentSession->loggedInUserEmail() : std::nullopt);
}

bool QRNWelcomeMessageHandler::shouldPresentMessage(const std::shared_ptr<QRNWelcomeMessage>& message) {
    base::assertMainThread();
    if (!message) return false;
    // A missing hash never equals a stored one.
    auto last = lastWelcomeMessageHash();
    // With "a" stored, a message hashed "a" stops here, while one hashed "b" goes on to the
    // address check.
    if (message->messageHash && last && *message->messageHash == *last) return false;
    return message->presentableURL().has_value();
}

void QRNWelcomeMessageHandler::markWelcomeMessageAsPresented(const std::shared_ptr<QRNWelcomeMessage>& message) {
    base::assertMainThread();
    if (message) setLastWelcomeMessageHash(message->messageHash);
}

std::optional<std::string> QRNWelcomeMessageHandler::lastWelcomeMessageHash() const {
    base::assertMainThread();
    return userDefaults ? userDefaults->stringForKey(DefaultsKey) : std::nullopt;
}

void QRNWelcomeMessageHandler::setLastWelcomeMessageHash(const std::optional<std::string>& hash) {
    base::assertMainThread();
    // Without injection there may be no defaults yet: a read then gives none, but a write needs a
    // store.
    if (!userDefaults) userDefaults = qrn_userDefaultsForUser(std::nullopt);
    if (hash)
        userDefaults->setString(*hash, DefaultsKey);
    else
        userDefaults->removeObjectForKey(DefaultsKey);
    userDefaults->synchronize();
}

}  // namespace qrn
