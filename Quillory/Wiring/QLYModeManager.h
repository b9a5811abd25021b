#pragma once
// Turns a start call into a running mode handler: clears the temporary folder, makes the handler
// by class name, starts it and asks it to log in. Main thread.

#include "Platform/Foundation/Object.h"
#include "Quillory/Shared/Services/QLYModeManagerModeCallback.h"

#include <memory>

namespace qly {

class QLYSettings;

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
