// Renders a banner toast over a screen that shows the error banner and a simple toast, and an SDK
// screen in the pad's small window, to PNGs in the build folder's "gallery/sdk" folder for a
// person to look at; each picture must hold more than its backdrop.

#include "Norvella/UI/Presentation/ErrorPopup/QRNErrorPopupView.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace qrn;

namespace {

// A plain SDK screen: a title, a text and a button on white.
class GalleryScreen : public QRNBaseViewController {
public:
    // The base class loads first, then the subviews are added without frames, which the layout
    // pass below fills in. The accept button takes its look from the current theme, so a theme has
    // to be set before this view loads.
    void viewDidLoad() override {
        QRNBaseViewController::viewDidLoad();
        view()->setBackgroundColor(norvella_white());
        title_ = std::make_shared<ui::Label>();
        title_->setText("Report a problem");
        title_->setFont(gfx::Font::boldSystemFont(18));
        text_ = std::make_shared<ui::Label>();
        // Zero means no limit on lines, so the long text wraps within its frame instead of being
        // cut after one line.
        text_->setNumberOfLines(0);
        text_->setText("Describe what went wrong, then send the report to the testing service.");
        button_ = QRNViewFactory::acceptButton();
        button_->setTitle("Send", ui::ControlStateNormal);
        for (const ui::ViewPtr& v : std::vector<ui::ViewPtr>{title_, text_, button_}) view()->addSubview(v);
    }
    // Works from the current width at each layout pass, so the screen follows a turned device or a
    // narrower window. At a width of 320 each row is 280 wide with 20 left on both sides; the rows
    // span 30 to 54, 70 to 130 and 150 to 190 and do not overlap.
    void viewDidLayoutSubviews() override {
        double width = view()->bounds().size.width;
        title_->setFrame({20, 30, width - 40, 24});
        text_->setFrame({20, 70, width - 40, 60});
        button_->setFrame({20, 150, width - 40, 40});
    }

private:
    std::shared_ptr<ui::Label> title_, text_;
    std::shared_ptr<ui::Button> button_;
};

// Keeps what the scenes share: the default injector, the theme, the toast queue and the status bar
// orientation are all process-wide, so the constructor sets up what is needed and the destructor
// puts it back for later tests.
class QRNToastsGallery : public testsupport::TempHomeTest {
protected:
    QRNToastsGallery() {
        di::setDefaultInjector(di::createInjector(std::make_shared<QRNModuleQA>()));
        QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
        base::FileManager::defaultManager()->createDirectoryAtPath(QRNImageFactory().imagesFolderPath());
    }
    ~QRNToastsGallery() override {
        // Time runs on first, while theme and injector are still in place, so that pending toasts
        // and animations finish before these are taken away.
        clock.advance(10);
        QRNToastController::commonToastQueue()->clear();
        QRNThemeManager::setCurrentTheme(nullptr);
        di::setDefaultInjector(previous);
        // The last pass of onEachDevice is a landscape one, so without this the next test would
        // start turned.
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    }

    // Runs the scene on a phone and a pad, upright and turned, each on a fresh application and
    // injector (the device scope starts a fresh application, which knows no earlier window), with
    // the picture's name.
    template <typename Scene>
    void onEachDevice(const std::string& prefix, Scene scene) {
        for (const auto& d : qrntest::GalleryDevices) {
            for (bool landscape : {false, true}) {
                // The scope lasts to the end of the loop body, so the scene and the five seconds
                // after it both run on this device.
                imagetest::DeviceScope device([&](sys::DeviceProfile& p) {
                    p.idiom = d.idiom;
                    p.systemVersion = "8.0";
                    p.screenWidth = d.width;
                    p.screenHeight = d.height;
                });
                // Made after the device scope and anew for each pass, so no singleton of the last
                // pass, such as a toast window sized for another device, reaches this one.
                di::setDefaultInjector(di::createInjector(std::make_shared<QRNModuleQA>()));
                // Set before the scene runs, because the scenes size their windows from the
                // screen's bounds as they start.
                ui::Application::shared().setStatusBarOrientation(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                                            : ui::InterfaceOrientation::Portrait);
                // Prefix, device and orientation together give each picture its own name, for
                // instance "small-window-", the device's name and "-landscape", so passes do not
                // overwrite each other.
                scene(prefix + d.name + (landscape ? "-landscape" : "-portrait"));
                // Lets whatever the scene left running end before the device scope closes.
                clock.advance(5);
            }
        }
    }

    static void save(const std::string& name) { qrntest::saveScreenSnapshot(name); }

    // Initialized before the constructor's body replaces the default injector, so this holds the
    // one from before the test. Setting it in the body after that call would restore the wrong
    // one.
    std::shared_ptr<di::Injector> previous = di::defaultInjector();
    base::VirtualClock clock;
};

TEST_F(QRNToastsGallery, TheErrorBannerAndASimpleToastThenAToastOverThem) {
    onEachDevice("", [&](const std::string& name) {
        // From 8.0 the screen's bounds follow the interface.
        auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        window->setBackgroundColor(norvella_paleSteel());
        auto screen = std::make_shared<ui::View>(window->bounds());
        window->addSubview(screen);
        window->makeKeyAndVisible();
        QRNErrorPopupView::showInView(screen, std::string("Login failed"),
                                      std::string("The e-mail address or the password is not right. Check "
                                                  "both and try again."));
        auto bubble =
            QRNSimpleToastView::make("Description must have at least 10 chars.", QRNSimpleToastViewPositionCenter);
        // The theme is applied by hand before the bubble is shown, so the first picture already
        // has the themed look.
        QRNThemeManager::currentTheme()->themeSimpleToastView(*bubble);
        bubble->showInView(screen);
        clock.advance(0.3);
        // Taken before the toast is scheduled, so this picture has the pop-up and the bubble
        // alone.
        save("error-banner-" + name);
        // Held until the scene ends, so the toast outlasts the second picture.
        auto toasts = di::defaultInjector()->getObject<QRNToastController>();
        auto toast = QRNToastView::make(QRNToastStyleNormal);
        toast->setPromptText(std::string("Logging in to W2R as tester@example.org."));
        toast->setHintText(std::string("Tap here to change user."));
        toasts->scheduleToastForPresentation(toast);
        // The bubble is now 0.9 s old and the toast 0.6 s, so the second picture catches the three
        // together.
        clock.advance(0.6);
        save("toasts-" + name);
        // The toast, the bubble and the pop-up get time to run out while their window is still
        // shown.
        clock.advance(5);
        window->setHidden(true);
    });
}

TEST_F(QRNToastsGallery, AScreenInTheSmallWindowAndAnErrorToast) {
    onEachDevice("small-window-", [&](const std::string& name) {
        auto host = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        host->setBackgroundColor(norvella_blue());
        // The host window is up before the SDK's window opens, so the picture shows the small
        // window over an app.
        host->makeKeyAndVisible();
        auto manager = di::defaultInjector()->getObject<QRNWindowManager>();
        manager->showControllerWithJumpInAnimation(std::make_shared<GalleryScreen>());
        // Kept: a freed controller takes its toast away.
        auto toasts = di::defaultInjector()->getObject<QRNToastController>();
        toasts->showErrorToastWithMessage(std::string("Cannot log in to TQD. Please check your connectivity."));
        // One wait serves both the jump-in and the toast, which start at the same moment.
        clock.advance(0.7);
        save(name);
        // Dismissed before the clock moves on, so that the closing plays out over the host window,
        // which is hidden last.
        manager->dismissWindow();
        clock.advance(5);
        host->setHidden(true);
    });
}

}  // namespace
