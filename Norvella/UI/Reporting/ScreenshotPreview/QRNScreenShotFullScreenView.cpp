/*
 * Stacks an image view over a dark backdrop and places both on each layout pass. The factory must
 * have attached the two subviews before layout runs, since layoutSubviews dereferences both. The
 * backdrop fills the bounds, while the image frame follows the picture's proportions.
 */
#include "Norvella/UI/Reporting/ScreenshotPreview/QRNScreenShotFullScreenView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"

#include <cmath>

namespace qrn {

std::shared_ptr<QRNScreenShotFullScreenView> QRNScreenShotFullScreenView::make(gfx::ImagePtr screenShot) {
    auto view = std::make_shared<QRNScreenShotFullScreenView>(Private{});
    view->setAccessibilityLabel(QRNLocalizedString("Full Screen Screenshot View"));
    view->backgroundView_ = std::make_shared<ui::View>();
    // The colour carries the 70% dimming, leaving the view's alpha free for fades.
    view->backgroundView_->setBackgroundColor(qrn_colorWithRgb(0x000000, 0.7f));
    view->backgroundView_->setAlpha(0);
    view->addSubview(view->backgroundView_);
    view->screenShotImageView_ = std::make_shared<ui::ImageView>(std::move(screenShot));
    view->screenShotImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->addSubview(view->screenShotImageView_);
    return view;
}

void QRNScreenShotFullScreenView::layoutSubviews() {
    ui::View::layoutSubviews();
    const gfx::Rect bounds = this->bounds();
    backgroundView_->setFrame(bounds);
    const auto& image = screenShotImageView_->image();
    const gfx::Size size = image ? image->size() : gfx::Size{};
    // A missing or empty image gets an empty frame, which also keeps zero out of the divisions
    // below.
    if (size.width <= 0 || size.height <= 0) {
        screenShotImageView_->setFrame({});
        return;
    }
    double width = 0;
    double height = 0;
    // The longer side fills its bound and the other scales alike: 960 x 640 in 320 x 480 becomes
    // 320 x 213.3.
    if (size.width >= size.height) {
        const float factor = static_cast<float>(bounds.size.width / size.width);
        width = bounds.size.width;
        height = size.height * factor;
    } else {
        const float factor = static_cast<float>(bounds.size.height / size.height);
        height = bounds.size.height;
        width = size.width * factor;
    }
    const long long W = static_cast<long long>(bounds.size.width);
    const long long H = static_cast<long long>(bounds.size.height);
    // Integer halving keeps the origin on whole points: 480 - 213.3 is cut to 266, so y is 133.
    const double x = static_cast<long long>(W - width) / 2;
    const double y = static_cast<long long>(H - height) / 2;
    screenShotImageView_->setFrame({x, y, std::round(width), std::round(height)});
}

}  // namespace qrn
