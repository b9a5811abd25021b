/*
 * Builds the login form's subviews in layers and works out how far the form must rise for the
 * keyboard. Each make() first puts the new view in a shared_ptr and then calls initWithLayout,
 * which runs from the base class down, so a subclass can count on what its parent made. Frames are
 * left to the layout object, called from layoutSubviews; the keyboard methods store a height and
 * an offset and ask for a new layout pass.
 */
#include "Norvella/UI/Presentation/CredentialsLogin/QRNBaseCredentialsView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>

namespace qrn {

// Has to run before the text field getters and the version text are used, as the subviews are null
// until then. The layout's configureView gets the view while it has none of them yet.
void QRNBaseCredentialsView::initWithLayout(std::shared_ptr<QRNViewLayout> layout) {
    qrn_configureAccessibilityLabel(*this, std::string("Credentials Login View"));
    layout_ = std::move(layout);
    if (layout_) layout_->configureView(*this);
    auto theme = QRNThemeManager::currentTheme();
    if (theme) setBackgroundColor(theme->contentBackgroundColor());
    credentialsView_ = QRNLoginCredentialsView::make();
    if (theme) theme->themeCredentialsView(*credentialsView_);
    addSubview(credentialsView_);
    loginButton_ = QRNViewFactory::acceptButton();
    loginButton_->setTitle(QRNLocalizedString("Log in"), ui::ControlStateNormal);
    loginButton_->setAccessibilityLabel(QRNLocalizedString("Log in"));
    addSubview(loginButton_);
    versionLabel_ = std::make_shared<ui::Label>();
    versionLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    versionLabel_->setNumberOfLines(0);
    // Copies the view's own background, so this has to come after the theme colour is set above.
    versionLabel_->setBackgroundColor(backgroundColor());
    addSubview(versionLabel_);
}

std::optional<gfx::AttributedString> QRNBaseCredentialsView::appVersionText() const {
    return qrn_attributedText(*versionLabel_);
}

void QRNBaseCredentialsView::setAppVersionText(const std::optional<gfx::AttributedString>& text) {
    qrn_setAttributedText(*versionLabel_, text);
    versionLabel_->sizeToFit();
    setNeedsLayout();
}

void QRNBaseCredentialsView::makeSpaceForKeyboardWithHeight(double height) {
    double bottom = loginButton_->frame().maxY() + 10;
    keyboardHeight_ = height;
    // The offset is the part of the keyboard that the room below the button cannot take. With a
    // height of 568 and the button ending at 400, bottom is 410 and 158 points are free: a
    // keyboard of 216 gives 58, one of 100 gives 0.
    keyboardOffset_ = std::max(0.0, height - (bounds().size.height - bottom));
    setNeedsLayout();
}

void QRNBaseCredentialsView::updateSpaceForKeyboardWithHeight(double height) {
    keyboardOffset_ = 0;
    keyboardHeight_ = height;
    setNeedsLayout();
    // The layout pass has to run now, not later: makeSpaceForKeyboardWithHeight reads the button's
    // frame, which would otherwise still be the one from before the offset was cleared.
    layoutIfNeeded();
    makeSpaceForKeyboardWithHeight(height);
}

void QRNBaseCredentialsView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout_) layout_->layoutSubviews();
}

std::shared_ptr<QRNPasswordLoginView> QRNPasswordLoginView::make(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNPasswordLoginView>(Private{});
    view->initWithLayout(std::move(layout));
    return view;
}

void QRNPasswordLoginView::initWithLayout(std::shared_ptr<QRNViewLayout> layout) {
    QRNBaseCredentialsView::initWithLayout(std::move(layout));
    logoImageView_ = std::make_shared<ui::ImageView>(qrn_imageNamed("logoImage"));
    logoImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(logoImageView_);
    credentialsView()->sizeToFit();
}

std::shared_ptr<QRNPasswordAndAnonymusLoginView> QRNPasswordAndAnonymusLoginView::make(
    std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNPasswordAndAnonymusLoginView>(Private{});
    view->initWithLayout(std::move(layout));
    return view;
}

void QRNPasswordAndAnonymusLoginView::initWithLayout(std::shared_ptr<QRNViewLayout> layout) {
    // The parent goes first: it sets the background colour that the divider copies below.
    QRNPasswordLoginView::initWithLayout(std::move(layout));
    labelWithSeparators_ = QRNLabelWithSeparatorsView::make();
    labelWithSeparators_->setText(base::uppercase(QRNLocalizedString("Or")));
    labelWithSeparators_->setBackgroundColor(backgroundColor());
    labelWithSeparators_->sizeToFit();
    addSubview(labelWithSeparators_);
    anonymousLoginButton_ = QRNViewFactory::neutralButton();
    anonymousLoginButton_->setTitle(QRNLocalizedString("Anonymous login"), ui::ControlStateNormal);
    anonymousLoginButton_->setAccessibilityLabel(QRNLocalizedString("Anonymous login"));
    addSubview(anonymousLoginButton_);
}

}  // namespace qrn
