#pragma once
// The older action sheet: a title and a column of buttons. On a phone it rises from the bottom of
// the screen over a dimmed window; on a pad it is a panel anchored at a rectangle of a view (or in
// the middle of the view), the cancel button is left out and a tap outside the panel cancels.
// Button indexes: the destructive button is 0, then the other buttons in order, the cancel button
// last. A tap tells the delegate of the click, takes the sheet away, then tells the delegate of
// the dismissal. A shown sheet keeps itself alive until then.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/AlertPanel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ActionSheet;
class Window;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet& actionSheet, long buttonIndex) {
        (void)actionSheet;
        (void)buttonIndex;
    }
    virtual void willDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {
        (void)actionSheet;
        (void)buttonIndex;
    }
    virtual void didDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {
        (void)actionSheet;
        (void)buttonIndex;
    }
};

class ActionSheet : public base::Object {
public:
    static constexpr double PadWidth = 272;
    static constexpr double RiseDuration = 0.3;

    ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});

    const std::optional<std::string>& title() const { return title_; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    // Added before the cancel button.
    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    // -1 when there is none.
    long cancelButtonIndex() const;
    long destructiveButtonIndex() const;
    std::optional<std::string> buttonTitleAtIndex(long index) const;

    void showInView(const ViewPtr& view);
    // On a pad the panel is placed below the rectangle (in the view's coordinates), or above it
    // when there is no room below; on a phone it rises from the bottom as showInView does.
    void showFromRect(const gfx::Rect& rect, const ViewPtr& view, bool animated);
    bool isVisible() const { return window_ != nullptr; }
    void dismissWithClickedButtonIndex(long index, bool animated);
    std::shared_ptr<AlertPanel> panel() const { return panel_; }

private:
    void present(std::optional<gfx::Rect> anchor, const ViewPtr& view, bool animated);
    void clicked(long index);

    std::optional<std::string> title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<AlertButtonSpec> buttons_;
    long tag_ = 0;
    std::shared_ptr<Window> window_;
    std::shared_ptr<AlertPanel> panel_;
};

}  // namespace ui
