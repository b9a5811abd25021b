#pragma once
// Turns a start call into a running mode handler: clears the temporary folder, makes the handler
// by class name, starts it and asks it to log in. Main thread.

#include "Platform/Foundation/Object.h"

#include <memory>

namespace qly {

class QLYCurrentSession;
class QLYSettings;

// What the mode manager asks of a mode handler.
class QLYModeManagerModeCallback {
public:
    virtual ~QLYModeManagerModeCallback() = default;
    virtual void setSettings(std::shared_ptr<QLYSettings> settings) = 0;
    virtual void start() = 0;
    virtual void performLoginWithSettings(const std::shared_ptr<QLYSettings>& settings) = 0;
    virtual std::shared_ptr<QLYCurrentSession> currentSessionHandle() const = 0;
};

// This edition runs QA mode whatever the settings' mode: the number only travels in requests.
inline constexpr const char* QLYModeHandlerClassName = "QLYQAModeHandler";

class QLYModeManager : public base::Object {
public:
    void startSessionWithSettings(const std::shared_ptr<QLYSettings>& settings);
    // Deletes the temporary folder with everything in it; errors are ignored.
    void prepareForStarting();
    void createHandlerForMode(const std::shared_ptr<QLYSettings>& settings);

    const std::shared_ptr<QLYModeManagerModeCallback>& modeHandler() const { return modeHandler_; }
    // Releases the former handler.
    void setModeHandler(std::shared_ptr<QLYModeManagerModeCallback> handler) { modeHandler_ = std::move(handler); }

private:
    std::shared_ptr<QLYModeManagerModeCallback> modeHandler_;
};

}  // namespace qly
