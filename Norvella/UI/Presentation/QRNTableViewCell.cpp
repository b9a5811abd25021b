/*
 * Lets the base cell lay itself out, then repositions the image and the text label, keeping the
 * label size that the base layout chose.
 */
#include "Norvella/UI/Presentation/QRNTableViewCell.h"

#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <utility>

namespace qrn {

namespace {
constexpr double CellImageSide = 40;
constexpr double CellTextGap = 10;
}  // namespace

QRNTableViewCell::QRNTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(Private{}, style, std::move(reuseIdentifier)) {
    setBackgroundColor(gfx::Color::whiteColor());
}

void QRNTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    double height = bounds().size.height;
    auto& image = imageView();
    // An image shows here as a non-zero width. With the column kept, the text starts at 19 + 40 +
    // 10 = 69; without it, at 19.
    double side = (image->frame().size.width > 0 || imageVisible_) ? CellImageSide : 0;
    image->setFrame(gfx::Rect(leftEdgeInset(), height / 2 - CellImageSide / 2, side, side));
    double imageRight = image->frame().origin.x + image->frame().size.width;
    double textX = side > 0 ? imageRight + CellTextGap : imageRight;
    auto& label = textLabel();
    auto size = label->frame().size;
    label->setFrame(gfx::Rect(textX, height / 2 - size.height / 2, size.width, size.height));
}

}  // namespace qrn
