#pragma once
// The report screen's strip of screenshot thumbnails: a horizontally scrolling row of items, each
// followed by a chevron, ending with the add-screenshot control (hidden with its chevron once the
// strip holds its most screenshots). An item shows its thumbnail with an "Edit" band along the
// bottom and a delete button over its top-left corner. Removing an item fades it and its chevron
// out while the rest slide into place. Main thread only (ui::View's setters, which it changes its views through, check
// it).

#include "Norvella/UI/Presentation/QRNDeleteButton.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNScreenshotListViewDelegate.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/ScrollView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qrn {

// The chevron between items.
class QRNScreenshotListSeparatorView : public ui::View {
public:
    explicit QRNScreenshotListSeparatorView(const gfx::Rect& frame = {});
    gfx::Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const gfx::Color& color) { separatorColor_ = color; }
    // Always 30 x 40.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(const gfx::Rect& rect) override;

private:
    gfx::Color separatorColor_;
};

// The "Edit" band of an item; its layer is a gradient the theme colours.
class QRNScreenshotItemEditView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    QRNScreenshotItemEditView(Private);
    static std::shared_ptr<QRNScreenshotItemEditView> make();
    const std::shared_ptr<ui::Label>& editLabel() const { return editLabel_; }
    std::shared_ptr<ui::GradientLayer> gradientLayer() const;

private:
    std::shared_ptr<ui::Label> editLabel_;
};

// The bordered control with a plus sign at the end of the strip.
class QRNAddScreenshotView : public ui::Control {
public:
    QRNAddScreenshotView();
    void setBorder();
    void drawRect(const gfx::Rect& rect) override;
    void drawPlusSignInContext(gfx::Context& context) const;
};

class QRNScreenshotListItemView : public ui::Control {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNScreenshotListItemView(Private, const gfx::Rect& frame = {}) : ui::Control(frame) {}
    // initWithImage:
    static std::shared_ptr<QRNScreenshotListItemView> make(gfx::ImagePtr image);

    const std::shared_ptr<QRNDeleteButton>& removeButton() const { return removeButton_; }
    gfx::ImagePtr image() const { return imageView_->image(); }
    // Also takes the image's size as the one the item scales from.
    void setImage(gfx::ImagePtr image);
    gfx::Size imageSize() const { return imageSize_; }
    void setImageSize(gfx::Size size) { imageSize_ = size; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<QRNScreenshotItemEditView>& editView() const { return editView_; }

    // The longer side becomes n points; the origin stays.
    void adjustToSize(std::int32_t n);
    void layoutSubviews() override;

private:
    std::shared_ptr<QRNDeleteButton> removeButton_;
    gfx::Size imageSize_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<QRNScreenshotItemEditView> editView_;
};

class QRNScreenshotListView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNScreenshotListView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // screenshotListView
    static std::shared_ptr<QRNScreenshotListView> make();

    static constexpr double RemoveAnimationDuration = 0.3;

    std::shared_ptr<QRNScreenshotListViewDelegate> screenshotsDelegate() const { return delegate_.lock(); }
    void setScreenshotsDelegate(std::weak_ptr<QRNScreenshotListViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::vector<std::shared_ptr<QRNScreenshotListItemView>>& screenshotViews() const { return items_; }
    const std::vector<std::shared_ptr<QRNScreenshotListSeparatorView>>& separators() const { return separators_; }
    const std::shared_ptr<QRNAddScreenshotView>& addScreenshotView() const { return addScreenshotView_; }
    unsigned maxNumberOfScreenshots() const { return maxNumberOfScreenshots_; }
    void setMaxNumberOfScreenshots(unsigned count) { maxNumberOfScreenshots_ = count; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

    void addScreenshotView(const std::shared_ptr<QRNScreenshotListItemView>& item);
    std::shared_ptr<QRNScreenshotListItemView> addScreenshotPlaceholderOfSize(gfx::Size size);
    void screenshotPressed(ui::Control& item);
    void removeScreenshotPressed(ui::Control& removeButton);
    void removeScreenshotAtIndex(std::int32_t index);
    void clear();
    std::shared_ptr<QRNScreenshotListSeparatorView> screenshotSeparatorView() const;
    void layoutScreenshots();
    // Marks the next layout pass as a full one.
    void setNeedsFullLayout();
    void layoutSubviews() override;

private:
    void buildParts();

    std::weak_ptr<QRNScreenshotListViewDelegate> delegate_;
    std::vector<std::shared_ptr<QRNScreenshotListItemView>> items_;
    std::vector<std::shared_ptr<QRNScreenshotListSeparatorView>> separators_;
    std::shared_ptr<QRNAddScreenshotView> addScreenshotView_;
    unsigned maxNumberOfScreenshots_ = 0;
    std::shared_ptr<ui::ScrollView> scrollView_;
    gfx::Rect oldFrame_;
};

}  // namespace qrn
