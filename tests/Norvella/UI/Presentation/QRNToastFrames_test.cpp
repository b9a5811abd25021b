// The SDK's toasts played in the desktop window's kept frame over a host app, on a phone and a pad:
// banners sliding down in their own window and up again, the shadowed bubble fading in and out,
// the error pop-up; every frame shown equals a fresh snapshot of the same moment.

#include "Norvella/UI/Presentation/ErrorPopup/QRNErrorPopupView.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Components/Injection/Module.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "tests/support/DesktopFrames.h"
#include "tests/support/ScreenGallery.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace qrn;

// Registers the toast window as a singleton, so what the injector below builds shares one window
// and both banners of the test slide in the same one.
class ToastWindowModule : public di::Module {
public:
    void configure() override { registerSingleton<QRNToastWindow>(); }
};

// Builds the options for one gallery device. The index goes unchecked into GalleryDevices, so a
// new value in the suite's list at the bottom needs an entry there. The fixture calls this twice,
// once for the host and once for the profile of the frames, so that both describe the same device.
host::HostOptions device(std::size_t index) {
    const auto& shown = testsupport::GalleryDevices[index];
    host::HostOptions options = testsupport::headlessDevice(shown.idiom, false);
    // A pad at a pixel a point keeps comparing whole frames quick.
    if (shown.idiom == sys::UserInterfaceIdiom::Pad) options.profile.screenScale = 1;
    return options;
}

class QRNToastFrames : public testsupport::TempHomeTest, public testing::WithParamInterface<std::size_t> {
protected:
    // The host comes up in the initializer list, before the body asks for the main screen's
    // bounds, so the window gets the size of the device under test.
    QRNToastFrames() : host(device(GetParam())), frames(device(GetParam()).profile) {
        QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
        appWindow = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        appWindow->setBackgroundColor(gfx::Color(0.2, 0.4, 0.6, 1));
        screen = std::make_shared<ui::View>(appWindow->bounds());
        auto label = std::make_shared<ui::Label>(gfx::Rect{16, 120, 280, 40});
        label->setText("Host app");
        screen->addSubview(label);
        appWindow->addSubview(screen);
        appWindow->makeKeyAndVisible();
    }
    ~QRNToastFrames() override {
        // Lets 10 s pass while the window and the theme still exist, so that leftover animations
        // and timers run out first. The toast queue and the theme are shared by the whole process,
        // so both are emptied here for the next test.
        host.advance(10);
        QRNToastController::commonToastQueue()->clear();
        appWindow->setHidden(true);
        QRNThemeManager::setCurrentTheme(nullptr);
    }

    // Declared first and so destroyed last: the frames, the window and the view go before the host
    // they were set up on.
    host::HeadlessHost host;
    testsupport::DesktopFrames frames;
    ui::WindowPtr appWindow;
    ui::ViewPtr screen;
};

TEST_P(QRNToastFrames, TheKeptFrameEqualsAFreshSnapshotThroughEveryToast) {
    ASSERT_TRUE(frames.opened()) << frames.failure();
    ASSERT_TRUE(frames.matches("the host app"));

    auto injector = di::createInjector(std::make_shared<ToastWindowModule>());
    auto controller = injector->getObject<QRNToastController>();
    ASSERT_TRUE(controller);
    // Both toasts are scheduled before any time passes, so they have to take turns.
    for (const char* prompt : {"Login failed", "Try again"}) {
        auto toast = QRNToastView::make(QRNToastStyleNormal);
        toast->setPromptText(std::string(prompt));
        controller->scheduleToastForPresentation(toast);
    }
    const std::string folder = std::string(SDK_GALLERY_DIR) + "/frames";
    const std::string device = testsupport::GalleryDevices[GetParam()].name;
    ASSERT_TRUE(frames.play(host, 0.15, "the banners"));
    frames.saveFrame(folder, "banner-" + device);
    // With the 0.15 s already played this makes two lifetimes plus half a second, enough for both
    // banners to come and go, so no toast may be visible afterwards.
    ASSERT_TRUE(frames.play(host, 2 * QRNToastController::ToastLifetime + 0.35, "the banners"));
    EXPECT_FALSE(controller->visibleToast());

    QRNSimpleToastView::make("Description must have at least 10 chars.")->showInView(screen);
    ASSERT_TRUE(frames.play(host, 0.1, "the bubble"));
    frames.saveFrame(folder, "bubble-" + device);
    ASSERT_TRUE(frames.play(host, 2.9, "the bubble"));

    QRNErrorPopupView::showInView(screen, std::string("Login failed"), std::string("Wrong password."), 1.0);
    ASSERT_TRUE(frames.play(host, 0.5, "the pop-up"));
    frames.saveFrame(folder, "popup-" + device);
    ASSERT_TRUE(frames.play(host, 1.5, "the pop-up"));
    // Guards against a run that passes because hardly any frames were compared.
    EXPECT_GT(frames.compared(), 60);
}

// The parameters are indexes into GalleryDevices, and the device's name becomes the test's suffix,
// so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, QRNToastFrames, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(testsupport::GalleryDevices[info.param].name);
                         });

}  // namespace
