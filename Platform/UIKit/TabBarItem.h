#pragma once
// What a tab bar shows for one tab: a title, an image (and one for the selected state), a badge.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class TabBarItem : public base::Object {
public:
    explicit TabBarItem(std::string title = {}, gfx::ImagePtr image = nullptr, long tag = 0);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image);
    // None: the image, tinted.
    const gfx::ImagePtr& selectedImage() const { return selectedImage_; }
    void setSelectedImage(gfx::ImagePtr image);
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> badge);
    long tag() const { return tag_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The bar showing the item is told of changes through this.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void notify();

    std::string title_;
    gfx::ImagePtr image_;
    gfx::ImagePtr selectedImage_;
    std::optional<std::string> badge_;
    long tag_ = 0;
    bool enabled_ = true;
    std::function<void()> changed_;
};

}  // namespace ui
