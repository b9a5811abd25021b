/*
 * Turns touches and accessibility steps into a rating and shows it by swapping images on a fixed
 * list of star views. Every change goes through setRating, which limits the value and calls
 * updateRating to refresh the images and the spoken value together. Touches take a longer path,
 * from recogniser to updateRatingForPoint to ratingForLocation, and end by notifying the control's
 * listeners. The image setters also size the stars, and layoutSubviews spaces them by those sizes.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ImageView.h"

#include <algorithm>
#include <cmath>

namespace qrn {

std::shared_ptr<QRNRatingView> QRNRatingView::make(unsigned ratingScale) {
    auto view = std::make_shared<QRNRatingView>(Private{});
    view->setIsAccessibilityElement(true);
    view->setAccessibilityTraits(ui::AccessibilityTraitAdjustable);
    // Must be set before any rating is, since setRating limits to it and a scale of 0 would hold
    // every rating at 0.
    view->ratingScale_ = ratingScale;
    for (unsigned i = 0; i < ratingScale; ++i) {
        auto star = std::make_shared<ui::ImageView>();
        view->ratingImageViews_.push_back(star);
        view->addSubview(star);
    }
    view->updateRating();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(view, &QRNRatingView::didTapOnRating);
    view->addGestureRecognizer(tap);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(view, &QRNRatingView::didPanOnRating);
    view->addGestureRecognizer(pan);
    return view;
}

unsigned QRNRatingView::ratingForLocation(double x, double width, unsigned ratingScale) {
    // Clamped before the conversion: a negative (or NaN) double converted to unsigned is undefined.
    if (!(width > 0) || !(x > 0)) return 0;
    // Rounding up makes a star count as soon as the touch enters its share of the width: at width
    // 200 and scale 5, x = 1 gives 1 and x = 70 gives ceil(1.75) = 2.
    const double stars = std::ceil(x / width * ratingScale);
    // Written as a negation so that a NaN, such as infinity over infinity, also gives the scale
    // and never reaches the conversion.
    if (!(stars < static_cast<double>(ratingScale))) return ratingScale;
    return static_cast<unsigned>(stars);
}

void QRNRatingView::setRating(unsigned rating) {
    rating_ = std::min(rating, ratingScale_);
    updateRating();
}

void QRNRatingView::setRatedImage(gfx::ImagePtr image) {
    ratedImage_ = std::move(image);
    updateRatedImages();
}

void QRNRatingView::setUnRatedImage(gfx::ImagePtr image) {
    unRatedImage_ = std::move(image);
    updateUnRatedImages();
}

void QRNRatingView::updateRatedImages() {
    // Touches only the stars below the rating, so at rating 0 it changes none; updateUnRatedImages
    // covers the rest.
    for (unsigned i = 0; i < rating_ && i < ratingImageViews_.size(); ++i) {
        ratingImageViews_[i]->setImage(ratedImage_);
        ratingImageViews_[i]->sizeToFit();
    }
    setNeedsLayout();
}

void QRNRatingView::updateUnRatedImages() {
    for (unsigned i = rating_; i < ratingImageViews_.size(); ++i) {
        ratingImageViews_[i]->setImage(unRatedImage_);
        ratingImageViews_[i]->sizeToFit();
    }
    setNeedsLayout();
}

// Swaps images without resizing the stars or asking for layout, so they keep the sizes from the
// last sizeToFit while a drag changes the rating.
void QRNRatingView::updateRating() {
    for (unsigned i = 0; i < ratingImageViews_.size(); ++i)
        ratingImageViews_[i]->setImage(i < rating_ ? ratedImage_ : unRatedImage_);
    // The cast matches the %lu in the format, which a translation of the string must keep.
    accessibilityValue_ = base::format(QRNLocalizedString("%lu star").c_str(), static_cast<unsigned long>(rating_));
}

void QRNRatingView::accessibilityIncrement() {
    if (rating_ < ratingScale_) setRating(rating_ + 1);
}

void QRNRatingView::accessibilityDecrement() {
    // Without the check, 0 - 1 would wrap to the largest unsigned value and setRating would limit
    // it to a full rating.
    if (rating_ > 0) setRating(rating_ - 1);
}

void QRNRatingView::didTapOnRating(ui::TapGestureRecognizer& recognizer) {
    updateRatingForPoint(recognizer.locationInView(this));
}

void QRNRatingView::didPanOnRating(ui::PanGestureRecognizer& recognizer) {
    // Runs for each callback of the drag, whose point may lie outside the view; ratingForLocation
    // limits it.
    updateRatingForPoint(recognizer.locationInView(this));
}

void QRNRatingView::updateRatingForPoint(gfx::Point point) {
    setRating(ratingForLocation(point.x, bounds().size.width, ratingScale_));
    // Sent for each touch callback, even when the rating stays the same. setRating sends nothing
    // itself, so setting a rating from code does not notify listeners.
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void QRNRatingView::layoutSubviews() {
    ui::Control::layoutSubviews();
    double x = 0;
    for (const auto& star : ratingImageViews_) {
        auto size = star->bounds().size;
        star->setFrame({x, 2.0, size.width, size.height});
        x += size.width + 4.0;
    }
}

gfx::Size QRNRatingView::sizeThatFits(gfx::Size) const {
    const gfx::Size star = ratedImage_ ? ratedImage_->size() : gfx::Size{};
    const double scale = ratingScale_;
    // Each star plus a 4-point gap, less the gap after the last: five stars 30 wide give 150 + 20
    // - 4 = 166. The extra 4 in height leaves 2 points above and below, matching the y of 2 in
    // layoutSubviews.
    return {scale * star.width + 4 * scale - 4, star.height + 4.0};
}

}  // namespace qrn
