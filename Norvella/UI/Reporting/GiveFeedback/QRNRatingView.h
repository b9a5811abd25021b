#pragma once
// The give-feedback screen's row of stars. Main thread only (ui::View's setters, which it changes its views through,
// check it).

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class PanGestureRecognizer;
class TapGestureRecognizer;
}  // namespace ui

namespace qrn {

// A row of stars set by a tap or a drag across them; sends value-changed when a touch sets it.
class QRNRatingView : public ui::Control {
    // Only make() builds one: the stars and the recognisers join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNRatingView(Private, const gfx::Rect& frame = {}) : ui::Control(frame) {}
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

}  // namespace qrn
