#pragma once
// Presented to a delegate when a secure connection is up and its chain has passed the system's
// verification, before anything is sent. The delegate can let it go on or refuse it (pinning);
// nothing here accepts a server the system refused.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ServerTrust.h"

#include <functional>
#include <memory>
#include <mutex>

namespace base {

class URLAuthenticationChallenge : public Object {
public:
    struct Answer;
    URLAuthenticationChallenge(ServerTrust trust, std::shared_ptr<Answer> answer);
    ~URLAuthenticationChallenge() override;

    const ServerTrust& serverTrust() const { return trust_; }
    // The first answer counts; a challenge dropped without one is refused.
    void performDefaultHandling();
    void cancelAuthenticationChallenge();

private:
    ServerTrust trust_;
    std::shared_ptr<Answer> answer_;
};

// The shared state of one challenge: answered once; the answer goes to the transfer engine.
struct URLAuthenticationChallenge::Answer {
    std::mutex mutex;
    bool answered = false;
    // Set before the challenge is handed out; runs once, with the answer, on the answering thread.
    std::function<void(bool)> onAnswer;

    void give(bool goOn);
};

}  // namespace base
