// The web view's text forms of a page: any bytes as HTML (the welcome page comes from the QA
// service) give tidy text and links whose text is tidy, and show in the view's label; the same
// bytes as RTF give tidy text.
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/WebView.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

// What the web view's text promises: no blank at either end, no run of blanks, no blank beside a
// line break, at most one empty line in a row.
bool isTidy(const std::string& text) {
    if (text.empty()) return true;
    if (text.front() == ' ' || text.front() == '\n' || text.back() == ' ' || text.back() == '\n') return false;
    for (const char* wrong : {"  ", " \n", "\n ", "\n\n\n", "\t", "\r"}) {
        if (text.find(wrong) != std::string::npos) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static host::HeadlessHost host;
    static auto web = ui::WebView::make({0, 0, 320, 480});
    std::string page(fuzzing::text(data, size));
    std::vector<ui::WebView::Link> links;
    std::string text = ui::WebView::textFromHTML(page, &links);
    if (!isTidy(text)) std::abort();
    for (const auto& link : links) {
        if (!isTidy(link.text)) std::abort();
    }
    web->loadHTMLString(page, std::nullopt);
    if (web->text() != text || web->links().size() != links.size() || web->isLoading()) std::abort();
    if (!isTidy(ui::WebView::textFromRTF(page))) std::abort();
    return 0;
}
