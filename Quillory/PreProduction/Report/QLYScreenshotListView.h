#pragma once
// The strip along the bottom of the report screen: the report's screenshots as thumbnails side by
// side, each followed by a chevron, and an add tile at the end (invisible, with the last chevron,
// once the strip holds its most screenshots). It scrolls sideways; a thumbnail opens for
// re-editing, its badge deletes it. Pure presentation: it tells its delegate the index pressed or
// removed and leaves the data to its owner. Main thread only (ui::View's setters, which it changes its views through,
// check it).

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/Forward.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {
class Button;
}

namespace qly {

class QLYScreenshotListViewDelegate {
public:
    virtual ~QLYScreenshotListViewDelegate() = default;
    virtual void onScreenshotPressedAtIndex(std::int32_t index) = 0;
    virtual void onScreenshotRemovedAtIndex(std::int32_t index) = 0;
};

// One thumbnail, with its delete badge over the top-left corner.
class QLYScreenshotListItemView : public ui::Control {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYScreenshotListItemView(Private, const gfx::Rect& frame = {}) : ui::Control(frame) {}
    // initWithImage: (the image or none)
    static std::shared_ptr<QLYScreenshotListItemView> make(gfx::ImagePtr image);

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Button>& removeButton() const { return removeButton_; }
    gfx::ImagePtr image() const;
    // Also takes the image's size as the one the item keeps the proportions of.
    void setImage(gfx::ImagePtr image);
    gfx::Size imageSize() const { return imageSize_; }
    void setImageSize(gfx::Size size) { imageSize_ = size; }

    // The height becomes h, the width follows the image's proportions; the origin stays.
    void adjustToHeight(std::int32_t h);
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Button> removeButton_;
    gfx::Size imageSize_;
};

// The chevron after each thumbnail, 30 x 30.
class QLYScreenshotListSeparatorView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<QLYScreenshotListSeparatorView> separatorView();

    const gfx::Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const gfx::Color& color) { separatorColor_ = color; }
    const gfx::Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const gfx::Color& color) { shadowColor_ = color; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(const gfx::Rect& rect) override;

private:
    gfx::Color separatorColor_ = gfx::Color::withWhite(0.9, 0.8);
    gfx::Color shadowColor_ = gfx::Color::withWhite(0.1, 0.5);
};

// The strip's backdrop with a 12-point inner shadow along the top and bottom edges.
class QLYScreenshotListBackgroundView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<QLYScreenshotListBackgroundView> screenshotListBackgroundView();
    void drawRect(const gfx::Rect& rect) override;
};

// The add tile: a faint framed card with a "+".
class QLYAddScreenshotView : public ui::Control {
public:
    QLYAddScreenshotView();
    void drawBackgroundInContext(gfx::Context& context);
    void drawRect(const gfx::Rect& rect) override;
};

class QLYScreenshotListView : public ui::View {
public:
    static constexpr double RemoveAnimationDuration = 0.3;
    static constexpr double SideInset = 15;

    using ui::View::View;
    // screenshotListView
    static std::shared_ptr<QLYScreenshotListView> screenshotListView();

    // A new thumbnail without image that keeps the proportions of the size; its owner may set the
    // image later.
    std::shared_ptr<QLYScreenshotListItemView> addScreenshotPlaceholderOfSize(gfx::Size size);
    void addScreenshotView(const std::shared_ptr<QLYScreenshotListItemView>& item);
    void applyShadowForView(ui::View& view);
    std::shared_ptr<QLYScreenshotListSeparatorView> screenshotSeparatorView() const;
    void screenshotPressed(ui::Control& sender);
    void removeScreenshotPressed(ui::Control& sender);
    // Takes the thumbnail and its chevron out of the lists at once; they fade out while the rest
    // slide into place.
    void removeScreenshotAtIndex(std::int32_t index);
    // Every thumbnail goes; the add tile stays.
    void clear();
    // Also makes the next layout a full one, even with an unchanged frame.
    void setNeedsLayout();
    void layoutSubviews() override;
    void layoutScreenshots();

    const std::vector<std::shared_ptr<QLYScreenshotListItemView>>& screenshotViews() const { return screenshotViews_; }
    const std::vector<std::shared_ptr<QLYScreenshotListSeparatorView>>& separatorArray() const {
        return separatorArray_;
    }
    const std::shared_ptr<ui::Control>& addScreenshotView() const { return addScreenshotView_; }
    std::shared_ptr<QLYScreenshotListViewDelegate> screenshotsDelegate() const { return screenshotsDelegate_.lock(); }
    void setScreenshotsDelegate(std::weak_ptr<QLYScreenshotListViewDelegate> delegate) {
        screenshotsDelegate_ = std::move(delegate);
    }
    std::int32_t maxNumberOfScreenshots() const { return maxNumberOfScreenshots_; }
    void setMaxNumberOfScreenshots(std::int32_t count) { maxNumberOfScreenshots_ = count; }
    const std::shared_ptr<QLYScreenshotListBackgroundView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

private:
    std::vector<std::shared_ptr<QLYScreenshotListItemView>> screenshotViews_;
    std::vector<std::shared_ptr<QLYScreenshotListSeparatorView>> separatorArray_;
    std::shared_ptr<ui::Control> addScreenshotView_;
    std::weak_ptr<QLYScreenshotListViewDelegate> screenshotsDelegate_;
    std::int32_t maxNumberOfScreenshots_ = 0;
    std::shared_ptr<QLYScreenshotListBackgroundView> backgroundView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    gfx::Rect oldFrame_;
};

}  // namespace qly
