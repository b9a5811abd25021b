/*
 * Passes a delegate's verdict on a server to the transfer engine once: both answering methods and
 * the destructor go through Answer::give, where the first call wins and later ones return.
 */
#include "Platform/Foundation/URLAuthenticationChallenge.h"

namespace base {

void URLAuthenticationChallenge::Answer::give(bool goOn) {
    std::function<void(bool)> then;
    {
        std::lock_guard lock(mutex);
        if (answered) return;
        answered = true;
        then = std::move(onAnswer);
    }
    // Called after the mutex is released, so the handler may take other locks or drop this
    // answer's owners.
    if (then) then(goOn);
}

URLAuthenticationChallenge::URLAuthenticationChallenge(ServerTrust trust, std::shared_ptr<Answer> answer)
    : trust_(std::move(trust)), answer_(std::move(answer)) {}

URLAuthenticationChallenge::~URLAuthenticationChallenge() { answer_->give(false); }

void URLAuthenticationChallenge::performDefaultHandling() { answer_->give(true); }

void URLAuthenticationChallenge::cancelAuthenticationChallenge() { answer_->give(false); }

}  // namespace base
