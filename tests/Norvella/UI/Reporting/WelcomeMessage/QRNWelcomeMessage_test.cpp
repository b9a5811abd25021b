// The server's welcome message: the record the login answers fill, whether it is due for this
// tester (per e-mail, once per version, once per run), the welcome page's view, and what its web
// view may load inside, hand to the system, or refuse.

#include "Norvella/Model/Session/QRNWelcomeMessageParser.h"
#include "Norvella/Model/Settings/NSUserDefaults+QRNAdditions.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Reporting/QRNUIHandler.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNRichWelcomeMessageViewDelegate.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageView.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageViewController.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Application.h"
#include "tests/Norvella/WiringTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qrn;

// The handler keeps the hash of the last shown message in user defaults, so a home of its own
// keeps what one test stores out of the next one's answers.
class QRNWelcomeMessageTest : public testsupport::TempHomeTest {};

// Leaves messageString unset: the tests that use this decide on the address and the hash alone.
std::shared_ptr<QRNWelcomeMessage> welcomeTestMessage(std::optional<std::string> url, std::optional<std::string> hash) {
    auto message = std::make_shared<QRNWelcomeMessage>();
    message->messageURL = std::move(url);
    message->messageHash = std::move(hash);
    return message;
}

// Built by hand instead of by an injector, so awakeFromInjection has to be called here. The
// defaults are set after it, so the handler works on this e-mail's suite whatever it chose while
// waking. Two calls with one e-mail give two handlers over the same stored hash.
std::shared_ptr<QRNWelcomeMessageHandler> welcomeTestHandler(const std::optional<std::string>& email) {
    auto handler = std::make_shared<QRNWelcomeMessageHandler>();
    handler->awakeFromInjection();
    handler->userDefaults = qrn_userDefaultsForUser(email);
    return handler;
}

// Fields are judged one by one: "welcome page" is a text but no absolute address, so that row
// loses its URL and still keeps hash H. A number, a null or an array counts as a missing field,
// not as an error.
TEST_F(QRNWelcomeMessageTest, TheParserTakesTextsOnlyAndAMissingFieldIsNone) {
    struct Case {
        const char* name;
        const char* json;
        std::optional<std::string> content, hash, url;
    } cases[] = {
        {"all three", R"({"content":"Hi","hash":"H","url":"https://qa.test/w"})", "Hi", "H", "https://qa.test/w"},
        {"no url", R"({"content":"Hi","hash":"H"})", "Hi", "H", std::nullopt},
        {"nothing", R"({})", std::nullopt, std::nullopt, std::nullopt},
        {"not texts", R"({"content":3,"hash":null,"url":["x"]})", std::nullopt, std::nullopt, std::nullopt},
        {"no absolute address", R"({"hash":"H","url":"welcome page"})", std::nullopt, "H", std::nullopt},
        {"empty texts", R"({"content":"","hash":"","url":""})", "", "", std::nullopt},
    };
    // One parser serves every row, so a value left from the row before would show: "no url" comes
    // right after a row with an address and still expects none.
    QRNWelcomeMessageParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = base::Value::parse(c.json);
        auto message = parser.welcomeMessageWithRawData(&data);
        EXPECT_EQ(message->messageString, c.content);
        EXPECT_EQ(message->messageHash, c.hash);
        EXPECT_EQ(message->messageURL, c.url);
    }
}

// The parser fills the record the injector hands out, so whoever already holds it sees the next
// login's values without asking again. An answer therefore has to overwrite all three fields,
// absent ones included, while null data means no answer and changes nothing.
TEST_F(QRNWelcomeMessageTest, EachParseRewritesTheOneRecordAndNoneLeavesItAsItWas) {
    auto module = std::make_shared<QRNModuleQA>();
    auto injector = di::createInjector(module);
    auto parser = injector->getObject<QRNWelcomeMessageParser>();
    auto first = base::Value::parse(R"({"content":"Hi","hash":"H1","url":"https://qa.test/w"})");
    auto message = parser->welcomeMessageWithRawData(&first);
    EXPECT_EQ(message, injector->getObject<QRNWelcomeMessage>());
    EXPECT_EQ(parser->welcomeMessageWithRawData(nullptr)->messageHash, "H1");
    // Has neither hash nor address. The checks below read the pointer from the first parse, which
    // shows that H1 and the old URL were cleared in place and not just in a new object.
    auto second = base::Value::parse(R"({"content":"Again"})");
    parser->welcomeMessageWithRawData(&second);
    EXPECT_FALSE(message->messageHash) << "not the earlier hash";
    EXPECT_FALSE(message->messageURL);
}

// Due takes an https address and a hash that differs from the stored one. With H stored, H is not
// due and H2 is; a message without a hash has nothing to compare, so it is due even with H stored.
TEST_F(QRNWelcomeMessageTest, AMessageIsDueOncePerVersionForEachTester) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::optional<std::string> url, hash;
        bool due;
    } cases[] = {
        {"never shown", std::nullopt, "https://qa.test/w", "H", true},
        {"shown", "H", "https://qa.test/w", "H", false},
        {"a new version", "H", "https://qa.test/w", "H2", true},
        {"no address", std::nullopt, std::nullopt, "H", false},
        {"not https", std::nullopt, "http://qa.test/w", "H", false},
        {"no hash is due every time", "H", "https://qa.test/w", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh handler for each row, so nothing held in memory carries over. The suite is the
        // same for all rows, which is why the stored hash is set every time, none included, before
        // the question is asked.
        auto handler = welcomeTestHandler(std::string("due@example.org"));
        handler->setLastWelcomeMessageHash(c.stored);
        EXPECT_EQ(handler->shouldPresentMessage(welcomeTestMessage(c.url, c.hash)), c.due);
    }
    auto handler = welcomeTestHandler(std::string("tester@example.org"));
    EXPECT_FALSE(handler->shouldPresentMessage(nullptr));
    auto message = welcomeTestMessage("https://qa.test/w", "H");
    handler->markWelcomeMessageAsPresented(message);
    EXPECT_FALSE(handler->shouldPresentMessage(message));
    // Read through defaults fetched anew and not through the handler, so a hash kept only in the
    // handler's memory would fail here.
    EXPECT_EQ(
        qrn_userDefaultsForUser(std::string("tester@example.org"))->stringForKey(QRNWelcomeMessageHandler::DefaultsKey),
        "H")
        << "stored at once";
    EXPECT_TRUE(welcomeTestHandler(std::string("other@example.org"))->shouldPresentMessage(message))
        << "another tester has a suite of its own";
    // Marking a message without a hash removes the stored one.
    handler->markWelcomeMessageAsPresented(welcomeTestMessage("https://qa.test/w", std::nullopt));
    EXPECT_FALSE(handler->lastWelcomeMessageHash());
    // Nothing is checked after this: marking no message only has to return.
    handler->markWelcomeMessageAsPresented(nullptr);
}

// The UI handler and whoever else asks the injector must share one QRNWelcomeMessageHandler. With
// two of them, a message marked through one could be judged by the other without its knowing.
TEST_F(QRNWelcomeMessageTest, OneHandlerPerRunDecides) {
    host::HeadlessHost host;
    auto module = std::make_shared<wiringtest::StandInModule<QRNModuleQA>>();
    auto settings = std::make_shared<QRNInternalSettings>();
    settings->setBetaEnabled(true);
    module->setSettings(settings);
    auto injector = di::createInjector(module);
    auto uiHandler = injector->getObject<QRNUIHandler>();
    auto screensHandler = injector->getObject<QRNWelcomeMessageHandler>();
    ASSERT_TRUE(uiHandler->welcomeMessageHandler);
    EXPECT_EQ(uiHandler->welcomeMessageHandler, screensHandler) << "the login screen asks the same one";
    auto message = welcomeTestMessage("https://qa.test/w", "H");
    // Due before it is marked, so the refusal at the end can only come from the marking done
    // through the other pointer.
    ASSERT_TRUE(screensHandler->shouldPresentMessage(message));
    uiHandler->welcomeMessageHandler->markWelcomeMessageAsPresented(message);
    EXPECT_FALSE(screensHandler->shouldPresentMessage(message));
}

TEST_F(QRNWelcomeMessageTest, ThePageLoadsOnlyItsOwnAddressOrBlankAndSendsOnlyTappedWebLinksOut) {
    host::HeadlessHost host;
    std::vector<std::string> opened;
    // Stands in for the system's way of opening addresses and records each one. It holds a
    // reference to the local vector, so it must not outlive this test.
    ui::Application::shared().setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // These are cast to ui::WebViewNavigationType below, so the numbers must stay equal to that
    // enum's; a wrong one would quietly test another kind of navigation.
    enum Type { Other = 5, Link = 0, Form = 1, Back = 2, Reload = 3 };
    struct Case {
        const char* name;
        const char* url;
        Type type;
        bool loadsInside;
        bool opensOutside;
    } cases[] = {
        {"the message itself", "https://qa.test/welcome", Other, true, false},
        {"blank from code", "about:blank", Other, true, false},
        {"a redirect elsewhere", "https://tracker.test/x", Other, false, false},
        {"a frame or script load", "https://cdn.test/frame", Other, false, false},
        {"a tapped web link", "https://docs.test/help", Link, false, true},
        {"a tapped plain web link", "http://docs.test/help", Link, false, true},
        {"a tapped link of another scheme", "tel:5551234", Link, false, false},
        {"a tapped app link", "myapp://steal", Link, false, false},
        {"a tapped file link", "file:///etc/passwd", Link, false, false},
        {"a form", "https://docs.test/form", Form, false, false},
        {"back", "https://qa.test/welcome", Back, false, false},
        {"reload", "https://qa.test/welcome", Reload, false, false},
    };
    QRNRichWelcomeMessageViewDelegate policy;
    policy.welcomeMessage = welcomeTestMessage("https://qa.test/welcome", "H");
    auto web = ui::WebView::make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so an address opened by an earlier tap is not counted again. The
        // whole list is compared below, so opening one link twice fails as well.
        opened.clear();
        // True lets the web view load the request itself. A tapped web link answers false and is
        // opened outside during this same call.
        bool inside = policy.shouldStartLoadWithRequest(*web, base::URLRequest(c.url),
                                                        static_cast<ui::WebViewNavigationType>(c.type));
        EXPECT_EQ(inside, c.loadsInside);
        EXPECT_EQ(opened, c.opensOutside ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
    // A message that is not https does not load even as itself.
    policy.welcomeMessage = welcomeTestMessage("http://qa.test/welcome", "H");
    EXPECT_FALSE(policy.shouldStartLoadWithRequest(*web, base::URLRequest("http://qa.test/welcome"),
                                                   ui::WebViewNavigationType::Other));
    // The application object is shared and outlives the test; leaving the opener set would leave
    // it with a reference to a vector that is gone.
    ui::Application::shared().setURLOpener(nullptr);
}

TEST_F(QRNWelcomeMessageTest, EveryFinishedOrFailedLoadReachesTheCallback) {
    QRNRichWelcomeMessageViewDelegate policy;
    auto web = ui::WebView::make();
    policy.webViewDidFinishLoad(*web);  // no block: nothing
    std::vector<base::ErrorPtr> reported;
    policy.loadFinishedWithError = [&](const base::ErrorPtr& error) { reported.push_back(error); };
    policy.webViewDidFinishLoad(*web);
    auto error = std::make_shared<base::Error>("test", 7);
    policy.didFailLoadWithError(*web, error);
    // Three loads ended but two are reported: the finish before the block was set is dropped, not
    // kept for later. Success arrives as a null error, failure as the very error object passed in.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FALSE(reported[0]);
    EXPECT_EQ(reported[1], error);
}

TEST_F(QRNWelcomeMessageTest, TheViewInsetsAMaskedWebView) {
    // Set before the view is made, because the background colour is compared with the current
    // theme's. The theme is global state, so the test clears it again at its end.
    QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
    auto view = QRNWelcomeMessageView::make({0, 0, 320, 480});
    // Insets of 33 at the sides and 60 above and below: 320 - 2 * 33 = 254 and 480 - 2 * 60 = 360.
    EXPECT_EQ(view->richMessageView()->frame(), gfx::Rect(33, 60, 254, 360));
    EXPECT_EQ(view->backgroundColor(), QRNThemeManager::currentTheme()->mainTransparentColor());
    EXPECT_EQ(view->richMessageView()->layer()->mask(), view->richMessageViewMask()->layer());
    ASSERT_TRUE(view->richMessageViewMask()->image()) << "a mask with nothing opaque would hide the page";
    // Only the top and bottom 19 points keep their height; the band between them stretches, so one
    // image can mask a page of any greater height.
    EXPECT_EQ(view->richMessageViewMask()->image()->capInsets(), gfx::EdgeInsets(19, 0, 19, 0));
    // Growing by 100 points must carry the mask along, or part of the page would be cut off. The
    // mask lies in the web view's own coordinates, so it is compared with the bounds and not with
    // the frame.
    view->setFrame({0, 0, 320, 580});
    view->layoutIfNeeded();
    EXPECT_EQ(view->richMessageViewMask()->frame(), view->richMessageView()->bounds());
    QRNThemeManager::setCurrentTheme(nullptr);
}

TEST_F(QRNWelcomeMessageTest, ThePageLoadsOnlyAPresentableAddress) {
    host::HeadlessHost host;
    // Loopback addresses, so the https row can start a real load without a request leaving the
    // machine.
    for (const char* url : {"https://127.0.0.1:9/welcome", "http://127.0.0.1:9/welcome"}) {
        SCOPED_TRACE(url);
        auto page = std::make_shared<QRNWelcomeMessageViewController>();
        page->welcomeMessage = welcomeTestMessage(url, "H");
        page->richWelcomeMessageDelegate = std::make_shared<QRNRichWelcomeMessageViewDelegate>();
        // Page and delegate each hold the message and check it for themselves, so both are given
        // the same object.
        page->richWelcomeMessageDelegate->welcomeMessage = page->welcomeMessage;
        // Asking for the message view is what starts the load: no other call comes before the
        // address is checked. The message and the delegate therefore have to be in place by now.
        auto web = page->messageView()->richMessageView();
        EXPECT_EQ(web->delegate(), page->richWelcomeMessageDelegate);
        bool https = std::string(url).starts_with("https");
        // The http row must leave the web view without any address, which shows that the load was
        // never begun and not merely refused later.
        EXPECT_EQ(web->currentURL().has_value(), https);
        // Ends the load still under way before the page goes out of scope.
        web->stopLoading();
    }
}

}  // namespace
