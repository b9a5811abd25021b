/*
 * Covers a view with a translucent layer that carries a spinner and a line of text. make() builds
 * both subviews before it hands the overlay out, and the other methods use them without a null
 * check. showInView() sets the text, joins the view tree, starts the spinner and ends in show(),
 * which fades the overlay in; hideWithCallback() takes it away without animation, and the same
 * overlay can then be shown again.
 */
#include "Norvella/UI/Presentation/QRNActivityIndicatorView.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"

#include <cmath>
#include <utility>

namespace qrn {

std::shared_ptr<QRNActivityIndicatorView> QRNActivityIndicatorView::make(const gfx::Rect& frame) {
    auto overlay = std::make_shared<QRNActivityIndicatorView>(Private{}, frame);
    auto theme = QRNThemeManager::currentTheme();
    if (theme) overlay->setBackgroundColor(theme->mainTransparentColor());
    overlay->spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    overlay->addSubview(overlay->spinner_);
    auto label = std::make_shared<ui::Label>();
    if (auto font = theme ? theme->regularFontWithSize(16) : nullptr) label->setFont(font);
    label->setBackgroundColor(norvella_transparent());
    label->setTextColor(norvella_white());
    overlay->loadingLabel_ = label;
    overlay->addSubview(label);
    return overlay;
}

std::optional<std::string> QRNActivityIndicatorView::loadingText() const { return loadingLabel_->text(); }

void QRNActivityIndicatorView::setLoadingText(std::optional<std::string> text) {
    loadingLabel_->setText(std::move(text));
    // The layout centres the label by its frame size, so the size has to be fitted before a new
    // layout is asked for.
    loadingLabel_->sizeToFit();
    setNeedsLayout();
}

void QRNActivityIndicatorView::layoutSubviews() {
    auto size = bounds().size;
    auto spinnerSize = spinner_->frame().size;
    // Truncation keeps the origin on whole points: a spinner 37 wide in an overlay 320 wide gives
    // 141.5, which becomes 141.
    spinner_->setFrame(gfx::Rect(std::trunc((size.width - spinnerSize.width) / 2),
                                 std::trunc((size.height - spinnerSize.height) / 2), spinnerSize.width,
                                 spinnerSize.height));
    auto labelSize = loadingLabel_->frame().size;
    auto spinnerFrame = spinner_->frame();
    // Placed after the spinner because it hangs 15 points below it: a spinner at y 200 and 37 high
    // puts the label at y 252.
    loadingLabel_->setFrame(gfx::Rect(std::trunc((size.width - labelSize.width) / 2),
                                      spinnerFrame.origin.y + spinnerFrame.size.height + 15, labelSize.width,
                                      labelSize.height));
}

void QRNActivityIndicatorView::showInView(const ui::ViewPtr& view) { showInView(view, std::nullopt); }

void QRNActivityIndicatorView::showInView(const ui::ViewPtr& view, std::optional<std::string> text) {
    setLoadingText(std::move(text));
    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    if (view) view->addSubview(sharedAs<ui::View>());
    spinner_->startAnimating();
    show();
}

void QRNActivityIndicatorView::show() {
    // Needs the overlay to be in the view tree already; without a superview the frame stays as it
    // was.
    if (auto parent = superview()) setFrame(parent->bounds());
    setAlpha(0);
    auto theme = QRNThemeManager::currentTheme();
    auto self = sharedAs<ui::View>();
    ui::View::animateWithDuration(theme ? theme->overlayVisibilityAnimationDuration() : 0,
                                  [self] { self->setAlpha(1); });
}

void QRNActivityIndicatorView::hide() { hideWithCallback(nullptr); }

void QRNActivityIndicatorView::hideWithCallback(const std::function<void()>& callback) {
    auto keep = sharedAs<ui::View>();  // the superview may have been its last owner
    setAlpha(0);
    spinner_->stopAnimating();
    removeFromSuperview();
    // Runs last, when the overlay has already left its superview; hide() comes here with an empty
    // function, which is skipped.
    if (callback) callback();
}

}  // namespace qrn
