#pragma once
// The views of the give-feedback screen: the description with its input prompt, the star rating
// row, the include-screenshot row with its thumbnail, and the view that holds the three rows and
// their separator lines and hands its layout passes to a layout object. Main thread only.

#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Switch.h"
#include "Platform/UIKit/TextView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNDescriptionContainerView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<QRNDescriptionContainerView> make();

    const std::shared_ptr<ui::TextView>& descriptionTextView() const { return descriptionTextView_; }
    // The empty text while the prompt shows.
    std::string descriptionText() const;
    // Empty or none shows the prompt.
    void setDescriptionText(const std::optional<std::string>& text);
    const gfx::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    bool inputPromptVisible() const { return inputPromptVisible_; }
    // Editing starts: the prompt goes. Editing ends: the prompt comes back over an empty text.
    void setDescriptionActive(bool active);
    void setupInputPrompt();
    void setupInput();
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::TextView> descriptionTextView_;
    gfx::EdgeInsets edgeInsets_{6, 6, 6, 6};
    bool inputPromptVisible_ = false;
};

// A row of stars set by a tap or a drag across them; sends value-changed when a touch sets it.
class QRNRatingView : public ui::Control {
public:
    using ui::Control::Control;
    // initWithRatingScale:
    static std::shared_ptr<QRNRatingView> make(unsigned ratingScale);

    // The stars a touch at x in a view `width` wide gives: x is clamped to the view first, so a
    // point left of it (or a view without width) gives 0 and one beyond it the scale.
    static unsigned ratingForLocation(double x, double width, unsigned ratingScale);

    unsigned ratingScale() const { return ratingScale_; }
    unsigned rating() const { return rating_; }
    // Limited to the scale; updates the stars and the accessibility value.
    void setRating(unsigned rating);
    const gfx::ImagePtr& ratedImage() const { return ratedImage_; }
    void setRatedImage(gfx::ImagePtr image);
    const gfx::ImagePtr& unRatedImage() const { return unRatedImage_; }
    void setUnRatedImage(gfx::ImagePtr image);
    const std::vector<std::shared_ptr<ui::ImageView>>& ratingImageViews() const { return ratingImageViews_; }
    const std::string& accessibilityValue() const { return accessibilityValue_; }
    void accessibilityIncrement();
    void accessibilityDecrement();

    void didTapOnRating(ui::TapGestureRecognizer& recognizer);
    void didPanOnRating(ui::PanGestureRecognizer& recognizer);
    void updateRatingForPoint(gfx::Point point);

    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    void updateRatedImages();
    void updateUnRatedImages();
    void updateRating();

    unsigned ratingScale_ = 0;
    unsigned rating_ = 0;
    gfx::ImagePtr ratedImage_;
    gfx::ImagePtr unRatedImage_;
    std::vector<std::shared_ptr<ui::ImageView>> ratingImageViews_;
    std::string accessibilityValue_;
};

class QRNRatingRowView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<QRNRatingRowView> make();

    const std::shared_ptr<QRNRatingView>& ratingView() const { return ratingView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // 0: the title beside the stars; any other value: the title above them.
    int style() const { return style_; }
    void setStyle(int style);
    const gfx::EdgeInsets& edgeInsets() const { return edgeInsets_; }

    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    void layoutSubviewsHorizontally();
    void layoutSubviewsVertically();

    std::shared_ptr<QRNRatingView> ratingView_;
    std::shared_ptr<ui::Label> titleLabel_;
    int style_ = 0;
    gfx::EdgeInsets edgeInsets_{16, 18, 16, 18};
};

// The thumbnail of the include-screenshot row: an image set through it lays the row out again.
class QRNIncludedScreenShotImageView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;
    void setImage(gfx::ImagePtr image);
};

class QRNIncludeScreenShotRowView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<QRNIncludeScreenShotRowView> make();

    const std::shared_ptr<QRNIncludedScreenShotImageView>& includedScreenShotImageView() const { return imageView_; }
    const std::shared_ptr<ui::Switch>& includeScreenShotSwitch() const { return switch_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const ui::ViewPtr& horizontalSeparatorView() const { return horizontalSeparatorView_; }
    const gfx::EdgeInsets& edgeInsets() const { return edgeInsets_; }

    gfx::Size calculateTitleSize() const;
    // The thumbnail: the available height at the image's aspect, at most half the inner width.
    gfx::Size calculateScreenshotSize() const;
    gfx::Size calculateDescriptionSize() const;

    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    std::shared_ptr<QRNIncludedScreenShotImageView> imageView_;
    std::shared_ptr<ui::Switch> switch_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    ui::ViewPtr horizontalSeparatorView_;
    gfx::EdgeInsets edgeInsets_{13, 18, 18, 18};
};

class QRNGiveFeedbackView : public ui::View, public QRNViewWithLayout, public QRNKeyboardManaging {
public:
    using ui::View::View;
    // initWithLayout: the rows and lines, then the layout configures the view.
    static std::shared_ptr<QRNGiveFeedbackView> make(std::shared_ptr<QRNViewLayout> layout);

    std::shared_ptr<QRNViewLayout> layout() const override { return layout_; }
    void setLayout(std::shared_ptr<QRNViewLayout> layout) override;

    const std::shared_ptr<QRNDescriptionContainerView>& descriptionContainerView() const {
        return descriptionContainerView_;
    }
    const std::shared_ptr<QRNRatingRowView>& ratingRowView() const { return ratingRowView_; }
    const std::shared_ptr<QRNIncludeScreenShotRowView>& includeScreenShotRowView() const { return includeRowView_; }
    const ui::ViewPtr& firstSeparatorView() const { return firstSeparatorView_; }
    const ui::ViewPtr& horizontalSeparatorView() const { return horizontalSeparatorView_; }
    const ui::ViewPtr& verticalSeparatorView() const { return verticalSeparatorView_; }

    const std::shared_ptr<ui::TextView>& descriptionTextView() const;
    const std::shared_ptr<QRNRatingView>& ratingView() const;
    const std::shared_ptr<QRNIncludedScreenShotImageView>& includedScreenShotImageView() const;
    const std::shared_ptr<ui::Switch>& includeScreenShotSwitch() const;
    std::string descriptionText() const;
    void setDescriptionText(const std::optional<std::string>& text);
    void setDescriptionActive(bool active);

    double containerBottomMargin() const { return containerBottomMargin_; }
    // Lays the view out at once, so that a change inside an animation animates the layout.
    void setContainerBottomMargin(double margin);
    double keyboardHeight() const { return keyboardHeight_; }

    void makeSpaceForKeyboardWithHeight(double height) override;
    void updateSpaceForKeyboardWithHeight(double height) override;
    void layoutSubviews() override;

private:
    void addParts();

    std::shared_ptr<QRNViewLayout> layout_;
    std::shared_ptr<QRNDescriptionContainerView> descriptionContainerView_;
    std::shared_ptr<QRNRatingRowView> ratingRowView_;
    std::shared_ptr<QRNIncludeScreenShotRowView> includeRowView_;
    ui::ViewPtr firstSeparatorView_;
    ui::ViewPtr horizontalSeparatorView_;
    ui::ViewPtr verticalSeparatorView_;
    double containerBottomMargin_ = 0;
    double keyboardHeight_ = 0;
};

}  // namespace qrn
