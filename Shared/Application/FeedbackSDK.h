#pragma once
// The app's calls into the feedback SDK's facade at launch, in one place: the launch makes them
// through this object, which tests replace to see what was called and in which order.

#include <memory>
#include <string>

namespace vko {

class FeedbackSDK {
public:
    virtual ~FeedbackSDK() = default;

    virtual void setReportOnShakeEnabled(bool enabled);
    // The start mode as the app asks for it; the SDK stores it clamped to 1 (market mode).
    virtual void setMode(long long mode);
    virtual void startNewSessionWithApplicationKey(const std::string& applicationKey);
    // The SDK's handler as the process's uncaught-exception hook.
    virtual void installUncaughtExceptionHandler();
    // One of the app's log lines: level INFO, no tag, with its source and the call stack.
    virtual void log(const std::string& message, const char* file, int line, const char* function);
};

// The facade itself.
std::shared_ptr<FeedbackSDK> facadeFeedbackSDK();

}  // namespace vko
