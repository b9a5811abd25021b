/*
 * Runs the feedback form: it builds the view, fills its bar with Cancel and Send, and checks the
 * text's length before handing it on. The title lives in the navigation item made in viewDidLoad
 * and the placeholder in the text view, so the accessors go to the views and hold no copy. Send
 * either passes the text to the weakly held sender and dismisses the window, or keeps the form
 * open with a message. Cancel dismisses without sending.
 */
#include "Norvella/UI/Reporting/SimpleFeedback/QRNFeedbackViewController.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"

namespace qrn {

void QRNFeedbackViewController::loadView() { setView(QRNFeedbackView::make()); }

void QRNFeedbackViewController::viewDidLoad() {
    QRNBaseViewController::viewDidLoad();
    auto view = feedbackView();
    if (!view) return;
    std::weak_ptr<QRNFeedbackPlaceHolderTextView> textView = view->feedbackTextView();
    // Focus waits half a second; the block holds the text view weakly and does nothing if it has
    // gone.
    base::performAfterDelay(
        view->feedbackTextView(), "becomeFirstResponder",
        [textView] {
            if (auto shown = textView.lock()) shown->becomeFirstResponder();
        },
        0.5);
    // Until this runs the bar has no item, so setFeedbackTitle has no effect and feedbackTitle is
    // empty.
    view->navigationBar()->setItems({createNavigationItem()});
}

std::shared_ptr<QRNFeedbackView> QRNFeedbackViewController::feedbackView() {
    // Null when the view is of another type; the getters then return empty strings and the setters
    // do nothing.
    return std::dynamic_pointer_cast<QRNFeedbackView>(view());
}

std::string QRNFeedbackViewController::feedbackTitle() {
    auto view = feedbackView();
    auto item = view ? view->navigationItem() : nullptr;
    return item ? item->title() : std::string();
}

void QRNFeedbackViewController::setFeedbackTitle(std::optional<std::string> title) {
    auto view = feedbackView();
    if (auto item = view ? view->navigationItem() : nullptr) item->setTitle(std::move(title).value_or(""));
}

std::string QRNFeedbackViewController::feedbackPlaceholder() {
    auto view = feedbackView();
    return view ? view->feedbackTextView()->placeholder() : std::string();
}

void QRNFeedbackViewController::setFeedbackPlaceholder(std::optional<std::string> placeholder) {
    if (auto view = feedbackView()) view->feedbackTextView()->setPlaceholder(std::move(placeholder));
}

ui::NavigationItemPtr QRNFeedbackViewController::createNavigationItem() {
    auto self = sharedAs<QRNFeedbackViewController>();
    auto item = std::make_shared<ui::NavigationItem>(std::string());
    item->setLeftBarButtonItem(ui::BarButtonItem::makeWithSystemItem(
        ui::BarButtonSystemItem::Cancel, self,
        ui::BarButtonItem::method(self, &QRNFeedbackViewController::didTapCloseButton)));
    // "Send" is the same in every language the form is shown in.
    item->setRightBarButtonItem(ui::BarButtonItem::makeWithTitle(
        "Send", ui::BarButtonItemStyle::Done, self,
        ui::BarButtonItem::method(self, &QRNFeedbackViewController::didTapSendButton)));
    return item;
}

void QRNFeedbackViewController::didTapCloseButton(ui::BarButtonItem&) {
    if (windowManager) windowManager->dismissWindow();
}

void QRNFeedbackViewController::didTapSendButton(ui::BarButtonItem&) {
    auto view = feedbackView();
    if (!view) return;
    const std::string text = view->feedbackTextView()->text();
    // Counted in UTF-16 units, so an emoji outside the basic plane counts as 2. Both limits are
    // inclusive.
    const size_t length = base::utf16Length(text);
    if (length >= MinimumLength && length <= MaximumLength) {
        if (auto sender = feedbackSender.lock()) sender->sendFeedback(text);
        if (windowManager) windowManager->dismissWindow();
        return;
    }
    // Lengths within the limits have already returned, so one that is not too short is too long.
    const std::string message =
        QRNLocalizedString(length < MinimumLength ? "Your feedback is too short" : "Your feedback is too long");
    // A pad shows the message in the form's own error line; other devices get a toast.
    if (QRNDeviceIsIPad()) {
        view->showError(message);
        return;
    }
    auto bubble = QRNSimpleToastView::make(message);
    bubble->setAccessibilityLabel(QRNLocalizedString("Need Description Toast"));
    bubble->setAccessibilityHint(message);
    // At the top of the text, not over the bar's title and buttons.
    auto margins = bubble->toastMargins();
    // The bar's bottom edge is added to the toast's own margin: a bar 45 high at the top pushes it
    // 45 further down.
    margins.top += view->navigationBar()->frame().maxY();
    bubble->setToastMargins(margins);
    bubble->showInView(view);
}

}  // namespace qrn
