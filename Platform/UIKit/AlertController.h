#pragma once
// The newer alert: a controller presented over the window with a title, a message and actions
// (default, cancel or destructive). As an alert it is a centred panel over a dimmed window; as an
// action sheet it rises from the bottom on a phone and is a centred panel on a pad. A tap on an
// action dismisses the controller, then runs the action's handler.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/AlertPanel.h"
#include "Platform/UIKit/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class AlertActionStyle : int { Default = 0, Cancel = 1, Destructive = 2 };
enum class AlertControllerStyle : int { ActionSheet = 0, Alert = 1 };

class AlertAction : public base::Object {
public:
    using Handler = std::function<void(AlertAction& action)>;
    AlertAction(std::string title, AlertActionStyle style, Handler handler = nullptr);

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void run();

private:
    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
};

class AlertController : public ViewController {
public:
    AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style);

    const std::optional<std::string>& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return style_; }
    // A second cancel action is refused (and logged): one is the most an alert may have.
    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertPanel> panel() const { return panel_; }

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void tapped(const std::shared_ptr<AlertAction>& action);

    std::optional<std::string> alertTitle_;
    std::optional<std::string> message_;
    AlertControllerStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::shared_ptr<AlertPanel> panel_;
};

}  // namespace ui
