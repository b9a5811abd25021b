#pragma once
// The panel that alert views, alert controllers and action sheets show: a title, a message and a
// column of buttons (two buttons of an alert sit side by side). A cancel button is bold, a
// destructive one red. Tapping a button calls the handler with the button's position.

#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;

enum class AlertButtonRole : int { Default = 0, Cancel = 1, Destructive = 2 };

struct AlertButtonSpec {
    std::string title;
    AlertButtonRole role = AlertButtonRole::Default;
};

class AlertPanel : public View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    enum class Kind { Alert, Sheet };
    static constexpr double AlertWidth = 270;
    static constexpr double ButtonHeight = 44;

    AlertPanel(Private, Kind kind, double width);
    static std::shared_ptr<AlertPanel> make(Kind kind, std::optional<std::string> title,
                                            std::optional<std::string> message, std::vector<AlertButtonSpec> buttons,
                                            double width);

    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
    void setButtonHandler(std::function<void(size_t index)> handler) { handler_ = std::move(handler); }

    // A full-screen window above the app's windows, dimmed, for a panel to be shown in.
    static std::shared_ptr<Window> makeOverlayWindow(bool dimmed);
    // What is shown in such a window holds itself here until it is taken away, as nothing else
    // need hold it.
    static void keepWhileShown(const base::ObjectPtr& shown);
    static void letGo(const base::ObjectPtr& shown);

    // The offered width; as high as the texts and buttons need.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(const gfx::Rect& rect) override;

private:
    void build(std::optional<std::string> title, std::optional<std::string> message,
               std::vector<AlertButtonSpec> buttons);
    double textHeight(double width) const;
    bool sideBySide() const;

    Kind kind_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::function<void(size_t)> handler_;
};

// An alert view's or an action sheet's dismissal: the delegate hears that it will go, its window
// goes, then the delegate hears that it went. The alert holds itself until the last call.
template <class Alert>
void dismissAlert(Alert& alert, std::shared_ptr<Window>& window, std::shared_ptr<AlertPanel>& panel, long index) {
    if (!window) return;
    auto keep = std::static_pointer_cast<Alert>(alert.shared_from_this());
    if (auto d = alert.delegate()) d->willDismissWithButtonIndex(alert, index);
    window->setHidden(true);
    window.reset();
    panel.reset();
    AlertPanel::letGo(keep);
    if (auto d = alert.delegate()) d->didDismissWithButtonIndex(alert, index);
}

}  // namespace ui
