#pragma once
// The base of mode handlers: the settings the mode manager hands over, the condition handler and
// the session of this run.

#include "Platform/Foundation/Object.h"
#include "Quillory/Shared/Services/QLYModeManagerModeCallback.h"

#include <memory>

namespace qly {

class QLYConditionHandler;
class QLYCurrentSession;
class QLYSettings;

class QLYAbstractModeHandler : public base::Object, public QLYModeManagerModeCallback {
public:
    // Subclasses fill these; the base does nothing.
    virtual void initializeConditionHandler() {}
    void start() override {}
    void performLoginWithSettings(const std::shared_ptr<QLYSettings>&) override {}

    const std::shared_ptr<QLYConditionHandler>& conditionHandler() const { return conditionHandler_; }
    const std::shared_ptr<QLYSettings>& settings() const { return settings_; }
    void setSettings(std::shared_ptr<QLYSettings> settings) override { settings_ = std::move(settings); }
    // None before start.
    std::shared_ptr<QLYCurrentSession> currentSessionHandle() const override { return currentSessionHandle_; }

protected:
    std::shared_ptr<QLYConditionHandler> conditionHandler_;
    std::shared_ptr<QLYCurrentSession> currentSessionHandle_;
    std::shared_ptr<QLYSettings> settings_;
};

}  // namespace qly
