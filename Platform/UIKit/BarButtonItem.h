#pragma once
// Bar button items: what a navigation bar or a toolbar shows as a button, made from a title, an
// image, one of the system items or a custom view. The bar asks an item for its view; a tap on it
// runs the item's action (the target is held weakly; a missing target always runs).

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button;

enum class BarButtonItemStyle : int { Plain = 0, Bordered = 1, Done = 2 };

// The system items, with the platform's numbers.
enum class BarButtonSystemItem : int {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
};

class BarButtonItem;
using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

class BarButtonItem : public base::Object {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem();
    static BarButtonItemPtr makeWithTitle(std::string title, BarButtonItemStyle style, const base::ObjectPtr& target,
                                          Action action);
    static BarButtonItemPtr makeWithImage(gfx::ImagePtr image, BarButtonItemStyle style, const base::ObjectPtr& target,
                                          Action action);
    static BarButtonItemPtr makeWithSystemItem(BarButtonSystemItem item, const base::ObjectPtr& target, Action action);
    static BarButtonItemPtr makeWithCustomView(ViewPtr view);
    // A member function of the target as the action.
    template <typename T>
    static Action method(const std::shared_ptr<T>& target, void (T::*fn)(BarButtonItem& sender)) {
        std::weak_ptr<T> weak = target;
        return [weak, fn](BarButtonItem& sender) {
            if (auto strong = weak.lock()) ((*strong).*fn)(sender);
        };
    }

    // The title shown: the one set, else the system item's ("Done", "Cancel", "Edit", ...); the
    // glyph items (Add, Search, Refresh, ...) show a drawn image and have no title.
    std::string title() const;
    void setTitle(std::optional<std::string> title);
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    const ViewPtr& customView() const { return customView_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    std::optional<gfx::Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<gfx::Color> color);
    // Font and text colour by control state (normal, disabled, ...), falling back to normal.
    void setTitleTextAttributes(gfx::Attributes attributes, unsigned state);
    gfx::Attributes titleTextAttributesForState(unsigned state) const;
    // Passed to the view.
    const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::optional<std::string> label);

    void setTarget(const base::ObjectPtr& target, Action action);
    // Runs the action, as a tap on the item does; nothing while disabled.
    void press();

    // The view a bar shows: the custom view, else a button made on first use.
    ViewPtr view();

    std::string description() const override;

private:
    void updateButton();

    std::optional<std::string> title_;
    gfx::ImagePtr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    ViewPtr customView_;
    std::shared_ptr<Button> button_;
    bool enabled_ = true;
    long tag_ = 0;
    std::optional<gfx::Color> tint_;
    std::map<unsigned, gfx::Attributes> titleAttributes_;
    std::optional<std::string> accessibilityLabel_;
    std::weak_ptr<base::Object> target_;
    bool hasTarget_ = false;
    Action action_;
};

}  // namespace ui
