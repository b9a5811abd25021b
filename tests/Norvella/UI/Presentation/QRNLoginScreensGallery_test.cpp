// Renders each login screen as a tester sees it, on a phone and a pad in both orientations, in the
// SDK's overlay window over a host app (on a pad in the small window), to PNGs in the build
// folder's "gallery/sdk" folder for a person to look at; each picture must hold more than its
// backdrop, and no part of a form may leave the screen.

#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Services/Connectivity/QRNConnectivityManager.h"
#include "Norvella/Services/Network/QRNAttachmentUploader.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNDownloadUsersPhotoService.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/Services/Session/QRNBaseSessionHandler.h"
#include "Norvella/Services/Session/QRNOldSession.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewController.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNForgotPasscodeViewController.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNPasscodeLoginView.h"
#include "Norvella/UI/Presentation/QRNLoginScreens.h"
#include "Norvella/UI/Presentation/QRNSmallWindowViewController.h"
#include "Norvella/UI/Presentation/QRNTextField.h"
#include "Norvella/UI/Presentation/QRNUserPhotoImager.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNQuickLoginViewController.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewController.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/TableView.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/Presentation/LoginScreensTestSupport.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace qrn;

namespace {

// Round avatars in a few colours, handed out as soon as they are asked for.
class InstantAvatars : public QRNDownloadUsersPhotoService {
public:
    void downloadUserPhotoFrom(const std::string&, unsigned long index) override {
        // The index picks the colour and wraps after five: index 7 gets the third, violet. The
        // address is ignored, so no picture depends on a network.
        static const gfx::Color colours[] = {norvella_orange(), norvella_lime(), norvella_violet(), norvella_blue(),
                                             norvella_red()};
        auto photo = QRNUserPhotoImager().roundedImage(imagetest::solid(80, 80, colours[index % 5], 2));
        // The delegate is called before this method returns, so the avatars are in place when the
        // screen is first drawn.
        if (auto delegate = userPhotoDelegate()) delegate->didDownloadPhoto(photo, index);
    }
};

// The view class and its layout belong together: the layout is made for the passcode view, so both
// are overridden.
class PasscodeTheme : public QRNZEVTheme {
public:
    std::string loginViewClass() const override { return "QRNPasscodeLoginView"; }
    std::shared_ptr<QRNViewLayout> layoutForCredentialsLoginView() const override {
        return std::make_shared<QRNPasscodeLoginViewLayout>();
    }
};

class GalleryModule : public logintest::LoginScreensModule {
public:
    using LoginScreensModule::LoginScreensModule;
    void configure() override {
        // The base bindings come first, and the avatar service is then bound on top of them.
        LoginScreensModule::configure();
        bindToClass<QRNDownloadUsersPhotoService>(std::make_shared<InstantAvatars>());
    }
};

class QRNLoginScreensGallery : public testsupport::TempHomeTest {
protected:
    // The application object outlives the test and `render` ends in landscape, so portrait is put
    // back here, even after a failed ASSERT.
    ~QRNLoginScreensGallery() override {
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    }
    // Every screen on both devices in both orientations; `then` acts on the screen once it has
    // jumped in (a message it shows is drawn while it lasts).
    void render(const std::string& name, const std::function<void(di::ObjectFactory&, QRNWindowManager&)>& show,
                bool rovik = false, bool passcode = false,
                const std::function<void(ui::ViewControllerPtr)>& then = {}) {
        // Every pass builds its own device, host app, injector and theme, which are torn down in
        // reverse order when the pass ends. A failed ASSERT leaves `render` at once and skips its
        // remaining pictures, but the calling test goes on with its next `render`.
        for (const auto& d : qrntest::GalleryDevices) {
            for (bool landscape : {false, true}) {
                imagetest::DeviceScope device([&](sys::DeviceProfile& p) {
                    p.idiom = d.idiom;
                    p.screenWidth = d.width;
                    p.screenHeight = d.height;
                    p.screenScale = 2;
                    // The screen follows the interface, so a landscape screen is a wide window.
                    p.systemVersion = "8.0";
                });
                // Set before the host app and the windows are made, so that they are laid out for
                // this orientation from the start.
                ui::Application::shared().setStatusBarOrientation(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                                            : ui::InterfaceOrientation::Portrait);
                qrntest::HostAppScreen hostApp;
                auto settings = std::make_shared<QRNInternalSettings>();
                // Set before the module receives the settings, so whatever the injector builds
                // already sees the chosen mode.
                settings->setWithRovik(rovik);
                auto module = std::make_shared<GalleryModule>(settings, true);
                auto injector = di::createInjector(module);
                logintest::ThemeScope theme(injector);
                // Has to follow the theme scope above, which would otherwise have the last word,
                // and to precede `show`, where the screen takes its view and layout from the
                // current theme.
                if (passcode) QRNThemeManager::setCurrentTheme(injector->getObject<PasscodeTheme>());
                auto windows = injector->getObject<QRNWindowManager>();
                show(*injector->objectFactory(), *windows);
                // The jump-in ends.
                clock.advance(1.0);
                auto window = windows->visibleWindow();
                ASSERT_TRUE(window);
                if (then) {
                    then(window->qrnRootViewController());
                    // Searches the view tree from the window down and stops at the first popup,
                    // since a message may sit deep inside the small window. It is a std::function
                    // because it calls itself, which a plain lambda cannot do by name.
                    std::function<bool(const ui::ViewPtr&)> showsPopup = [&](const ui::ViewPtr& view) {
                        if (!logintest::errorPopupsIn(view).empty()) return true;
                        for (const auto& subview : view->subviews())
                            if (showsPopup(subview)) return true;
                        return false;
                    };
                    ASSERT_TRUE(showsPopup(window)) << name << " shows its message";
                }
                // Positions are measured next, so any layout still pending has to be done first.
                window->layoutIfNeeded();
                std::string file = name + "-" + d.name + (landscape ? "-landscape" : "-portrait");
                // On a pad held sideways the panel rises 150 points with the keyboard, 6 above the top.
                bool lifted = d.idiom == sys::UserInterfaceIdiom::Pad && landscape &&
                              ui::Application::shared().isKeyboardVisible();
                // The allowance of 6 points holds only for a pad in landscape with its keyboard
                // up. In every other case a control that crosses the edge at all fails the test.
                testsupport::expectControlsInside(*window, *window, file, lifted ? 6 : 0);
                save(file);
                // The second that follows lets the dismissal finish while the device and host app
                // of this pass still exist.
                windows->dismissWindow();
                clock.advance(1.0);
            }
        }
    }
    void save(const std::string& name) {
        // Moves the virtual clock only, so animations get further without any real waiting. It
        // runs after the controls are checked, just before the picture is taken.
        clock.advance(0.3);
        qrntest::saveScreenSnapshot(name);
    }

    qrntest::EditionStrings strings;
    // Starts at a fixed time and moves only when told to, so each run draws the same moment of
    // every animation.
    base::VirtualClock clock{1700000000.0};
};

// Gives `count` named users plus the anonymous one, so even a count of 0 yields one entry.
std::vector<std::shared_ptr<QRNUserDataModel>> galleryUsers(int count) {
    static const char* first[] = {"Ada",   "Bruno", "Chloe", "Dmitri", "Elena", "Farid", "Greta", "Hiro",
                                  "Ines",  "Jonas", "Kira",  "Luca",   "Mina",  "Nils",  "Olga",  "Pavel",
                                  "Quinn", "Rosa",  "Sven",  "Tara",   "Umar",  "Vera",  "Wen",   "Xenia",
                                  "Yusuf", "Zoe",   "Amir",  "Bea",    "Cem",   "Dana"};
    std::vector<std::shared_ptr<QRNUserDataModel>> users;
    for (int i = 0; i < count; ++i) {
        // First names repeat after 30 users, while the number in the address keeps every user
        // distinct.
        std::string name = std::string(first[i % 30]) + " Tester";
        users.push_back(
            std::make_shared<QRNUserDataModel>(base::Value{{"name", name},
                                                           {"email", "user" + std::to_string(i) + "@example.org"},
                                                           {"avatar", "https://127.0.0.1:9/a" + std::to_string(i)}}));
    }
    // Added last and recognised by its special address, so it follows the named users in the list.
    users.push_back(
        std::make_shared<QRNUserDataModel>(base::Value{{"name", "Anonymous"}, {"email", QRNAnonymousUserEmail}}));
    return users;
}

// Shared by the plain credentials and passcode pictures: the theme that `render` makes current
// decides which form appears. No login descriptor is passed, unlike in the error picture.
void showCredentials(di::ObjectFactory& factory, QRNWindowManager& windows) {
    QRNShowCredentialsLoginScreen(factory, windows, nullptr, nullptr, {});
}

TEST_F(QRNLoginScreensGallery, CredentialsInQAAndTestingServiceModes) {
    render("login-credentials-qa", showCredentials);
    // The last argument turns on the Rovik setting, which gives the form of the testing service
    // mode.
    render("login-credentials-testing", showCredentials, true);
    render("login-credentials-error", [](di::ObjectFactory& factory, QRNWindowManager& windows) {
        auto screen = QRNShowCredentialsLoginScreen(
            factory, windows, std::make_shared<QRNLoginDescriptor>("tester@example.org", "wrong"), nullptr, {});
        QRNSilentSessionHandler handler;
        // The failure is handed straight to the screen, so no login request is needed. It happens
        // inside `show`, before the jump-in ends, so the popup check that goes with `then` does
        // not run for this picture.
        screen->didFailToLoginWithError(handler, norvellaErrorWithMessage("BAD_CREDENTIALS"));
    });
}

TEST_F(QRNLoginScreensGallery, PasscodeAndForgotPasscode) {
    // The flags are Rovik off and passcode on, so the same call as before now shows the passcode
    // form.
    render("login-passcode", showCredentials, false, true);
    render("login-forgot-passcode", [](di::ObjectFactory& factory, QRNWindowManager& windows) {
        auto screen = factory.getObject<QRNForgotPasscodeViewController>();
        windows.showControllerWithJumpInAnimation(screen);
    });
    // The button is pressed through `then`, after the jump-in, because the message lasts only a
    // while and has to be up when the picture is taken. A pad wraps the form in the small window,
    // which is opened first. If neither cast matches, nothing is pressed and the popup check in
    // `render` fails.
    render(
        "login-forgot-passcode-error",
        [](di::ObjectFactory& factory, QRNWindowManager& windows) {
            windows.showControllerWithJumpInAnimation(factory.getObject<QRNForgotPasscodeViewController>());
        },
        false, false,
        [](ui::ViewControllerPtr shown) {
            // On a pad in the small window.
            if (auto small = std::dynamic_pointer_cast<QRNSmallWindowViewController>(shown))
                shown = small->contentViewController();
            // Without an address.
            if (auto screen = std::dynamic_pointer_cast<QRNForgotPasscodeViewController>(shown))
                screen->requestPasscodeButtonPressed();
        });
}

TEST_F(QRNLoginScreensGallery, QuickLoginWithAvatarsAndWithSections) {
    // Only the length of the list differs between the two pictures: 6 users make 7 entries with
    // the anonymous one, and 30 make 31. The screen itself chooses between avatars and sections.
    render("login-quick-avatars", [](di::ObjectFactory& factory, QRNWindowManager& windows) {
        QRNShowQuickLoginScreen(factory, windows, galleryUsers(6), nullptr, {});
    });
    render("login-quick-sections", [](di::ObjectFactory& factory, QRNWindowManager& windows) {
        QRNShowQuickLoginScreen(factory, windows, galleryUsers(30), nullptr, {});
    });
}

TEST_F(QRNLoginScreensGallery, TestCycles) {
    render("login-test-cycles", [](di::ObjectFactory& factory, QRNWindowManager& windows) {
        // Cycles of different name lengths are passed directly, so the list is filled without
        // asking a server.
        QRNShowTestCyclesScreen(factory, windows,
                                {QRNTestCycle::testCycleWithName("Release 4.2 smoke", base::Value(1201)),
                                 QRNTestCycle::testCycleWithName("Payments regression", base::Value(1187)),
                                 QRNTestCycle::testCycleWithName("Onboarding", base::Value(990))},
                                nullptr);
    });
    render(
        "login-offline-test-cycle",
        [](di::ObjectFactory& factory, QRNWindowManager& windows) {
            auto screen = QRNShowOfflineTestCycleScreen(factory, windows, {});
            // Filled in before the first drawing, so the picture shows the field with a number and
            // not its empty state.
            screen->offlineTestCycleView()->testCycleTextField->setText("1201");
        },
        true);
}

}  // namespace
