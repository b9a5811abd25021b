/*
 * Moves a view between a thumbnail's place and the container's full area by animating its
 * transform and centre, while its bounds keep the container's size. Both directions measure the
 * thumbnail in container coordinates, derive one uniform scale from it and finish in a completion
 * block that removes the view and tells the delegate. A null source, destination or container ends
 * either call early, without a delegate call.
 */
#include "Norvella/UI/Presentation/ErrorPopup/QRNScreenshotAnimation.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <algorithm>

namespace qrn {

namespace {
double zoomDuration() {
    auto theme = QRNThemeManager::currentTheme();
    return theme ? theme->overlayVisibilityAnimationDuration() : 0;
}

// The thumbnail in the container's coordinates.
gfx::Rect thumbnailRect(const ui::View& thumbnail, const ui::View& container) {
    // A thumbnail with no superview has nothing to convert from, so its frame is used as it
    // stands.
    auto parent = thumbnail.superview();
    return parent ? parent->convertRectToView(thumbnail.frame(), &container) : thumbnail.frame();
}

// The larger of the two ratios, so the moving view covers the thumbnail completely.
double coveringScale(const gfx::Rect& thumbnail, const ui::View& full) {
    // Both ratios divide by the full view's size, so it must have its frame by now. A 100 x 150
    // thumbnail and a 400 x 800 view give 0.25 and 0.1875; 0.25 wins, and the scaled view is 100 x
    // 200, reaching 25 points past the thumbnail above and below.
    gfx::Size size = full.bounds().size;
    float sx = static_cast<float>(thumbnail.size.width / size.width);
    float sy = static_cast<float>(thumbnail.size.height / size.height);
    return std::max(sx, sy);
}

gfx::Point centreOf(const gfx::Rect& rect) { return {rect.midX(), rect.midY()}; }
}  // namespace

void QRNScreenshotAnimation::showScreenshotAnimationWithSourceView(const ui::ViewPtr& source,
                                                                   const ui::ViewPtr& destination,
                                                                   const ui::ViewPtr& container) {
    base::assertMainThread();
    if (!source || !destination || !container) return;
    // The frame goes first: coveringScale reads the bounds it sets, and the centre saved below is
    // the resting place the animation returns to.
    destination->setFrame(container->bounds());
    destination->setUserInteractionEnabled(false);
    container->addSubview(destination);
    gfx::Rect thumbnail = thumbnailRect(*source, *container);
    double scale = coveringScale(thumbnail, *destination);
    gfx::Point centre = destination->center();
    destination->setTransform(gfx::AffineTransform::makeScale(scale, scale));
    destination->setCenter(centreOf(thumbnail));
    auto weakSelf = weakAs<QRNScreenshotAnimation>();
    ui::View::animateWithDuration(
        zoomDuration(), 0, 0,
        [destination, centre] {
            destination->setTransform(gfx::AffineTransform::identity());
            destination->setCenter(centre);
        },
        [weakSelf, destination](bool) {
            destination->setUserInteractionEnabled(true);
            destination->removeFromSuperview();
            // The block holds the moving view strongly but this object weakly, so the view is
            // still removed when the animation object has gone; just the delegate call is dropped.
            auto self = weakSelf.lock();
            if (!self) return;
            if (auto delegate = self->delegate()) delegate->screenShotAnimationDidShow(*self);
        });
}

void QRNScreenshotAnimation::hideScreenshotAnimationWithSourceView(const ui::ViewPtr& source,
                                                                   const ui::ViewPtr& destination,
                                                                   const ui::ViewPtr& container) {
    base::assertMainThread();
    if (!source || !destination || !container) return;
    source->setFrame(container->bounds());
    source->setUserInteractionEnabled(false);
    container->addSubview(source);
    gfx::Rect thumbnail = thumbnailRect(*destination, *container);
    double scale = coveringScale(thumbnail, *source);
    auto weakSelf = weakAs<QRNScreenshotAnimation>();
    ui::View::animateWithDuration(
        zoomDuration(), 0, ui::ViewAnimationOptionCurveEaseOut,
        [source, scale, thumbnail] {
            // The view starts at full size here, so the end state alone is set, inside the
            // animation.
            source->setTransform(gfx::AffineTransform::makeScale(scale, scale));
            source->setCenter(centreOf(thumbnail));
        },
        [weakSelf, source](bool) {
            source->setUserInteractionEnabled(true);
            source->removeFromSuperview();
            auto self = weakSelf.lock();
            if (!self) return;
            if (auto delegate = self->delegate()) delegate->screenShotAnimationDidHide(*self);
        });
}

}  // namespace qrn
