#pragma once
// The welcome page's web view policy: only the message's own page and blank pages load inside the
// view, and only when the view itself loads them; a link the tester taps to an http or https
// address goes to the system; everything else (redirects, frames, scripted loads, other schemes)
// is refused without a word. It reports the end of every load.

#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/WebView.h"

#include <functional>
#include <memory>
#include <string>

namespace qrn {

class QRNRichWelcomeMessageViewDelegate : public base::Object, public ui::WebViewDelegate {
public:
    static di::Requirements injectionRequires() {
        return {di::property("welcomeMessage", &QRNRichWelcomeMessageViewDelegate::welcomeMessage)};
    }

    bool shouldStartLoadWithRequest(ui::WebView& webView, const base::URLRequest& request,
                                    ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const base::ErrorPtr& error) override;

    void callbackWithError(const base::ErrorPtr& error);
    // The message's presentable address or "about:blank".
    bool shouldLoadRequestWithURL(const std::string& url) const;

    std::shared_ptr<QRNWelcomeMessage> welcomeMessage;
    std::function<void(const base::ErrorPtr& error)> loadFinishedWithError;
};

}  // namespace qrn
