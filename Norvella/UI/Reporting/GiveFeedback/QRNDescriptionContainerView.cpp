/*
 * Uses one text view both as the editor and as the bearer of its own input prompt: the prompt is
 * ordinary text in that view, and inputPromptVisible_ tells it from typed text. Loading a text and
 * starting or ending an edit both lead to setupInputPrompt or setupInput, which change colour and
 * flag together. Reads go through descriptionText, which keeps the prompt from callers.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNDescriptionContainerView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/UIKit/TextView.h"

#include <algorithm>

namespace qrn {

std::shared_ptr<QRNDescriptionContainerView> QRNDescriptionContainerView::make() {
    auto view = std::make_shared<QRNDescriptionContainerView>(Private{});
    view->descriptionTextView_ = std::make_shared<ui::TextView>();
    qrn_configureAccessibilityLabel(*view->descriptionTextView_, QRNLocalizedString("Problem Description"),
                                    QRNLocalizedString("You must write at least 10 characters"));
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeIssueDescriptionTextView(*view->descriptionTextView_);
    view->addSubview(view->descriptionTextView_);
    return view;
}

std::string QRNDescriptionContainerView::descriptionText() const {
    // Reading the text view directly would hand out the localized prompt as if the user had typed
    // it.
    return inputPromptVisible_ ? std::string() : descriptionTextView_->text();
}

void QRNDescriptionContainerView::setDescriptionText(const std::optional<std::string>& text) {
    if (text && !text->empty()) {
        descriptionTextView_->setText(*text);
        setupInput();
    } else {
        setupInputPrompt();
    }
}

void QRNDescriptionContainerView::setDescriptionActive(bool active) {
    if (active) {
        // A text that is already there must survive a new edit; just the prompt is cleared.
        if (!inputPromptVisible_) return;
        descriptionTextView_->setText(std::string());
        setupInput();
    } else if (descriptionText().empty()) {
        // descriptionText() is also empty while the prompt shows, so ending an edit twice just
        // sets the prompt again.
        setupInputPrompt();
    } else {
        setupInput();
    }
}

void QRNDescriptionContainerView::setupInputPrompt() {
    descriptionTextView_->setText(QRNLocalizedString("Enter feedback here"));
    descriptionTextView_->setTextColor(qrn_colorWithRgb(0xC9C9CA));
    inputPromptVisible_ = true;
}

// Leaves the text alone, so a caller that replaces the prompt sets the new text itself.
void QRNDescriptionContainerView::setupInput() {
    descriptionTextView_->setTextColor(gfx::Color::blackColor());
    inputPromptVisible_ = false;
}

void QRNDescriptionContainerView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto size = bounds().size;
    // A view smaller than its insets gets a zero size, not a negative one: width 10 with insets 6
    // and 6 gives -2, clamped to 0.
    descriptionTextView_->setFrame({edgeInsets_.left, edgeInsets_.top,
                                    std::max(0.0, size.width - edgeInsets_.left - edgeInsets_.right),
                                    std::max(0.0, size.height - edgeInsets_.top - edgeInsets_.bottom)});
}

}  // namespace qrn
