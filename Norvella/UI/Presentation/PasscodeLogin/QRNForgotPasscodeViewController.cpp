/*
 * Builds the forgot-passcode screen, keeps its controls above the keyboard and passes the typed
 * address to the delegate. The controller creates the view with its layout, connects the two
 * buttons and runs the keyboard manager while the screen is visible. A reported keyboard height is
 * stored in the view and takes effect in the next layout pass, where the layout object sizes the
 * controls first and then stacks them. The request itself leaves through the delegate, and closing
 * the screen is a separate step.
 */
#include "Norvella/UI/Presentation/PasscodeLogin/QRNForgotPasscodeViewController.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/ErrorPopup/QRNErrorPopupView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"

#include <cmath>

namespace qrn {

// The controls are built before the layout is stored and configured, so a layout finds them in
// place from its first use. With a null layout the view keeps its controls but nothing positions
// them.
std::shared_ptr<QRNForgotPasscodeView> QRNForgotPasscodeView::make(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNForgotPasscodeView>(Private{});
    view->build();
    view->layout_ = std::move(layout);
    if (view->layout_) view->layout_->configureView(*view);
    return view;
}

// The background colour is set first because the info label copies it further down. Without a
// theme, the fonts and themed colours are left at their defaults.
void QRNForgotPasscodeView::build() {
    auto theme = QRNThemeManager::currentTheme();
    if (theme) setBackgroundColor(theme->contentBackgroundColor());
    closeButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    closeButton_->setTitle(QRNLocalizedString("Cancel - BETA"), ui::ControlStateNormal);
    closeButton_->setAccessibilityLabel(QRNLocalizedString("Cancel - BETA"));
    if (theme) closeButton_->titleLabel()->setFont(theme->boldFontWithSize(14));
    closeButton_->setTitleColor(norvella_darkGrey(), ui::ControlStateNormal);
    addSubview(closeButton_);
    separatorView_ = QRNViewFactory::horizontalSeparator();
    addSubview(separatorView_);
    infoText_ = std::make_shared<ui::Label>();
    infoText_->setBackgroundColor(backgroundColor());
    if (theme) infoText_->setFont(theme->hintRegularFontWithSize(14));
    infoText_->setTextColor(norvella_darkGrey());
    infoText_->setNumberOfLines(0);
    infoText_->setText(QRNLocalizedString("Please provide your email address to receive a new passcode"));
    addSubview(infoText_);
    emailTextField_ = QRNLoginCredentialsRowView::credentialsRowViewWithType(QRNLoginCredentialsRowEmail);
    emailTextField_->setBackgroundColor(norvella_white());
    if (theme) emailTextField_->layer()->setBorderColor(theme->separatorColor());
    // Half a point is one pixel on a 2x screen, which gives the thinnest crisp border there.
    emailTextField_->layer()->setBorderWidth(QRNIsRetina() ? 0.5 : 1);
    emailTextField_->layer()->setCornerRadius(2);
    emailTextField_->setClipsToBounds(true);
    addSubview(emailTextField_);
    requestPasscodeButton_ = QRNViewFactory::acceptButton();
    requestPasscodeButton_->setTitle(QRNLocalizedString("Get Passcode - BETA"), ui::ControlStateNormal);
    addSubview(requestPasscodeButton_);
}

// Nothing moves here: the height is kept for layoutInputControlsWithSpacing, which reads it when
// the requested layout pass runs. A height of 0 gives the space back.
void QRNForgotPasscodeView::makeSpaceForKeyboardWithHeight(double height) {
    keyboardHeight_ = height;
    setNeedsLayout();
}

void QRNForgotPasscodeView::updateSpaceForKeyboardWithHeight(double height) { makeSpaceForKeyboardWithHeight(height); }

void QRNForgotPasscodeView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout_) layout_->layoutSubviews();
}

void QRNForgotPasscodeView::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    ui::View::touchesBegan(touches, event);
    emailTextField_->textField()->resignFirstResponder();
}

std::shared_ptr<QRNForgotPasscodeView> QRNForgotPasscodeViewLayout::forgotPasscodeView() const {
    return std::dynamic_pointer_cast<QRNForgotPasscodeView>(view());
}

// The offset is the height of the header band above the separator, and the close button is centred
// in it: with an offset of 44, a button 30 high lands at y = 7.
void QRNForgotPasscodeViewLayout::layoutWithSeparatorOffset(double offset, double spacing) {
    auto view = forgotPasscodeView();
    if (!view) return;
    auto size = view->bounds().size;
    auto& close = *view->closeButton();
    close.sizeToFit();
    auto closeSize = close.bounds().size;
    close.setFrame({spacing, std::round((offset - closeSize.height) / 2), closeSize.width, closeSize.height});
    auto& separator = *view->separatorView();
    separator.setFrame({0, offset, size.width, separator.bounds().size.height});
    // The controls take 90% of the width, up to 350 points: a width of 320 gives 288, while 414
    // gives 373 and is cut to 350.
    double scaled = std::round(static_cast<double>(0.9f * static_cast<float>(size.width)));
    gfx::Size control{scaled < 350 ? scaled : 350, 45};
    auto& button = *view->requestPasscodeButton();
    // Read before the loop changes the button's frame, so the text's height limit below comes from
    // where the button stood before this pass.
    double buttonBottomBefore = button.frame().maxY();
    for (ui::View* subview : {static_cast<ui::View*>(view->emailTextField().get()), static_cast<ui::View*>(&button)}) {
        // Only x and the size are settled here; y is carried over until the column is stacked.
        subview->setFrame(
            {std::round((size.width - control.width) / 2), subview->frame().minY(), control.width, control.height});
    }
    auto& info = *view->infoText();
    auto text = qrn_SizeWithFont(info.text().value_or(""), info.font(),
                                 {control.width, size.height - buttonBottomBefore}, info.lineBreakMode());
    // The label needs its new height before the stacking, which places the email field below it.
    // Its x is corrected afterwards to line up with the button's left edge.
    info.setFrame({info.frame().minX(), info.frame().minY(), text.width, text.height});
    layoutInputControlsWithSpacing(*view, spacing);
    info.setFrame({button.frame().minX(), info.frame().minY(), text.width, text.height});
}

// Stacks the text, the field and the button from one sixth of the way down the space under the
// separator. Sizes must already be set, as each y follows from the height of the control before
// it.
void QRNForgotPasscodeViewLayout::layoutInputControlsWithSpacing(QRNForgotPasscodeView& view, double spacing) {
    double height = view.bounds().size.height;
    double start = std::round(
        static_cast<double>(static_cast<float>(height - view.separatorView()->frame().maxY()) * (1.0f / 6.0f)));
    std::vector<ui::View*> column{view.infoText().get(), view.emailTextField().get(),
                                  view.requestPasscodeButton().get()};
    auto stack = [&](double y) {
        for (auto* subview : column) {
            auto frame = subview->frame();
            subview->setFrame({frame.minX(), y, frame.size.width, frame.size.height});
            y += frame.size.height + spacing;
        }
    };
    stack(start);
    // Negative room is the distance by which the button, plus one spacing, would reach under the
    // keyboard. Take a height of 320, a keyboard of 162, a spacing of 8 and a button ending at
    // 171: room is -21, so the column moves up 21 and the button ends at 150, 8 points above the
    // keyboard.
    double room = height - view.keyboardHeight() - view.requestPasscodeButton()->frame().maxY() - spacing;
    if (room < 0) {
        stack(start + room);
        // The raised column can push the text into the header band, so it is made transparent. It
        // keeps its slot in the column, and the other branch shows it again once there is room.
        view.infoText()->setAlpha(0);
    } else {
        view.infoText()->setAlpha(1);
    }
}

di::Requirements QRNForgotPasscodeViewController::injectionRequires() {
    return di::Requirements::inherit<QRNBaseViewController>({});
}

std::shared_ptr<QRNForgotPasscodeView> QRNForgotPasscodeViewController::forgotPasscodeView() {
    return std::dynamic_pointer_cast<QRNForgotPasscodeView>(view());
}

void QRNForgotPasscodeViewController::loadView() {
    setView(QRNForgotPasscodeView::make(std::make_shared<QRNForgotPasscodeViewLayout>()));
    // The view must be set first, because the actions are attached to the buttons it owns.
    registerButtonActions();
}

void QRNForgotPasscodeViewController::registerButtonActions() {
    auto view = forgotPasscodeView();
    // The controller owns the view, and the view's buttons keep these closures; a strong capture
    // would form a cycle and keep both alive.
    auto weak = weakAs<QRNForgotPasscodeViewController>();
    view->closeButton()->addTarget(
        shared_from_this(),
        [weak](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->cancelButtonPressed();
        },
        ui::ControlEventTouchUpInside);
    view->requestPasscodeButton()->addTarget(
        shared_from_this(),
        [weak](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->requestPasscodeButtonPressed();
        },
        ui::ControlEventTouchUpInside);
}

void QRNForgotPasscodeViewController::viewWillAppear(bool animated) {
    QRNBaseViewController::viewWillAppear(animated);
    // The manager is a public, replaceable member and may be null; the screen then works without
    // making room for the keyboard.
    if (keyboardManager) keyboardManager->enableOnView(forgotPasscodeView());
}

void QRNForgotPasscodeViewController::viewWillDisappear(bool animated) {
    QRNBaseViewController::viewWillDisappear(animated);
    if (keyboardManager) keyboardManager->disable();
}

void QRNForgotPasscodeViewController::requestPasscodeButtonPressed() {
    auto field = forgotPasscodeView()->emailTextField()->textField();
    // The keyboard is put away before the check, so it is down in both outcomes. An empty address
    // leads to the popup and the delegate isn't called; otherwise the delegate gets the text as
    // typed, and this screen stays open.
    field->resignFirstResponder();
    auto email = field->text();
    if (!validateEmailAddress(email)) {
        presentInvalidEmailPopUp();
        return;
    }
    if (auto target = delegate.lock()) target->requestToResetPasscodeForEmail(*this, email);
}

bool QRNForgotPasscodeViewController::validateEmailAddress(const std::string& text) { return !text.empty(); }

void QRNForgotPasscodeViewController::presentInvalidEmailPopUp() {
    QRNErrorPopupView::showInView(view(), QRNLocalizedString("Invalid email address"),
                                  QRNLocalizedString("Please provide a valid email address"), 1.0);
}

// Leaves without telling the delegate; no request is made.
void QRNForgotPasscodeViewController::cancelButtonPressed() { dismissViewControllerAnimated(true, nullptr); }

}  // namespace qrn
