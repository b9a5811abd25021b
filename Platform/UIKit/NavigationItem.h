#pragma once
// What a navigation bar shows for one screen: a title or a title view, the bar button items on
// either side, and the back item that the screens pushed above it show. Changing an item tells
// the bar that shows it.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class NavigationItem;
using NavigationItemPtr = std::shared_ptr<NavigationItem>;

class NavigationItem : public base::Object {
public:
    explicit NavigationItem(std::string title = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // Shown in place of the title.
    const ViewPtr& titleView() const { return titleView_; }
    void setTitleView(ViewPtr view);

    // The first of the items on that side, none when there is none.
    BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setLeftBarButtonItem(BarButtonItemPtr item, bool animated = false);
    void setRightBarButtonItem(BarButtonItemPtr item, bool animated = false);
    // Left items run from the left edge inwards, right items from the right edge inwards.
    const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    void setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);

    // The item that screens pushed above this one show to come back; none: one titled with this
    // item's title (or "Back" when that is empty).
    const BarButtonItemPtr& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(BarButtonItemPtr item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides, bool animated = false);

    // The bar showing the item is told of changes through this.
    void setChangeHandler(std::function<void(bool animated)> handler) { changed_ = std::move(handler); }

private:
    void notify(bool animated);

    std::string title_;
    ViewPtr titleView_;
    std::vector<BarButtonItemPtr> left_;
    std::vector<BarButtonItemPtr> right_;
    BarButtonItemPtr back_;
    bool hidesBack_ = false;
    std::function<void(bool)> changed_;
};

}  // namespace ui
