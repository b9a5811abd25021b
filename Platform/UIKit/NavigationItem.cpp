/*
 * Stores what one screen shows in a bar and reports changes to it. Each setter writes its field
 * first and calls notify last, because the bar's handler reads the item again while it runs. With
 * no handler set, the change is just stored.
 */
#include "Platform/UIKit/NavigationItem.h"

namespace ui {

NavigationItem::NavigationItem(std::string title) : title_(std::move(title)) {}

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    notify(false);
}

void NavigationItem::setTitleView(ViewPtr view) {
    titleView_ = std::move(view);
    notify(false);
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item, bool animated) {
    // Replaces the whole side: three items become one, and null leaves none.
    left_.clear();
    if (item) left_.push_back(std::move(item));
    notify(animated);
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item, bool animated) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
    notify(animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated) {
    // Null entries are dropped because the bar calls view() on each item it lays out.
    std::erase(items, nullptr);
    left_ = std::move(items);
    notify(animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated) {
    std::erase(items, nullptr);
    right_ = std::move(items);
    notify(animated);
}

void NavigationItem::setBackBarButtonItem(BarButtonItemPtr item) {
    back_ = std::move(item);
    notify(false);
}

void NavigationItem::setHidesBackButton(bool hides, bool animated) {
    hidesBack_ = hides;
    notify(animated);
}

void NavigationItem::notify(bool animated) {
    if (changed_) changed_(animated);
}

}  // namespace ui
