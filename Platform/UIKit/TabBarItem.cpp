/*
 * Stores what one tab displays; each setter saves its value and then calls the change handler, so
 * the handler reads the new state.
 */
#include "Platform/UIKit/TabBarItem.h"

namespace ui {

TabBarItem::TabBarItem(std::string title, gfx::ImagePtr image, long tag)
    : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

void TabBarItem::setTitle(std::string title) {
    title_ = std::move(title);
    notify();
}

void TabBarItem::setImage(gfx::ImagePtr image) {
    image_ = std::move(image);
    notify();
}

void TabBarItem::setSelectedImage(gfx::ImagePtr image) {
    selectedImage_ = std::move(image);
    notify();
}

void TabBarItem::setBadgeValue(std::optional<std::string> badge) {
    badge_ = std::move(badge);
    notify();
}

void TabBarItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    notify();
}

// An item that no bar has hooked up has no handler, and its changes are simply stored.
void TabBarItem::notify() {
    if (changed_) changed_();
}

}  // namespace ui
