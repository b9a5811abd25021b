#pragma once
// A web view that shows documents as text: HTML (tags dropped, scripts and styles left out, block
// elements and line breaks as new lines, entities decoded), RTF (control words dropped) or plain
// text, in a scrolling label. It runs no scripts and has no network of its own: a request for a
// file URL reads the file, other URLs go through URL loading. Before every navigation (a load, a
// link followed) it asks its delegate, with the navigation type; then it reports the load's start
// and finish or failure.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class WebView;

enum class WebViewNavigationType : int {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(WebView& webView, const base::URLRequest& request,
                                            WebViewNavigationType navigationType) {
        (void)webView;
        (void)request;
        (void)navigationType;
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
    virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
    virtual void didFailLoadWithError(WebView& webView, const base::ErrorPtr& error) {
        (void)webView;
        (void)error;
    }
};

class WebView : public View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    struct Link {
        std::string text;
        std::string href;
    };

    explicit WebView(Private, const gfx::Rect& frame = {});
    static std::shared_ptr<WebView> make(const gfx::Rect& frame = {});

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The document's base URL (none: "about:blank") is what the delegate is asked about.
    void loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL);
    // By its extension (".html", ".htm", ".rtf", else plain text) or, from the network, its
    // content type.
    void loadRequest(const base::URLRequest& request);
    void stopLoading();
    void reload();

    bool isLoading() const { return loading_; }
    const std::optional<std::string>& currentURL() const { return url_; }
    // What is shown.
    const std::string& text() const { return text_; }
    // The document's links, in order.
    const std::vector<Link>& links() const { return links_; }
    // A tap on a link: the delegate is asked with LinkClicked; a link within the page ("#...")
    // goes nowhere else.
    void followLink(size_t index);

    const std::shared_ptr<ScrollView>& scrollView() const { return scroll_; }
    void layoutSubviews() override;

    // The text forms of the documents (exposed for their own checks).
    static std::string textFromHTML(const std::string& html, std::vector<Link>* links);
    static std::string textFromRTF(const std::string& rtf);

private:
    void build();
    bool ask(const base::URLRequest& request, WebViewNavigationType type);
    // Loads what the delegate has already agreed to.
    void load(const base::URLRequest& request);
    void show(const std::string& text);
    void finish(const base::ErrorPtr& error);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scroll_;
    std::shared_ptr<Label> label_;
    std::optional<std::string> url_;
    std::string text_;
    std::vector<Link> links_;
    bool loading_ = false;
    // Counts loads so that the answer of one cut off by another is dropped.
    unsigned long generation_ = 0;
    std::shared_ptr<base::URLRequest> lastRequest_;
};

}  // namespace ui
