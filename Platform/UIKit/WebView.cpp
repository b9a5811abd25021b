/*
 * Turns HTML, RTF and plain text into tidy plain text and shows it in one label inside a scroll
 * view. A navigation asks the delegate first, then takes a new generation number, reports the
 * start, converts and shows the text, and reports the end. HTML strings and file URLs run this
 * path within the call; other URLs end it in a callback on the main queue, which drops its answer
 * when the generation has moved on. The HTML conversion also collects the links that followLink
 * later resolves against the current URL.
 */
#include "Platform/UIKit/WebView.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/URLResponse.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

namespace ui {

namespace {

constexpr double Margin = 8;

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One pass from left to right; what an entity yields is not scanned again, so "&amp;lt;" gives
// "&lt;" and not "<". Unknown names and lone ampersands stay in the text as they are.
std::string decodeEntities(const std::string& s) {
    static const std::map<std::string, std::string> named = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00a0"}, {"copy", "\u00a9"}};
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An entity is short: the ';' is looked for only within its reach, not through the rest of the text.
        size_t semicolon = s[i] == '&' ? std::string_view(s).substr(i, 11).find(';') : std::string_view::npos;
        if (semicolon == std::string_view::npos) {
            out += s[i];
            continue;
        }
        // The offset counts from the '&': for "&amp;" it is 4, and the name is the three
        // characters between. The search covers 11 characters, so a name can have at most nine.
        size_t end = i + semicolon;
        std::string name = s.substr(i + 1, end - i - 1);
        if (auto it = named.find(name); it != named.end()) {
            out += it->second;
        } else if (name.size() > 1 && name[0] == '#') {
            unsigned long code = name[1] == 'x' || name[1] == 'X' ? std::strtoul(name.c_str() + 2, nullptr, 16)
                                                                  : std::strtoul(name.c_str() + 1, nullptr, 10);
            if (code == 0 || code > 0x10FFFF) {
                out += s.substr(i, end - i + 1);
                i = end;
                continue;
            }
            // UTF-8 of the code point.
            if (code < 0x80)
                out += static_cast<char>(code);
            else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                // For example "&#x2022;" becomes E2 80 A2: 0x2022 >> 12 is 2, the middle six bits
                // are 0 and the last six are 0x22.
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (code >> 18));
                out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
        } else {
            out += s.substr(i, end - i + 1);
        }
        i = end;
    }
    return out;
}

// Runs of blanks become one space; no line starts or ends with one; at most one empty line.
std::string tidy(const std::string& s) {
    std::string out;
    bool space = false;
    // Line breaks since the last visible character; only the first two are written, so "a \n\n\n
    // b" gives "a\n\nb".
    int newlines = 0;
    for (char c : s) {
        if (c == '\n') {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            if (newlines < 2 && !out.empty()) out += '\n';
            ++newlines;
            space = false;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            space = true;
        } else {
            if (space && !out.empty() && out.back() != '\n') out += ' ';
            space = false;
            newlines = 0;
            out += c;
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// The name, given in lower case, is looked for in a lower-cased copy, but the value is cut from
// the tag itself so that its case survives. An absent attribute gives an empty string, and a quote
// that never closes lets the value run to the end of the tag.
std::string attribute(const std::string& tag, const std::string& name) {
    std::string low = base::asciiLowercase(tag);
    size_t at = low.find(name + "=");
    if (at == std::string::npos) return {};
    at += name.size() + 1;
    if (at >= tag.size()) return {};
    char quote = tag[at];
    if (quote == '"' || quote == '\'') {
        size_t end = tag.find(quote, at + 1);
        return decodeEntities(tag.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
    }
    size_t end = tag.find_first_of(" \t\n>", at);
    return decodeEntities(tag.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

// Where the text goes on after the content of a hidden element that starts at `from`: past its end
// tag, found in the lower-cased text; the end of the text when the element or its end tag never closes.
size_t afterEndTag(const std::string& low, const std::string& name, size_t from) {
    const std::string endTag = "</" + name;
    for (size_t at = low.find(endTag, from); at != std::string::npos; at = low.find(endTag, at + 1)) {
        size_t after = at + endTag.size();
        // "</scripts" does not end a script.
        if (after < low.size() && std::string_view(" \t\n\r\f/>").find(low[after]) == std::string_view::npos) continue;
        size_t close = low.find('>', after);
        return close == std::string::npos ? low.size() : close + 1;
    }
    return low.size();
}

}  // namespace

WebView::WebView(Private, const gfx::Rect& frame) : View(frame) { setBackgroundColor(gfx::Color::whiteColor()); }

std::shared_ptr<WebView> WebView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<WebView>(Private{}, frame);
    view->build();
    return view;
}

void WebView::build() {
    scroll_ = ScrollView::make(bounds());
    scroll_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    addSubview(scroll_);
    label_ = std::make_shared<Label>();
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label_->setFont(gfx::Font::systemFont(14));
    label_->setBackgroundColor(std::nullopt);
    scroll_->addSubview(label_);
}

// Walks the document once: text between tags is decoded and copied, tags become line breaks,
// bullets or blanks, and tidy() settles the spacing at the end. A null `links` means only the text
// is wanted.
std::string WebView::textFromHTML(const std::string& html, std::vector<Link>* links) {
    // The tag name is cut at the first blank only, so a break written with a slash and no blank
    // arrives as "br/" and needs its own entry.
    static const std::vector<std::string> blocks = {"p",   "/p",  "br",  "br/", "div", "/div", "li",
                                                    "/li", "h1",  "/h1", "h2",  "/h2", "h3",   "/h3",
                                                    "tr",  "/tr", "ul",  "/ul", "pre", "/pre"};
    std::string out;
    std::optional<Link> open;
    // Lower-cased once for the end tags' searches, each of which starts where the last one ended.
    const std::string low = base::asciiLowercase(html);
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            size_t next = html.find('<', i);
            std::string run = decodeEntities(html.substr(i, next == std::string::npos ? std::string::npos : next - i));
            for (char& c : run) {
                if (c == '\n') c = ' ';
            }
            out += run;
            if (open) open->text += run;
            i = next == std::string::npos ? html.size() : next;
            continue;
        }
        // Comments are tested before tags because they may hold a '>' of their own; an unclosed
        // one hides the rest of the document.
        if (html.compare(i, 4, "<!--") == 0) {
            size_t end = html.find("-->", i);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        size_t end = html.find('>', i);
        // A tag that never closes ends the walk, and the text gathered so far is kept.
        if (end == std::string::npos) break;
        std::string tag = html.substr(i + 1, end - i - 1);
        std::string name = base::asciiLowercase(tag.substr(0, tag.find_first_of(" \t\n")));
        i = end + 1;
        if (name == "script" || name == "style" || name == "head" || name == "title") {
            // Their content is never shown.
            i = afterEndTag(low, name, i);
            continue;
        }
        if (name == "a") {
            // A second opening before "/a" replaces the first, which is then not recorded; nor is
            // a link left open at the end.
            open = Link{"", attribute(tag, "href")};
        } else if (name == "/a" && open) {
            open->text = tidy(open->text);
            if (links) links->push_back(*open);
            open.reset();
        } else if (name == "li") {
            out += "\n\u2022 ";
        } else if (std::find(blocks.begin(), blocks.end(), name) != blocks.end()) {
            out += '\n';
        } else if (name == "td" || name == "th") {
            out += ' ';
        }
    }
    return tidy(out);
}

// `skip` is a stack with one entry per open group, telling whether its text is hidden. The bottom
// entry stands for the text outside all groups and is never popped, so a stray '}' cannot empty
// the stack.
std::string WebView::textFromRTF(const std::string& rtf) {
    std::string out;
    std::vector<bool> skip{false};
    for (size_t i = 0; i < rtf.size(); ++i) {
        char c = rtf[i];
        if (c == '{') {
            bool hidden = skip.back() || rtf.compare(i + 1, 2, "\\*") == 0;
            for (const char* destination : {"\\fonttbl", "\\colortbl", "\\stylesheet", "\\info", "\\pict"}) {
                if (rtf.compare(i + 1, std::char_traits<char>::length(destination), destination) == 0) hidden = true;
            }
            skip.push_back(hidden);
        } else if (c == '}') {
            if (skip.size() > 1) skip.pop_back();
        } else if (c == '\\') {
            if (i + 1 < rtf.size() && (rtf[i + 1] == '\\' || rtf[i + 1] == '{' || rtf[i + 1] == '}')) {
                if (!skip.back()) out += rtf[i + 1];
                ++i;
                continue;
            }
            if (i + 1 < rtf.size() && rtf[i + 1] == '\'') {
                // A byte in the document's code page; Latin-1 covers the texts we carry.
                unsigned code = static_cast<unsigned>(std::strtoul(rtf.substr(i + 2, 2).c_str(), nullptr, 16));
                if (!skip.back()) {
                    if (code < 0x80)
                        out += static_cast<char>(code);
                    else {
                        // For example \'e9 gives C3 A9: 0xE9 >> 6 is 3 and the low six bits are
                        // 0x29.
                        out += static_cast<char>(0xC0 | (code >> 6));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                }
                i += 3;
                continue;
            }
            // A control word is its letters, then an optional number, then one blank that belongs
            // to it: in "\fs24 Hi" everything before "Hi" is dropped.
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            std::string word = rtf.substr(i + 1, j - i - 1);
            while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-')) ++j;
            if (j < rtf.size() && rtf[j] == ' ') ++j;
            if (!skip.back() && (word == "par" || word == "line")) out += '\n';
            if (!skip.back() && word == "tab") out += ' ';
            i = j - 1;
        } else if (c != '\n' && c != '\r' && !skip.back()) {
            out += c;
        }
    }
    return tidy(out);
}

bool WebView::ask(const base::URLRequest& request, WebViewNavigationType type) {
    auto d = delegate();
    return !d || d->shouldStartLoadWithRequest(*this, request, type);
}

// The whole load happens inside this call, so the delegate hears of the start and the finish
// before it returns. A refusal leaves the page, and a load under way, untouched.
void WebView::loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL) {
    base::URLRequest request(baseURL.value_or("about:blank"));
    if (!ask(request, WebViewNavigationType::Other)) return;
    // Makes the callback of a network load still under way drop its answer. With the last request
    // cleared below, reload() does nothing for a page given as a string.
    ++generation_;
    lastRequest_.reset();
    url_ = request.URL();
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    links_.clear();
    show(textFromHTML(html, &links_));
    finish(nullptr);
}

void WebView::loadRequest(const base::URLRequest& request) {
    if (!ask(request, WebViewNavigationType::Other)) return;
    load(request);
}

void WebView::load(const base::URLRequest& request) {
    // The callback below compares this with generation_ to learn whether another load or
    // stopLoading() came in between.
    unsigned long generation = ++generation_;
    lastRequest_ = request.copy();
    url_ = request.URL();
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    const std::string& url = request.URL();
    // Holds a bare `this`: the callback runs it only after locking its weak pointer, which keeps
    // the view alive meanwhile.
    auto present = [this](const std::string& body, const std::string& kind) {
        links_.clear();
        if (kind == "html")
            show(textFromHTML(body, &links_));
        else if (kind == "rtf")
            show(textFromRTF(body));
        else
            show(body);
    };
    // The ending and the content type count alike, and HTML is tested first: "notes.RTF" sent as
    // "text/plain" is read as RTF, but sent as "text/html" it is read as HTML.
    auto kindOf = [](const std::string& path, const std::string& type) {
        std::string p = base::asciiLowercase(path);
        std::string t = base::asciiLowercase(type);
        if (endsWith(p, ".html") || endsWith(p, ".htm") || t.find("html") != std::string::npos)
            return std::string("html");
        if (endsWith(p, ".rtf") || t.find("rtf") != std::string::npos) return std::string("rtf");
        return std::string("text");
    };
    if (url.rfind("file://", 0) == 0) {
        std::string path = url.substr(7);
        base::ErrorPtr error;
        auto body = base::FileManager::defaultManager()->contentsAtPath(path, &error);
        if (!body) {
            // finish() takes a null error for success, so a failed read that brought no error
            // needs one made here.
            finish(error ? error : std::make_shared<base::Error>("NSURLErrorDomain", -1100));
            return;
        }
        present(*body, kindOf(path, ""));
        finish(nullptr);
        return;
    }
    auto weak = weakAs<WebView>();
    base::URLConnection::sendAsynchronousRequest(
        request, base::OperationQueue::mainQueue(),
        [weak, generation, present, kindOf, url](const base::HTTPURLResponsePtr& response,
                                                 const std::optional<std::string>& data, const base::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation || !self->loading_) return;
            if (error || !data) {
                self->finish(error ? error : std::make_shared<base::Error>("NSURLErrorDomain", -1));
                return;
            }
            // Without a response or this header the type is empty, and the ending of the URL alone
            // decides.
            std::string type = response ? response->valueForHTTPHeaderField("Content-Type").value_or("") : "";
            present(*data, kindOf(url, type));
            self->finish(nullptr);
        });
}

// The delegate is not told, and what is shown stays. The new generation makes a late answer fail
// the callback's test.
void WebView::stopLoading() {
    if (!loading_) return;
    ++generation_;
    loading_ = false;
}

void WebView::reload() {
    if (!lastRequest_) return;
    // load() replaces lastRequest_ while still reading the request passed by reference, so this
    // second pointer keeps the old one alive.
    auto request = lastRequest_;
    if (!ask(*request, WebViewNavigationType::Reload)) return;
    load(*request);
}

void WebView::followLink(size_t index) {
    if (index >= links_.size()) return;
    const std::string& href = links_[index].href;
    std::string target = href;
    // With the page at docs/a.html#top, "#s2" gives docs/a.html#s2 and "b.html" gives docs/b.html.
    // For a page without a slash, such as about:blank, rfind gives npos, npos + 1 is 0, and the
    // target is the href alone.
    if (href.rfind("#", 0) == 0 || href.find("://") == std::string::npos) {
        // Within the page, or relative to it.
        std::string base = url_.value_or("about:blank");
        if (href.rfind("#", 0) == 0)
            target = base.substr(0, base.find('#')) + href;
        else
            target = base.substr(0, base.rfind('/') + 1) + href;
    }
    base::URLRequest request(target);
    if (!ask(request, WebViewNavigationType::LinkClicked)) return;
    if (href.rfind("#", 0) == 0) return;
    load(request);
}

// Lays out at once, so the label and the scrolling size are up to date when finish() calls the
// delegate.
void WebView::show(const std::string& text) {
    text_ = text;
    label_->setText(text_);
    setNeedsLayout();
    layoutIfNeeded();
}

// Clears loading_ before calling the delegate, so a load started from inside that call keeps its
// own flag. `keep` holds the view in case the delegate lets go of the last pointer to it.
void WebView::finish(const base::ErrorPtr& error) {
    loading_ = false;
    auto keep = shared_from_this();
    if (auto d = delegate()) {
        if (error)
            d->didFailLoadWithError(*this, error);
        else
            d->webViewDidFinishLoad(*this);
    }
}

// In a view 320 wide the text gets 304, and text 500 high gives a scrolling area of 320 by 516.
// The huge height leaves the label free to grow, and the width stops at 0 in a view narrower than
// both margins.
void WebView::layoutSubviews() {
    gfx::Rect b = bounds();
    scroll_->setFrame(b);
    double width = std::max(0.0, b.size.width - 2 * Margin);
    gfx::Size size = label_->sizeThatFits({width, 1e7});
    label_->setFrame(gfx::Rect(Margin, Margin, width, size.height));
    scroll_->setContentSize({b.size.width, size.height + 2 * Margin});
}

}  // namespace ui
