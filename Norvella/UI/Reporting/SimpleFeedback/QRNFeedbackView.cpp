/*
 * Stacks a navigation bar, a text view and an error line, with the text taking whatever height the
 * other two leave. Layout reads the current frame heights of the bar and the error label and
 * writes them back unchanged, so the bar keeps its built height and the error line the one
 * showError gave it. That is why showError sizes the label before it forces layout.
 */
#include "Norvella/UI/Reporting/SimpleFeedback/QRNFeedbackView.h"

#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/UIKit/Application.h"

#include <algorithm>

namespace qrn {

QRNFeedbackView::QRNFeedbackView(Private, const gfx::Rect& frame)
    : ui::View(frame),
      navigationBar_(std::make_shared<ui::NavigationBar>(initialNavigationBarRect())),
      errorLabel_(std::make_shared<ui::Label>()),
      feedbackTextView_(QRNFeedbackPlaceHolderTextView::make()) {
    setAccessibilityLabel(std::string("Feedback View"));
    setBackgroundColor(gfx::Color::whiteColor());
    errorLabel_->setTextColor(gfx::Color::redColor());
    errorLabel_->setTextAlignment(gfx::TextAlignment::Center);
    feedbackTextView_->setFont(gfx::Font::systemFont(18));
    feedbackTextView_->setContentInset({10, 5, 10, 5});
    feedbackTextView_->setPlaceholderColor(gfx::Color::lightGrayColor());
}

std::shared_ptr<QRNFeedbackView> QRNFeedbackView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<QRNFeedbackView>(Private{}, frame);
    view->addSubview(view->navigationBar_);
    view->addSubview(view->errorLabel_);
    view->addSubview(view->feedbackTextView_);
    return view;
}

ui::NavigationItemPtr QRNFeedbackView::navigationItem() const {
    const auto& items = navigationBar_->items();
    return items.empty() ? nullptr : items.front();
}

gfx::Rect QRNFeedbackView::initialNavigationBarRect() {
    // The width stays 0 here; layoutSubviews stretches the bar to the view.
    return {0, 0, 0, QRNIsPortrait() || QRNDeviceIsIPad() ? 45.0 : 30.0};
}

void QRNFeedbackView::showError(const std::string& message) {
    errorLabel_->setText(message);
    errorLabel_->sizeToFit();
    setNeedsLayout();
    // Runs layout now, so the message is in place on return.
    layoutIfNeeded();
}

void QRNFeedbackView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    const double bar = navigationBar_->frame().size.height;
    const double error = errorLabel_->frame().size.height;
    navigationBar_->setFrame({0, 0, width, bar});
    // A message sits at the bottom, or just above an on-screen keyboard that covers the bottom.
    double bottom = height;
    const ui::Application& app = ui::Application::shared();
    if (error > 0 && app.isKeyboardVisible() && window()) {
        // Conversion from screen coordinates can turn the keyboard's rectangle over, so both
        // corners are converted and the smaller y is its top.
        const gfx::Point top = convertPointFromScreen(app.keyboardFrame().origin);
        const gfx::Point end = convertPointFromScreen({app.keyboardFrame().maxX(), app.keyboardFrame().maxY()});
        const double keyboardTop = std::min(top.y, end.y);
        // The error line does not rise over the bar. With height 480, bar 45, error 20 and
        // keyboard top 264, the error starts at 244 and the text gets 199; a keyboard top of 50
        // gives bottom 65 and no text height.
        if (keyboardTop < height) bottom = std::max(bar + error, keyboardTop);
    }
    errorLabel_->setFrame({0, bottom - error, width, error});
    feedbackTextView_->setFrame({0, bar, width, bottom - bar - error});
}

}  // namespace qrn
