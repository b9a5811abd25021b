/*
 * Checks the edge insets that place a button's image above its title, first as exact numbers and
 * then by the frames that a further layout gives. Each button is laid out once before the helper
 * is called, and the first test reads the image size and the title font from that layout to work
 * out the insets it expects.
 */
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIButton+VerticalLayout.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <gtest/gtest.h>

using namespace qrn;

namespace {

gfx::ImagePtr imageOfSize(gfx::Size size) {
    // At scale 1 a point is one pixel. The image has to be taken while the context is still open.
    gfx::beginImageContext(size, false, 1);
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

TEST(QRNButtonVerticalLayout, StacksTheImageAboveTheTitle) {
    struct Case {
        const char* title;
        float padding;
    };
    for (const Case& c : {Case{"Report", 6.0f}, Case{"Send feedback", 10.5f}, Case{nullptr, 6.0f}}) {
        auto button = std::make_shared<ui::Button>(gfx::Rect(0, 0, 200, 120));
        button->setImage(imageOfSize({30, 20}), ui::ControlStateNormal);
        if (c.title) button->setTitle(c.title, ui::ControlStateNormal);
        button->layoutSubviews();
        gfx::Size image = button->imageView()->frame().size;
        ASSERT_EQ(image, gfx::Size(30, 20));
        gfx::Size title = c.title ? qrn_sizeWithFont(c.title, button->titleLabel()->font()) : gfx::Size{};

        // 6 is the padding expected of the short form, so the cases with 6 go through it and 10.5
        // goes through the explicit one.
        if (c.padding == 6.0f)
            qrn_centerVertically(*button);
        else
            qrn_centerVerticallyWithPadding(*button, c.padding);

        // Without a title and with padding 6 the total is 6 + 20 + 0 = 26: the image's top inset
        // is -6, the title's left inset -30 and its bottom inset -26.
        double total = c.padding + image.height + title.height;
        EXPECT_EQ(button->imageEdgeInsets(), (gfx::EdgeInsets{-(total - image.height), 0, 0, -title.width}))
            << (c.title ? c.title : "(no title)");
        EXPECT_EQ(button->titleEdgeInsets(), (gfx::EdgeInsets{0, -image.width, -(total - title.height), 0}))
            << (c.title ? c.title : "(no title)");
    }
}

// Laid out with those insets, the image ends up above the title, the padding between them.
TEST(QRNButtonVerticalLayout, LayoutPutsTheImageOverTheTitle) {
    auto button = std::make_shared<ui::Button>(gfx::Rect(0, 0, 200, 120));
    button->setImage(imageOfSize({30, 20}), ui::ControlStateNormal);
    button->setTitle("Report", ui::ControlStateNormal);
    button->layoutSubviews();
    qrn_centerVertically(*button);
    // The frames are compared only after this second pass, which lays the button out with the new
    // insets.
    button->layoutSubviews();
    gfx::Rect image = button->imageView()->frame();
    gfx::Rect title = button->titleLabel()->frame();
    EXPECT_LT(image.maxY(), title.minY());
    EXPECT_NEAR(title.minY() - image.maxY(), 6, 1.0);
    EXPECT_NEAR(image.midX(), title.midX(), 1.0);
}

}  // namespace
