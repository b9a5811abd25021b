/*
 * Extends the base credentials form with a title, a subtitle, a recovery button and a separator
 * for the version line, and lays it all out. Each layout pass turns fractions of the view's size
 * into insets, sizes the subviews through their bounds and then places them. The upper column runs
 * from the title down, each part hanging from the one before, and rises when the keyboard needs
 * the room. The version line and its separator are anchored to the bottom edge and don't move with
 * it.
 */
#include "Norvella/UI/Presentation/PasscodeLogin/QRNPasscodeLoginView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"

#include <cmath>

namespace qrn {

std::shared_ptr<QRNPasscodeLoginView> QRNPasscodeLoginView::make(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNPasscodeLoginView>(Private{});
    view->initWithLayout(std::move(layout));
    return view;
}

void QRNPasscodeLoginView::initWithLayout(std::shared_ptr<QRNViewLayout> layout) {
    // The base runs first because the code below relies on its password field, which is relabelled
    // here to take the passcode.
    QRNBaseCredentialsView::initWithLayout(std::move(layout));
    // With the keyboard up the column can start above the top edge; clipping keeps that part from
    // being drawn outside the view.
    setClipsToBounds(true);
    auto theme = QRNThemeManager::currentTheme();
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setText(QRNLocalizedString("BETA Login"));
    if (theme) titleLabel_->setFont(theme->boldFontWithSize(24));
    titleLabel_->setTextColor(norvella_paleBlack());
    titleLabel_->setBackgroundColor(backgroundColor());
    addSubview(titleLabel_);
    subtitleLabel_ = std::make_shared<ui::Label>();
    subtitleLabel_->setText(
        QRNLocalizedString("Please enter the email address used to register for the BETA and the "
                           "passcode that was emailed to you."));
    subtitleLabel_->setNumberOfLines(0);
    if (theme) subtitleLabel_->setFont(theme->hintRegularFontWithSize(12));
    subtitleLabel_->setTextColor(norvella_darkGrey());
    subtitleLabel_->setBackgroundColor(backgroundColor());
    addSubview(subtitleLabel_);
    passwordTextField()->setPlaceholder(QRNLocalizedString("Passcode"));
    passcodeRecoveryButton_ = QRNViewFactory::linkButtonWithTitle(QRNLocalizedString("I forgot my passcode"));
    addSubview(passcodeRecoveryButton_);
    versionSeparatorView_ = QRNViewFactory::horizontalSeparator();
    addSubview(versionSeparatorView_);
}

// Top and bottom are fractions of the height, left and right of the width, each rounded to whole
// points. For 320 x 568 with 0.08, 0.06, 0.03 and 0.06 the insets are 45, 19, 17 and 19.
gfx::EdgeInsets QRNInsetsForViewSizeFromRelativeInsets(gfx::Size size, float top, float left, float bottom,
                                                       float right) {
    auto part = [](float fraction, double length) {
        return std::round(static_cast<double>(fraction * static_cast<float>(length)));
    };
    return {part(top, size.height), part(left, size.width), part(bottom, size.height), part(right, size.width)};
}

std::shared_ptr<QRNPasscodeLoginView> QRNPasscodeLoginViewLayout::loginView() const {
    return std::dynamic_pointer_cast<QRNPasscodeLoginView>(view());
}

void QRNPasscodeLoginViewLayout::layoutSubviewsVertically() {
    auto view = loginView();
    if (!view) return;
    layoutWithInsets(QRNInsetsForViewSizeFromRelativeInsets(view->bounds().size, 0.08f, 0.06f, 0.03f, 0.06f), 15);
}

void QRNPasscodeLoginViewLayout::layoutSubviewsHorizontally() {
    auto view = loginView();
    if (!view) return;
    // The wide layout has larger side insets and tighter spacing: at a width of 568 each side
    // takes 85 points, leaving 398 for the controls.
    layoutWithInsets(QRNInsetsForViewSizeFromRelativeInsets(view->bounds().size, 0.08f, 0.15f, 0.02f, 0.15f), 8);
}

// Sets sizes alone; the positions come later in layoutWithInsets, which reads these bounds.
void QRNPasscodeLoginViewLayout::updateSubviewsSizesForInsets(QRNPasscodeLoginView& view,
                                                              const gfx::EdgeInsets& insets) {
    auto size = view.bounds().size;
    double W = size.width - (insets.left + insets.right);
    double H = size.height - (insets.top + insets.bottom);
    for (auto* label : {view.titleLabel().get(), view.subtitleLabel().get()}) {
        // The 20 points taken off match the extra 10 by which both labels are indented on the
        // left, leaving the same margin on the right.
        auto text = qrn_SizeWithFont(label->text().value_or(""), label->font(), {W - 20, H}, label->lineBreakMode());
        label->setBounds({{0, 0}, text});
    }
    auto& box = *view.credentialsView();
    // The box chooses its own size within the insets and must come before the buttons, which copy
    // its width.
    box.setBounds({{0, 0}, box.sizeThatFits({W, H})});
    for (auto* button : {view.loginButton().get(), view.passcodeRecoveryButton().get()})
        button->setBounds({0, 0, box.bounds().size.width, 45});
    auto& version = *view.versionLabel();
    version.setBounds({{0, 0}, qrn_textSizeConstrainedToSize(version, {W, H})});
    auto& separator = *view.versionSeparatorView();
    separator.setBounds({0, 0, size.width, separator.bounds().size.height});
}

// Returns 0 when everything down to 5 points below the login button fits above the keyboard,
// otherwise the negative shift that makes it fit. With a view 568 high, a keyboard of 300 and
// content of 289 the result is -21. The recovery button isn't in the sum, so the keyboard may
// cover it.
double QRNPasscodeLoginViewLayout::initialOffset(QRNPasscodeLoginView& view, const gfx::EdgeInsets& insets,
                                                 double spacing) const {
    double content =
        view.titleLabel()->bounds().size.height + insets.top + spacing + view.subtitleLabel()->bounds().size.height +
        spacing + view.credentialsView()->bounds().size.height + spacing + view.loginButton()->bounds().size.height + 5;
    double room = view.bounds().size.height - view.keyboardHeight() - content;
    return room > 0 ? 0 : room;
}

void QRNPasscodeLoginViewLayout::layoutWithInsets(const gfx::EdgeInsets& insets, double spacing) {
    auto view = loginView();
    if (!view) return;
    // Sizes must be current before the offset is computed and before place, which takes each width
    // and height from the bounds.
    updateSubviewsSizesForInsets(*view, insets);
    auto size = view->bounds().size;
    auto place = [](ui::View& subview, double x, double y) {
        auto bounds = subview.bounds().size;
        subview.setFrame({x, y, bounds.width, bounds.height});
    };
    auto centredX = [&](const ui::View& subview) { return std::round((size.width - subview.bounds().size.width) / 2); };
    // The offset is added to the title alone; the parts below it inherit the shift through the
    // previous frame's bottom edge.
    double offset = initialOffset(*view, insets, spacing);
    auto& title = *view->titleLabel();
    place(title, insets.left + 10, offset + insets.top);
    auto& subtitle = *view->subtitleLabel();
    place(subtitle, insets.left + 10, title.frame().maxY() + spacing);
    auto& box = *view->credentialsView();
    place(box, centredX(box), subtitle.frame().maxY() + spacing);
    auto& login = *view->loginButton();
    place(login, centredX(login), box.frame().maxY() + spacing);
    auto& recovery = *view->passcodeRecoveryButton();
    place(recovery, centredX(recovery), login.frame().maxY() + spacing);
    auto& version = *view->versionLabel();
    // Measured from the bottom without the offset, so the keyboard doesn't lift it. With a height
    // of 568, a bottom inset of 17 and a label 14 high, it sits at 537, and a separator 1 high
    // goes to 519, one inset above it.
    place(version, centredX(version), size.height - insets.bottom - version.bounds().size.height);
    auto& separator = *view->versionSeparatorView();
    place(separator, centredX(separator), version.frame().minY() - insets.bottom - separator.bounds().size.height);
}

}  // namespace qrn
