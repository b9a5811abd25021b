/*
 * Builds and lays out the sketching screen's views and fades its buttons and hint. The screenshot
 * and the drawing layer share one container, sized in layoutSubviews to the fitted picture, so
 * marks and picture keep the same coordinates. The buttons and the hint lie outside that container
 * and are placed against the whole view. Button visibility is held in one flag that changes
 * together with their alpha, while the hint uses its hidden state to tell whether it is already
 * running.
 */
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotView.h"

#include "Platform/Foundation/RunLoop.h"
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"

#include <algorithm>
#include <cmath>

namespace qly {

namespace {

// A button's fitted size, which for these buttons is their background picture's: the platform's
// sizing counts only image and title.
gfx::Size sketchingButtonFittedSize(const ui::Button& button) {
    const gfx::Size content = button.sizeThatFits({});
    const auto background = button.backgroundImageForState(button.state());
    const gfx::Size picture = background ? background->size() : gfx::Size{};
    // Takes the larger measure in each direction: empty content with a 44 x 44 background gives 44
    // x 44. A button with neither gets no size.
    return {std::max(content.width, picture.width), std::max(content.height, picture.height)};
}

}  // namespace

// Adds the subviews back to front: the container with the picture and the drawing layer over it,
// then the hint, then the buttons. Frames are left to layoutSubviews, except for the hint's size,
// which is fixed here.
std::shared_ptr<QLYSketchingScreenshotView> QLYSketchingScreenshotView::make(const gfx::Rect& frame,
                                                                             gfx::ImagePtr screenShot,
                                                                             gfx::ImagePtr savedOverlayImage) {
    auto view = std::make_shared<QLYSketchingScreenshotView>(Private{}, frame);
    view->setBackgroundColor(gfx::Color::blackColor());
    view->containerView_ = std::make_shared<ui::View>();
    view->addSubview(view->containerView_);
    view->screenShotImageView_ = std::make_shared<ui::ImageView>(screenShot);
    view->screenShotImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->containerView_->addSubview(view->screenShotImageView_);
    // The same screenshot goes to the image view and to the drawing layer, which needs only its
    // scale; hence it is copied above and not moved.
    view->drawImageOverlayView_ = QLYScreenshotDrawingView::make(std::move(savedOverlayImage), screenShot);
    view->containerView_->addSubview(view->drawImageOverlayView_);

    auto hint = std::make_shared<ui::Label>();
    hint->setText("Double tap to show/hide menu");
    hint->setTextColor(gfx::Color::whiteColor());
    hint->setTextAlignment(gfx::TextAlignment::Center);
    hint->setBackgroundColor(gfx::Color::withWhite(0, 0.5));
    hint->setHidden(true);
    hint->sizeToFit();
    const gfx::Size fitted = hint->frame().size;
    // Leaves 10 points around the centred text on each side. The origin does not matter yet, as
    // layout sets the centre.
    hint->setFrame({0, 0, fitted.width + 20, fitted.height + 20});
    hint->layer()->setCornerRadius(10);
    view->hintLabel_ = hint;
    view->addSubview(hint);

    view->clearButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    view->clearButton_->setBackgroundImage(QLYImageFactory::imageNamed("quilloryEraserButtonImage"),
                                           ui::ControlStateNormal);
    view->clearButton_->setAccessibilityLabel(std::string("Eraser"));
    view->addSubview(view->clearButton_);
    view->drawTypeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    view->drawTypeButton_->setBackgroundImage(QLYImageFactory::imageNamed("quilloryPencilButtonImage"),
                                              ui::ControlStateNormal);
    view->drawTypeButton_->setBackgroundImage(QLYImageFactory::imageNamed("quillorySprayButtonImage"),
                                              ui::ControlStateSelected);
    view->drawTypeButton_->setSelected(false);
    view->drawTypeButton_->setAccessibilityLabel(drawTypeLabel(false));
    view->addSubview(view->drawTypeButton_);

    // The flag starts out false, and setting false again would return early with the buttons still
    // opaque. Raising it first makes the next call really set their alpha to 0.
    view->isOverlayVisible_ = true;
    view->setIsOverlayVisible(false);
    return view;
}

// The one place where the flag and both alphas change, so they cannot drift apart; the animated
// path ends here too.
void QLYSketchingScreenshotView::setIsOverlayVisible(bool visible) {
    if (visible == isOverlayVisible_) return;
    isOverlayVisible_ = visible;
    clearButton_->setAlpha(visible ? 1 : 0);
    drawTypeButton_->setAlpha(visible ? 1 : 0);
}

void QLYSketchingScreenshotView::setOverlayVisible(bool visible, bool animated) {
    if (visible == isOverlayVisible_) return;
    if (!animated) {
        setIsOverlayVisible(visible);
        return;
    }
    auto theme = QLYThemeManager::currentTheme();
    // The animation holds the view weakly, so a screen closed in the meantime is not kept alive by
    // it.
    auto weak = weakAs<QLYSketchingScreenshotView>();
    ui::View::animateWithDuration(
        theme ? theme->overlayVisibilityAnimationDuration() : 0.2, 0, 0,
        [weak, visible] {
            if (auto self = weak.lock()) self->setIsOverlayVisible(visible);
        },
        nullptr);
}

void QLYSketchingScreenshotView::showInterface() {
    setOverlayVisible(true, true);
    presentInfoToast();
}

void QLYSketchingScreenshotView::presentInfoToast() {
    // The hint counts as showing from the first fade until it is hidden again, about 0.2 + 2.0 +
    // 0.2 = 2.4 seconds; a call within that time does not restart it.
    if (!hintLabel_->isHidden()) return;
    auto hint = hintLabel_;
    // Made transparent before it is unhidden, so that it fades in from nothing instead of
    // appearing at once.
    hint->setAlpha(0);
    hint->setHidden(false);
    ui::View::animateWithDuration(
        HintFadeDuration, 0, 0, [hint] { hint->setAlpha(1); },
        [hint](bool finished) {
            if (!finished) return;
            // The showing time is the delay of this second fade, not a timer of its own. Touches
            // stay allowed meanwhile, so the user can already draw or double tap.
            ui::View::animateWithDuration(
                HintFadeDuration, HintShowTime, ui::ViewAnimationOptionAllowUserInteraction,
                [hint] { hint->setAlpha(0); }, [hint](bool) { hint->setHidden(true); });
        });
}

namespace {
// The largest gap in height that still counts as a screenshot taken below the status bar.
constexpr double StatusBarHeight = 20;
}  // namespace

void QLYSketchingScreenshotView::layoutSubviews() {
    QLYBasicView::layoutSubviews();
    // Whole points keep the buttons and the container off fractional positions.
    const double W = std::trunc(bounds().size.width), H = std::trunc(bounds().size.height);
    const gfx::Size clear = sketchingButtonFittedSize(*clearButton_);
    clearButton_->setFrame(
        {W - clear.width - ButtonMargin, H - clear.height - ButtonMargin, clear.width, clear.height});
    const gfx::Size toggle = sketchingButtonFittedSize(*drawTypeButton_);
    // Shares the top edge of the clear button, so that button's frame must be set first.
    drawTypeButton_->setFrame({ButtonMargin, clearButton_->frame().origin.y, toggle.width, toggle.height});

    const gfx::Size image = screenShotImageView_->image() ? screenShotImageView_->image()->size() : gfx::Size{};
    const gfx::Size box = bounds().size;
    gfx::Size fit;
    // The whole picture, by the smaller ratio: a part cut off could be neither seen nor marked. The
    // ratios are taken in single precision.
    const double byWidth = static_cast<float>(box.width / image.width),
                 byHeight = static_cast<float>(box.height / image.height);
    // In a 480 x 320 view a 320 x 480 picture has ratios 1.5 and about 0.667. The height decides,
    // the fit is about 213.3 x 320, and the container ends up at x 133 with width 213.
    if (byWidth <= byHeight)
        fit = {box.width, image.height * byWidth};
    else
        fit = {image.width * byHeight, box.height};
    // No picture (or one without size) gives no finite fit: the container stays empty.
    if (!std::isfinite(fit.width) || !std::isfinite(fit.height)) fit = {};
    // Centres the fit, rounding down; an empty fit just puts a container without size in the
    // middle.
    double x = std::trunc(std::trunc(W - fit.width) / 2), y = std::trunc(std::trunc(H - fit.height) / 2);
    // The kit's own screenshot, of the screen below the status bar, lies where it was taken: flush
    // with the bottom, under the tools, rather than in a band on each side.
    const double shortBy = H - std::round(fit.height);
    // A 320 x 460 picture in a 320 x 480 view is short by 20, so y becomes 20 instead of the
    // centred 10. The exact comparison of widths holds because the fit by width copies box.width
    // unchanged.
    if (fit.width == box.width && shortBy > 0 && shortBy <= StatusBarHeight) y = shortBy;
    containerView_->setFrame({x, y, std::round(fit.width), std::round(fit.height)});
    // Both take the container's bounds, not its frame, as they lie in its coordinates. A new size
    // here also makes the drawing layer renew its bitmap at the next touch.
    screenShotImageView_->setFrame(containerView_->bounds());
    drawImageOverlayView_->setFrame(containerView_->bounds());
    hintLabel_->setCenter({std::trunc(W / 2), std::trunc(H / 2)});
}

}  // namespace qly
