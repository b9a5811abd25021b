/*
 * Decides each load the welcome page's web view asks about and sends the end of a load to one
 * callback. The navigation type is looked at first and the address second. Both load endings meet
 * in callbackWithError, where a null error stands for success.
 */
#include "Norvella/UI/Reporting/WelcomeMessage/QRNRichWelcomeMessageViewDelegate.h"

#include "Platform/UIKit/Application.h"

namespace qrn {

namespace {
bool welcomeLinkLeavesForTheSystem(const std::string& url) {
    auto parts = base::URLComponents::fromString(url);
    return parts && (parts->scheme == "http" || parts->scheme == "https");
}
}  // namespace

bool QRNRichWelcomeMessageViewDelegate::shouldStartLoadWithRequest(ui::WebView&, const base::URLRequest& request,
                                                                   ui::WebViewNavigationType navigationType) {
    if (navigationType == ui::WebViewNavigationType::Other) return shouldLoadRequestWithURL(request.URL());
    // A tapped link is refused inside the view even when the system opens it, so the message's
    // page stays in place.
    if (navigationType == ui::WebViewNavigationType::LinkClicked && welcomeLinkLeavesForTheSystem(request.URL()))
        ui::Application::shared().openURL(request.URL());
    return false;
}

void QRNRichWelcomeMessageViewDelegate::webViewDidFinishLoad(ui::WebView&) { callbackWithError(nullptr); }

void QRNRichWelcomeMessageViewDelegate::didFailLoadWithError(ui::WebView&, const base::ErrorPtr& error) {
    callbackWithError(error);
}

void QRNRichWelcomeMessageViewDelegate::callbackWithError(const base::ErrorPtr& error) {
    if (loadFinishedWithError) loadFinishedWithError(error);
}

bool QRNRichWelcomeMessageViewDelegate::shouldLoadRequestWithURL(const std::string& url) const {
    if (url == "about:blank") return true;
    auto own = welcomeMessage ? welcomeMessage->presentableURL() : std::nullopt;
    // The whole string must match, so the same address with a fragment added is refused.
    return own && *own == url;
}

}  // namespace qrn
