/*
 * Builds a button whose visible part is an image view with a cross on a coloured circle. Both make
 * functions construct the button first and add the circle afterwards. The colour and border
 * methods pass through to that image view; without one the setters do nothing and the width reads
 * 0.
 */
#include "Norvella/UI/Presentation/QRNDeleteButton.h"

#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"

namespace qrn {

namespace {
constexpr double DeleteButtonSide = 24;
}  // namespace

std::shared_ptr<QRNDeleteButton> QRNDeleteButton::make() {
    auto button = std::make_shared<QRNDeleteButton>(Private{});
    button->addCrossImageWithCircleBackground();
    return button;
}

std::shared_ptr<QRNDeleteButton> QRNDeleteButton::make(const gfx::Rect& frame) {
    auto button = std::make_shared<QRNDeleteButton>(Private{}, frame);
    button->addCrossImageWithCircleBackground();
    // The sizeToFit call in the step above takes its size from sizeThatFits, so the caller's frame
    // has to be put back here.
    button->setFrame(frame);
    return button;
}

void QRNDeleteButton::addCrossImageWithCircleBackground() {
    sizeToFit();
    auto cross = std::make_shared<ui::ImageView>(qrn_imageNamed("deleteButtonCrossImage"));
    cross->setFrame(gfx::Rect(0, 0, DeleteButtonSide, DeleteButtonSide));
    cross->setContentMode(ui::ContentMode::Center);
    cross->setBackgroundColor(norvella_blue());
    cross->layer()->setBorderColor(norvella_white());
    // Half of the 24-point side gives a radius of 12, which makes the square a circle. The frame
    // must be set earlier, as the radius is read from it.
    cross->layer()->setCornerRadius(cross->frame().size.width / 2);
    cross->setClipsToBounds(true);
    cross->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                               ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    crossImageView_ = cross;
    addSubview(cross);
}

gfx::Size QRNDeleteButton::sizeThatFits(gfx::Size /*size*/) const { return {DeleteButtonSide, DeleteButtonSide}; }

void QRNDeleteButton::setBackgroundColor(std::optional<gfx::Color> color) {
    if (crossImageView_) crossImageView_->setBackgroundColor(color);
}

double QRNDeleteButton::borderWidth() const { return crossImageView_ ? crossImageView_->layer()->borderWidth() : 0; }

void QRNDeleteButton::setBorderWidth(double width) {
    if (crossImageView_) crossImageView_->layer()->setBorderWidth(width);
}

}  // namespace qrn
