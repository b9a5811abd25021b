/*
 * Lays out the chooser: a centred box with the two report buttons, an optional info button in the
 * top right corner and a cancel button at the bottom. make() creates the view and builds its
 * subviews before handing it out, so layout can rely on the box and the cancel button. The report
 * buttons start hidden and appear only when showButtonsWithAnimation is called.
 */
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>

namespace qrn {

namespace {
// Bits that are combined with | for qrn_stickToEdges; top and right together give 9.
constexpr std::uint32_t ChooserEdgeTop = 1, ChooserEdgeBottom = 4, ChooserEdgeRight = 8;
}  // namespace

QRNReportTypeChooserView::QRNReportTypeChooserView(Private, const gfx::Rect& frame, gfx::ImagePtr /*backgroundImage*/)
    : ui::View(frame) {
    qrn_configureAccessibilityLabel(*this, QRNLocalizedString("Report Type Chooser View"));
    if (auto theme = QRNThemeManager::currentTheme()) setBackgroundColor(theme->mainTransparentColor());
}

std::shared_ptr<QRNReportTypeChooserView> QRNReportTypeChooserView::make(const gfx::Rect& frame,
                                                                         gfx::ImagePtr backgroundImage) {
    auto view = std::make_shared<QRNReportTypeChooserView>(Private{}, frame, std::move(backgroundImage));
    view->build();
    return view;
}

void QRNReportTypeChooserView::build() {
    setupInfoButton();

    box_ = std::make_shared<ui::View>(gfx::Rect{0, 0, BoxWidth, BoxHeight});
    box_->setBackgroundColor(gfx::Color::clearColor());
    box_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                              ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    addSubview(box_);
    bugButton_ = buttonWithPosition(0, "bugImage", QRNLocalizedString("Report a Bug"),
                                    QRNLocalizedString("Is something broken or not working right?"));
    feedbackButton_ = buttonWithPosition(1, "feedImage", QRNLocalizedString("Give Feedback"),
                                         QRNLocalizedString("Share your thoughts with us."));
    box_->addSubview(bugButton_);
    box_->addSubview(feedbackButton_);
    setupCancelButton();
    applyParallax();
}

std::shared_ptr<QRNReportTypeButton> QRNReportTypeChooserView::buttonWithPosition(int position,
                                                                                  const std::string& imageName,
                                                                                  const std::string& title,
                                                                                  const std::string& hint) {
    // Position 0 starts at x = 0 and position 1 at x = KindButtonSide, so the two squares sit side
    // by side without a gap.
    auto button = QRNReportTypeButton::make({position * KindButtonSide, 0, KindButtonSide, KindButtonSide}, imageName,
                                            norvella_lightBlue(), title, hint);
    button->setHidden(true);
    return button;
}

void QRNReportTypeChooserView::setupInfoButton() {
    auto button = ui::Button::buttonWithType(ui::ButtonType::InfoLight);
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeInfoButton(*button);
    // The theme may hide the info button. It is then not added and infoButton_ stays null, which
    // layoutSubviews checks for.
    if (button->isHidden()) return;
    infoButton_ = button;
    addSubview(infoButton_);
}

void QRNReportTypeChooserView::setupCancelButton() {
    cancelButton_ = std::make_shared<QRNBorderedButton>();
    cancelButton_->setTitle(base::uppercase(QRNLocalizedString("Cancel")), ui::ControlStateNormal);
    // The fixed label, whatever the language of the title.
    qrn_configureAccessibilityLabel(*cancelButton_, std::string("Cancel"));
    cancelButton_->setColor(norvella_white());
    cancelButton_->setHighlightedColor(norvella_lightBlue());
    cancelButton_->sizeToFit();
    addSubview(cancelButton_);
}

// Runs last in build(), when the direct subviews are all in place. The report buttons are inside
// the box, so they move with it and get no effect of their own.
void QRNReportTypeChooserView::applyParallax() {
    for (const auto& subview : subviews()) qrn_applyParallaxMotionEffect(*subview);
}

// Each hidden button grows to 1.1 in 0.2 s and settles to full size in another 0.1 s. The second
// starts 0.1 s after the first, so both are done after about 0.4 s. A button already visible is
// skipped and adds no delay, so a repeated call does not replay the effect.
void QRNReportTypeChooserView::showButtonsWithAnimation(bool animated) {
    double delay = 0;
    for (const auto& button : {bugButton_, feedbackButton_}) {
        if (!animated || !button->isHidden()) {
            button->setHidden(false);
            continue;
        }
        // Shrunk before it is unhidden, so it is not seen at full size first. The scale is tiny
        // but not zero, as a zero scale gives a transform that cannot be inverted.
        button->setTransform(gfx::AffineTransform::makeScale(0.001, 0.001));
        button->setHidden(false);
        std::weak_ptr<QRNReportTypeButton> weak = button;
        ui::View::animateWithDuration(
            0.2, delay, 0,
            [weak] {
                if (auto shown = weak.lock()) shown->setTransform(gfx::AffineTransform::makeScale(1.1, 1.1));
            },
            [weak](bool) {
                // Runs whether or not the growth finished, so an interrupted button still returns
                // to its normal size.
                ui::View::animateWithDuration(0.1, [weak] {
                    if (auto shown = weak.lock()) shown->setTransform(gfx::AffineTransform::identity());
                });
            });
        delay += 0.1;
    }
}

void QRNReportTypeChooserView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Flexible margins alone would share a growth from the zero frame the view starts with
    // unevenly (the box is larger than that frame); the box belongs in the middle.
    qrn_centerHorizontallyInParent(*box_);
    qrn_centerVerticallyInParent(*box_);
    if (infoButton_) qrn_stickToEdges(*infoButton_, ChooserEdgeTop | ChooserEdgeRight);
    // The gap is measured with the height before the resize, as it always was.
    qrn_stickToEdges(*cancelButton_, ChooserEdgeBottom, 20.0);
    // The new size comes before the centring, which depends on the button's width.
    qrn_setSize(*cancelButton_, cancelButtonSize());
    qrn_centerHorizontallyInParent(*cancelButton_);
}

// Leaves 20 points on each side up to a width of 470: a view 320 wide gives 280, and one 1024 wide
// gives 470 rather than 984.
gfx::Size QRNReportTypeChooserView::cancelButtonSize() const { return {std::min(bounds().size.width - 40, 470.0), 44}; }

}  // namespace qrn
