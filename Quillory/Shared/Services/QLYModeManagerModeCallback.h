#pragma once
// What the mode manager asks of a mode handler: the core's side of the handler, so the screens
// implement it without reaching up to the wiring.

#include <memory>

namespace qly {

class QLYCurrentSession;
class QLYSettings;

class QLYModeManagerModeCallback {
public:
    virtual ~QLYModeManagerModeCallback() = default;
    virtual void setSettings(std::shared_ptr<QLYSettings> settings) = 0;
    virtual void start() = 0;
    virtual void performLoginWithSettings(const std::shared_ptr<QLYSettings>& settings) = 0;
    virtual std::shared_ptr<QLYCurrentSession> currentSessionHandle() const = 0;
};

}  // namespace qly
