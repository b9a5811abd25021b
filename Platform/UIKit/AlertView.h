#pragma once
// The older alert: a title, a message and buttons in a panel over a dimmed window above the app.
// Button indexes: the cancel button given when the alert is made is 0, the other buttons follow in
// the order given or added. A tap on a button tells the delegate of the click, takes the alert
// away, then tells the delegate of the dismissal. A shown alert keeps itself alive until then.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/AlertPanel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class Window;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView& alertView, long buttonIndex) {
        (void)alertView;
        (void)buttonIndex;
    }
    virtual void willDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {
        (void)alertView;
        (void)buttonIndex;
    }
    virtual void didDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {
        (void)alertView;
        (void)buttonIndex;
    }
};

class AlertView : public base::Object {
public:
    AlertView(std::optional<std::string> title, std::optional<std::string> message,
              std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles = {});

    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    // -1 without a cancel button.
    long cancelButtonIndex() const { return cancelIndex_; }
    long firstOtherButtonIndex() const;
    std::optional<std::string> buttonTitleAtIndex(long index) const;

    void show();
    bool isVisible() const { return window_ != nullptr; }
    // As a tap on that button does, without the click.
    void dismissWithClickedButtonIndex(long index, bool animated);
    // The panel while shown.
    std::shared_ptr<AlertPanel> panel() const { return panel_; }

private:
    void clicked(long index);

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> titles_;
    long cancelIndex_ = -1;
    long tag_ = 0;
    std::shared_ptr<Window> window_;
    std::shared_ptr<AlertPanel> panel_;
};

}  // namespace ui
