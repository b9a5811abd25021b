/*
 * Building a ReportWindowScene brings up a headless device, a default injector with the theme, a
 * key window of labelled rows, and then a second injector that supplies the handler, the window
 * manager and the session. A test acts through `handler` and reads what was shown from
 * `windows->flashed`, which container(), screen() and chooser() narrow step by step, each giving
 * null when the step before it has nothing to offer. The order of the constructor's steps and of
 * the fields matters, because later ones are built from earlier ones. On destruction the teardown
 * runs while every field is still alive.
 */
#pragma once
// The QA report window on a headless device, for the tests of its screens: a host app's screen
// (grey rows) under it, the QA module with the real UI handler over the stand-ins, the
// edition's theme and strings, and the vibration recorded.

#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Reporting/QRNUIHandler.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserViewController.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/ProviderSlot.h"
#include "Platform/Services/SystemSound.h"
#include "Platform/UIKit/Label.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/Norvella/WiringTestSupport.h"
#include "tests/support/ReportWindowTeardown.h"

#include <memory>
#include <string>
#include <vector>

namespace reportwindowtest {

using namespace qrn;
using namespace wiringtest;

class RecordingSystemSounds : public sys::SystemSoundProvider {
public:
    void playSystemSound(sys::SystemSoundID sound) override { played.push_back(sound); }
    std::vector<sys::SystemSoundID> played;
};

// The QA module with the real UI handler over the stand-ins.
class ReportWindowModule : public StandInModule<QRNModuleQA> {
public:
    void configure() override {
        // The base class binds first and the real handler is bound after it, so this binding is
        // the last word on QRNUIHandling.
        StandInModule<QRNModuleQA>::configure();
        bindClassToProtocol<QRNUIHandler, QRNUIHandling>();
    }
};

// A host app's screen (a list of grey rows) under the SDK's window.
class ReportWindowScene {
public:
    explicit ReportWindowScene(bool withFeedback = true, sys::UserInterfaceIdiom idiom = sys::UserInterfaceIdiom::Phone,
                               bool landscape = false)
        : host(qrntest::headlessDevice(idiom, landscape)) {
        // The windows journal counts from here: earlier tests' windows are not this scene's.
        Journal::shared().clear();
        host.application().setStatusBarOrientation(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                             : ui::InterfaceOrientation::Portrait);
        di::setDefaultInjector(di::createInjector(std::make_shared<QRNDefaultModule>()));
        QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
        // The path comes from a temporary factory, and the folder is made before any window or
        // screen is built.
        base::FileManager::defaultManager()->createDirectoryAtPath(QRNImageFactory().imagesFolderPath());

        appWindow = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        appWindow->setBackgroundColor(gfx::Color::whiteColor());
        // Rows are 40 points high at a pitch of 48, so 8 points of window show between them; the
        // last one starts at 30 + 11 * 48 = 558 and ends at 598.
        for (int row = 0; row < 12; ++row) {
            auto label = std::make_shared<ui::Label>();
            label->setText("Appliance " + std::to_string(row + 1));
            label->setFrame({16, 30.0 + row * 48, 280, 40});
            label->setBackgroundColor(gfx::Color::withWhite(row % 2 ? 0.92 : 0.85));
            appWindow->addSubview(label);
        }
        appWindow->makeKeyAndVisible();

        // The flag is set before the module receives the settings and the injector is made, so
        // whatever the injector builds from them starts with the right value.
        settings->setWithFeedback(withFeedback);
        auto module = std::make_shared<ReportWindowModule>();
        module->setSettings(settings);
        injector = di::createInjector(module);
        handler = std::dynamic_pointer_cast<QRNUIHandler>(injector->getObject<QRNUIHandling>());
        windows = injector->getObject<RecordingWindowManager>();
        windows->presenting = true;
        session = injector->getObject<RecordingSession>();
    }
    // A destructor's body runs before its fields are destroyed, so the host, the injector and both
    // windows still exist here. The call dereferences `windows`, which the constructor must have
    // filled.
    ~ReportWindowScene() { teardown.run(*windows, appWindow); }

    // Dark rows with white text, over which light marks on the screenshot show.
    void darkenApp() {
        appWindow->setBackgroundColor(gfx::Color::rgb(0x1F2A44));
        // Counts labels only: a subview of another kind is skipped without advancing it, so the
        // two dark shades keep alternating from the first label.
        int row = 0;
        for (const auto& view : appWindow->subviews()) {
            auto label = std::dynamic_pointer_cast<ui::Label>(view);
            if (!label) continue;
            label->setTextColor(gfx::Color::whiteColor());
            label->setBackgroundColor(gfx::Color::rgb(row++ % 2 ? 0x2C3E66 : 0x24345A));
        }
    }

    // Looks at the latest flashed controller only; null when nothing was flashed or when the
    // latest is of another class.
    std::shared_ptr<QRNReportControllerContainer> container() const {
        return windows->flashed.empty()
                   ? nullptr
                   : std::dynamic_pointer_cast<QRNReportControllerContainer>(windows->flashed.back());
    }
    ui::ViewControllerPtr screen() const {
        auto shown = container();
        return shown ? shown->currentViewController() : nullptr;
    }
    std::shared_ptr<QRNReportTypeChooserViewController> chooser() const {
        return std::dynamic_pointer_cast<QRNReportTypeChooserViewController>(screen());
    }

    // Fields are built in this order and destroyed in reverse. The recording sound provider is
    // therefore in place before the host starts and until after it is gone, and `sounds` must stay
    // above `soundScope`, which is built from it.
    testsupport::ReportWindowTeardown teardown;
    qrntest::EditionStrings strings;
    std::shared_ptr<RecordingSystemSounds> sounds = std::make_shared<RecordingSystemSounds>();
    sys::ScopedProvider<sys::SystemSoundProvider> soundScope{&sys::setSystemSoundProvider, sounds};
    host::HeadlessHost host;
    ui::WindowPtr appWindow;
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNUIHandler> handler;
    std::shared_ptr<RecordingWindowManager> windows;
    std::shared_ptr<RecordingSession> session;
};

}  // namespace reportwindowtest
