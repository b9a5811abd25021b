#pragma once
// A headless device with the QA module over the stand-ins and the real UI handler, a host app's
// screen under the SDK window, and a welcome message; the tutorial opens as after a login. The
// shake pages get an accelerometer whose shakes the test makes.

#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/QRNSmallWindowViewController.h"
#include "Norvella/UI/Reporting/QRNUIHandler.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialDemoPages.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePage.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageViewController.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Label.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/Norvella/WiringTestSupport.h"
#include "tests/support/DesktopFrames.h"
#include "tests/support/ReportWindowTeardown.h"
#include "tests/support/TempHome.h"

#include <cmath>
#include <memory>
#include <string>

namespace tutorialtest {

// Turning it on samples nothing; the test shakes.
class TutorialTestAccelerometer : public qrn::QRNAccelerometerHandler {
public:
    void turnOnAccelerometer() override { turnedOn = true; }
    void shake() {
        if (auto listener = delegate()) listener->accelerometerHandlerReceivedShakeEvent(*this);
    }
    bool turnedOn = false;
};

class TutorialTestModule : public wiringtest::StandInModule<qrn::QRNModuleQA> {
public:
    void configure() override {
        wiringtest::StandInModule<qrn::QRNModuleQA>::configure();
        bindClassToProtocol<qrn::QRNUIHandler, qrn::QRNUIHandling>();
        bindClassToClass<TutorialTestAccelerometer, qrn::QRNAccelerometerHandler>();
    }
};

inline double tutorialRotation(const ui::View& view) {
    auto t = view.transform();
    return std::atan2(t.b, t.a);
}

class TutorialScene {
public:
    // With `overlay` the tutorial is shown in the SDK's own overlay window, as on a device; with
    // `desktop` a desktop host keeps its frames beside it (on a pad at a pixel a point, which
    // keeps comparing whole frames quick).
    explicit TutorialScene(sys::UserInterfaceIdiom idiom = sys::UserInterfaceIdiom::Phone, bool landscape = false,
                           bool overlay = false, bool desktop = false)
        : host(device(idiom, landscape, desktop)),
          frames(desktop ? std::make_unique<testsupport::DesktopFrames>(device(idiom, landscape, desktop).profile)
                         : nullptr) {
        wiringtest::Journal::shared().clear();
        host.application().setStatusBarOrientation(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                             : ui::InterfaceOrientation::Portrait);
        di::setDefaultInjector(di::createInjector(std::make_shared<qrn::QRNDefaultModule>()));
        qrn::QRNThemeManager::setCurrentTheme(std::make_shared<qrn::QRNZEVTheme>());
        base::FileManager::defaultManager()->createDirectoryAtPath(qrn::QRNImageFactory().imagesFolderPath());

        appWindow = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        appWindow->setBackgroundColor(gfx::Color(0.2, 0.4, 0.6, 1));
        auto label = std::make_shared<ui::Label>();
        label->setText("Host app");
        label->setFrame({16, 40, 200, 40});
        appWindow->addSubview(label);
        appWindow->makeKeyAndVisible();

        settings->setBetaEnabled(true);
        auto module = std::make_shared<TutorialTestModule>();
        module->setSettings(settings);
        injector = di::createInjector(module);
        handler = std::dynamic_pointer_cast<qrn::QRNUIHandler>(injector->getObject<qrn::QRNUIHandling>());
        windows = injector->getObject<wiringtest::RecordingWindowManager>();
        windows->presenting = true;
        windows->overlay = overlay;
        message = injector->getObject<qrn::QRNWelcomeMessage>();
    }
    ~TutorialScene() { teardown.run(*windows, appWindow); }
    static host::HostOptions device(sys::UserInterfaceIdiom idiom, bool landscape, bool desktop) {
        host::HostOptions options = qrntest::headlessDevice(idiom, landscape);
        if (desktop && idiom == sys::UserInterfaceIdiom::Pad) options.profile.screenScale = 1;
        return options;
    }

    void setMessage(std::optional<std::string> url, std::optional<std::string> hash = "H1",
                    std::optional<std::string> text = "Welcome") {
        message->messageURL = std::move(url);
        message->messageHash = std::move(hash);
        message->messageString = std::move(text);
        handler->setWelcomeMessage(message);
    }

    // As after a login: the handler decides and shows; then the window settles.
    std::shared_ptr<qrn::QRNTutorialViewController> open() {
        handler->showTutorialIfNecessary();
        host.advance(0.5);
        return tutorial();
    }
    // As from the chooser's info button: shown whatever the message, then settled.
    std::shared_ptr<qrn::QRNTutorialViewController> openDirectly() {
        auto made = injector->getObject<qrn::QRNTutorialViewController>();
        windows->showControllerWithJumpInAnimation(made);
        host.advance(0.5);
        return made;
    }
    std::shared_ptr<qrn::QRNTutorialViewController> tutorial() const {
        return std::dynamic_pointer_cast<qrn::QRNTutorialViewController>(windows->screen());
    }
    ui::ViewControllerPtr currentPage() const {
        auto shown = tutorial();
        return shown && !shown->viewControllers().empty() ? shown->viewControllers().front() : nullptr;
    }
    std::size_t currentIndex() const {
        auto shown = tutorial();
        return shown ? shown->tutorialDataSource->indexOfCurrentViewControllerForPageViewController(*shown)
                     : qrn::QRNTutorialDataSource::NotFound;
    }
    ui::ViewControllerPtr page(std::size_t index) const {
        return tutorial()->tutorialDataSource->viewControllerForIndex(index);
    }
    template <typename Page>
    std::shared_ptr<Page> pageOf() const {
        for (const auto& p : tutorial()->tutorialDataSource->viewControllers)
            if (auto typed = std::dynamic_pointer_cast<Page>(p)) return typed;
        return nullptr;
    }
    // A finger across most of the screen, one way.
    void swipe(bool forward) {
        gfx::Rect b = ui::Screen::mainScreen()->bounds();
        double y = b.size.height / 2, left = b.size.width * 0.15, right = b.size.width * 0.85;
        host.swipe(forward ? gfx::Point{right, y} : gfx::Point{left, y},
                   forward ? gfx::Point{left, y} : gfx::Point{right, y});
        host.advance(0.6);
    }
    std::shared_ptr<TutorialTestAccelerometer> shakeAccelerometer() const {
        auto shake = pageOf<qrn::QRNTutorialShakePageViewController>();
        return shake ? std::dynamic_pointer_cast<TutorialTestAccelerometer>(shake->accelerometerHandler) : nullptr;
    }

    // Each scene a home of its own: the shown hash is kept in the defaults.
    testsupport::TempHome home;
    testsupport::ReportWindowTeardown teardown;
    qrntest::EditionStrings strings;
    host::HeadlessHost host;
    std::unique_ptr<testsupport::DesktopFrames> frames;
    ui::WindowPtr appWindow;
    std::shared_ptr<qrn::QRNInternalSettings> settings = std::make_shared<qrn::QRNInternalSettings>();
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<qrn::QRNUIHandler> handler;
    std::shared_ptr<wiringtest::RecordingWindowManager> windows;
    std::shared_ptr<qrn::QRNWelcomeMessage> message;
};

}  // namespace tutorialtest
