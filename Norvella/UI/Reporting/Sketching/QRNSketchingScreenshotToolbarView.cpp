/*
 * The toolbar is built in two steps: make constructs the view, then buildParts loads the images
 * and adds the buttons and separators. The owner sets the frame and the style; layoutSubviews
 * divides the width, and configureButtonImages picks the image set for the style. Taps are not
 * handled here: the owner reaches the buttons through the accessors, adds the targets and keeps
 * the selected states.
 */
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotToolbarView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Utility/Categories/UIImage+QRNAdditions.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/Label.h"

namespace qrn {

namespace {

// A missing image stays missing; the check is needed because the scaling call takes a dereferenced
// image.
gfx::ImagePtr toolbarScaled(const gfx::ImagePtr& image) {
    return image ? qrn_imageWithScale(*image, QRNSketchingScreenshotToolbarView::HorizontalImageScale) : nullptr;
}

// Highlighted and selected share one image, so a tool under the finger already looks chosen. Null
// pointers are passed on as they are, which is how an unknown style ends up without images.
void toolbarSetToolImages(ui::Button& button, const gfx::ImagePtr& plain, const gfx::ImagePtr& selected) {
    button.setImage(plain, ui::ControlStateNormal);
    button.setImage(selected, ui::ControlStateHighlighted);
    button.setImage(selected, ui::ControlStateSelected);
}

}  // namespace

std::shared_ptr<QRNSketchingScreenshotToolbarView> QRNSketchingScreenshotToolbarView::make(const gfx::Rect& frame) {
    auto toolbar = std::make_shared<QRNSketchingScreenshotToolbarView>(Private{}, frame);
    // layoutSubviews and configureButtonImages use the buttons and separators without null checks,
    // so the parts must exist before the toolbar is handed out.
    toolbar->buildParts();
    return toolbar;
}

void QRNSketchingScreenshotToolbarView::buildParts() {
    setBackgroundColor(norvella_lightSteel());
    // One blue pixel is enough, since a button stretches its background image over its whole area.
    auto selection = qrn_imageWithColor(norvella_blue(), {1, 1});
    selectedPencilImage_ = qrn_imageNamed("selectedPencilButtonImage");
    pencilImage_ = qrn_imageNamed("pencilButtonImage");
    selectedSprayImage_ = qrn_imageNamed("selectedSprayButtonImage");
    sprayImage_ = qrn_imageNamed("sprayButtonImage");
    // The small set is derived from the full-size images, so those must be loaded first.
    horizontalSelectedPencilImage_ = toolbarScaled(selectedPencilImage_);
    horizontalPencilImage_ = toolbarScaled(pencilImage_);
    horizontalSelectedSprayImage_ = toolbarScaled(selectedSprayImage_);
    horizontalSprayImage_ = toolbarScaled(sprayImage_);

    pencilButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pencilButton_->setAccessibilityLabel(std::string("Pencil"));
    pencilButton_->setAccessibilityHint(QRNLocalizedString("Change to pencil"));
    // The plain pencil is only a first image; the next setStyle replaces it for all three states.
    // The spray button has no image until then.
    pencilButton_->setImage(pencilImage_, ui::ControlStateNormal);
    pencilButton_->setBackgroundImage(selection, ui::ControlStateSelected);
    pencilButton_->setBackgroundImage(selection, ui::ControlStateHighlighted);
    addSubview(pencilButton_);

    sprayButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    sprayButton_->setAccessibilityLabel(std::string("Spray"));
    sprayButton_->setAccessibilityHint(QRNLocalizedString("Change to spray"));
    sprayButton_->setBackgroundImage(selection, ui::ControlStateSelected);
    sprayButton_->setBackgroundImage(selection, ui::ControlStateHighlighted);
    addSubview(sprayButton_);

    clearButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    clearButton_->setTitleColor(norvella_blue(), ui::ControlStateNormal);
    // The title turns white while pressed because the highlighted background is the same blue as
    // the normal title.
    clearButton_->setTitleColor(norvella_white(), ui::ControlStateHighlighted);
    if (auto theme = QRNThemeManager::currentTheme())
        clearButton_->titleLabel()->setFont(theme->hintRegularFontWithSize(14));
    // Only the visible title is in capitals; the accessibility label below keeps the string's own
    // case.
    clearButton_->setTitle(base::uppercase(QRNLocalizedString("Clear")), ui::ControlStateNormal);
    clearButton_->setAccessibilityLabel(QRNLocalizedString("Clear"));
    clearButton_->setAccessibilityHint(QRNLocalizedString("Clear"));
    clearButton_->setBackgroundImage(selection, ui::ControlStateHighlighted);
    addSubview(clearButton_);

    firstVerticalSeparator_ = QRNViewFactory::verticalSeparatorWithColor(norvella_mediumSteel());
    addSubview(firstVerticalSeparator_);
    secondVerticalSeparator_ = QRNViewFactory::verticalSeparatorWithColor(norvella_mediumSteel());
    addSubview(secondVerticalSeparator_);
}

// The separators keep their own widths and the buttons share the rest. With W = 320 and separators
// 1 wide, w is 318 / 3 = 106: pencil from 0, separator at 106, spray from 107, separator at 213,
// clear from 214 to 320.
void QRNSketchingScreenshotToolbarView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double W = bounds().size.width, H = bounds().size.height;
    const double first = firstVerticalSeparator_->bounds().size.width;
    const double second = secondVerticalSeparator_->bounds().size.width;
    const double w = (W - first - second) / 3;
    pencilButton_->setFrame({0, 0, w, H});
    firstVerticalSeparator_->setFrame({w, 0, first, H});
    sprayButton_->setFrame({w + first, 0, w, H});
    secondVerticalSeparator_->setFrame({2 * w + first, 0, second, H});
    clearButton_->setFrame({2 * w + first + second, 0, w, H});
}

// The images are applied again even when the style is unchanged, so repeated calls from a layout
// pass give the same result.
void QRNSketchingScreenshotToolbarView::setStyle(int style) {
    style_ = style;
    configureButtonImages();
}

void QRNSketchingScreenshotToolbarView::configureButtonImages() {
    if (style_ == 1) {
        toolbarSetToolImages(*sprayButton_, sprayImage_, selectedSprayImage_);
        toolbarSetToolImages(*pencilButton_, pencilImage_, selectedPencilImage_);
    } else if (style_ == 0) {
        toolbarSetToolImages(*sprayButton_, horizontalSprayImage_, horizontalSelectedSprayImage_);
        toolbarSetToolImages(*pencilButton_, horizontalPencilImage_, horizontalSelectedPencilImage_);
    } else {
        // This also covers the initial style of -1, should the images be configured before a style
        // is set.
        toolbarSetToolImages(*sprayButton_, nullptr, nullptr);
        toolbarSetToolImages(*pencilButton_, nullptr, nullptr);
    }
}

}  // namespace qrn
