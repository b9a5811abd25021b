/*
 * Moves the image and the title by negative insets worked out from their current sizes, so it must
 * be called again after the title, font or image changes.
 */
#include "Norvella/Utility/Categories/UIButton+VerticalLayout.h"

#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

namespace qrn {

void qrn_centerVerticallyWithPadding(ui::Button& button, float padding) {
    gfx::Size image = button.imageView()->frame().size;
    const auto& label = button.titleLabel();
    gfx::Size title = label->text() ? qrn_sizeWithFont(*label->text(), label->font()) : gfx::Size{};
    double total = padding + image.height + title.height;
    // With a 20 by 20 image, a 40 by 14 title and padding 6, the total is 40: the image gets top
    // -20 and right -40, the title left -20 and bottom -26.
    button.setImageEdgeInsets({-(total - image.height), 0, 0, -title.width});
    button.setTitleEdgeInsets({0, -image.width, -(total - title.height), 0});
}

void qrn_centerVertically(ui::Button& button) { qrn_centerVerticallyWithPadding(button, 6.0f); }

}  // namespace qrn
