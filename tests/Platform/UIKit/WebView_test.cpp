/*
 * Checks a web view that shows pages as plain text with a list of links. A load first asks the
 * delegate, then reports its start and finally its finish or failure; Navigator logs these calls
 * and refuses clicked links, so tests can compare whole sequences. Loads are complete when the
 * call returns, so no test here moves the clock. The rules for entities, hidden elements and
 * broken markup are tested through the static textFromHTML(), which needs no view.
 */
#include "Platform/UIKit/WebView.h"

#include "Platform/Foundation/FileManager.h"
#include "tests/Platform/UIKit/UIKitTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using uikit_testing::UIKitTest;
using Log = std::vector<std::string>;

class Navigator : public ui::WebViewDelegate {
public:
    // Logs before it answers, so a refused request leaves its "ask" entry too. The number is the
    // navigation type: 5 for loads the program starts, 0 for a followed link.
    bool shouldStartLoadWithRequest(ui::WebView&, const base::URLRequest& request,
                                    ui::WebViewNavigationType type) override {
        log.push_back("ask " + request.URL() + " " + std::to_string(static_cast<int>(type)));
        // Links leave for the outside world, never inside the view.
        return type != ui::WebViewNavigationType::LinkClicked;
    }
    void webViewDidStartLoad(ui::WebView&) override { log.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { log.push_back("finish"); }
    void didFailLoadWithError(ui::WebView&, const base::ErrorPtr&) override { log.push_back("fail"); }
    Log log;
};

class UIWebView : public UIKitTest {
protected:
    std::shared_ptr<ui::WebView> web = ui::WebView::make({0, 0, 320, 480});
    std::shared_ptr<Navigator> navigator = std::make_shared<Navigator>();
    testsupport::TempHome home;
};

TEST_F(UIWebView, HTMLShowsAsTextWithoutScriptsAndTheDelegateRefusesALink) {
    web->setDelegate(navigator);
    web->loadHTMLString(
        "<html><head><title>T</title><style>p{}</style></head><body><h1>Welcome</h1>"
        "<script>alert('x')</script><p>Tap &amp; hold, then <a href=\"http://127.0.0.1/more\">read more</a>.</p>"
        "<ul><li>one</li><li>two</li></ul></body></html>",
        std::nullopt);
    // Title, style and script leave no text. Blocks are set apart by an empty line, list items get
    // a bullet, &amp; is decoded, and the link's words stay in the sentence.
    EXPECT_EQ(web->text(), "Welcome\n\nTap & hold, then read more.\n\n\u2022 one\n\n\u2022 two");
    EXPECT_EQ(navigator->log, Log({"ask about:blank 5", "start", "finish"}));
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(web->links().size(), 1u);
    EXPECT_EQ(web->links()[0].text, "read more");

    navigator->log.clear();
    web->followLink(0);
    EXPECT_EQ(navigator->log, Log({"ask http://127.0.0.1/more 0"})) << "refused: nothing loads";
    // A refused link must leave the page that is already shown in place.
    EXPECT_EQ(web->currentURL(), "about:blank");
}

TEST_F(UIWebView, FilesLoadByTheirKindAndAMissingOneFails) {
    web->setDelegate(navigator);
    std::string rtf = home.pathFor("Notes.rtf");
    // The font and colour tables and the bold switches give no text, \par gives the line break,
    // \'e9 gives é, and escaped braces come out as plain ones.
    base::FileManager::defaultManager()->createFileAtPath(
        rtf,
        "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}{\\colortbl;\\red0\\green0\\blue0;}\\f0\\b Version 2.0\\b0\\par "
        "Fixes caf\\'e9 \\{braces\\}.}");
    web->loadRequest(base::URLRequest("file://" + rtf));
    EXPECT_EQ(web->text(), "Version 2.0\nFixes caf\u00e9 {braces}.");
    // A name without an extension is read as plain text, so what looks like a tag is kept.
    std::string plain = home.pathFor("LICENSE");
    base::FileManager::defaultManager()->createFileAtPath(plain, "<not a tag>");
    web->loadRequest(base::URLRequest("file://" + plain));
    EXPECT_EQ(web->text(), "<not a tag>") << "plain text stays as it is";

    navigator->log.clear();
    web->loadRequest(base::URLRequest("file://" + home.pathFor("missing.html")));
    // The start is reported before the file turns out to be missing; "fail" then takes the place
    // of "finish".
    EXPECT_EQ(navigator->log, Log({"ask file://" + home.pathFor("missing.html") + " 5", "start", "fail"}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(UIWebView, EntitiesDecodeAndBrokenOnesStay) {
    struct Case {
        const char* html;
        const char* text;
    };
    // 169 is decimal and x41 hexadecimal, giving © and A. An unknown name and a lone & are kept as
    // written, and a comment disappears.
    for (const Case& c :
         {Case{"a&lt;b&gt;c", "a<b>c"}, Case{"&#169; &#x41;", "\u00a9 A"}, Case{"&bogus; & x", "&bogus; & x"},
          Case{"line<br>break", "line\nbreak"}, Case{"<!-- hidden -->shown", "shown"}}) {
        EXPECT_EQ(ui::WebView::textFromHTML(c.html, nullptr), c.text) << c.html;
    }
}

TEST_F(UIWebView, HiddenElementsEndAtTheirEndTagAndAnUnclosedOneHidesTheRest) {
    struct Case {
        const char* html;
        const char* text;
    };
    // An end tag counts only when the name is complete and a '>' follows: "</Script >" and
    // "</style/>" close, while "</scripts>" does not and stays hidden. Without a proper end tag
    // everything up to the end is dropped.
    for (const Case& c : {Case{"before<script>x</script", "before"}, Case{"before<style>p{}</sty", "before"},
                          Case{"before<title>T", "before"}, Case{"<head><title>T</title></head", ""},
                          Case{"A<SCRIPT>x</Script >B", "AB"}, Case{"a<script>x</scripts>y</script>b", "ab"},
                          Case{"a<style>x</style/>b<title>t</title\n>c", "abc"}}) {
        EXPECT_EQ(ui::WebView::textFromHTML(c.html, nullptr), c.text) << c.html;
    }
}

// Pages from outside convert in time linear in their size: 100,000 small elements, a run of a
// million '&' without a ';', a script holding many near misses of its end tag.
TEST_F(UIWebView, LargePagesConvertInLinearTime) {
    // Each pair is one paragraph and one script, so 50,000 pairs make 100,000 elements.
    constexpr int Pairs = 50'000;
    std::string elements, ampersands(1'000'000, '&'), nearMisses = "<script>";
    for (int n = 0; n < Pairs; ++n) elements += "<p>w</p><SCRIPT>s</SCRIPT>";
    // Each piece matches the end tag's name and then goes on with one more letter, so the search
    // must pass it by without starting over.
    for (int n = 0; n < Pairs; ++n) nearMisses += "</scriptx";
    struct Case {
        std::string html;
        std::string text;
    };
    std::string words = "w";
    // Starts at 1 because words already holds the first w; the scripts between the paragraphs add
    // nothing.
    for (int n = 1; n < Pairs; ++n) words += "\n\nw";
    for (const Case& c : {Case{elements, words}, Case{ampersands, ampersands}, Case{nearMisses + "</script>w", "w"}}) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ui::WebView::textFromHTML(c.html, nullptr), c.text) << c.html.substr(0, 40);
        // The limit is loose for work that grows with the page's length, but work growing with its
        // square would take around 10^12 steps on a million characters.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.html.substr(0, 40);
    }
}

}  // namespace
