// The console app's transitions played in the desktop window's kept frame, on a phone and a pad: a
// push and its pop, the "Add VKO" sheet up and down, a modal screen in and out; every frame shown
// equals a fresh snapshot of the same moment.

#include "tests/Shared/Views/VKOs/ApplianceListTesting.h"
#include "tests/support/DesktopFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Device {
    const char* name;
    sys::UserInterfaceIdiom idiom;
    double width, height, scale;
};

class TransitionFrames : public appliance_testing::ApplianceListTest, public testing::WithParamInterface<Device> {
protected:
    void TearDown() override {
        frames.reset();
        ApplianceListTest::TearDown();
    }
    // As AppTest::launch, with the desktop's frames kept from before the app's first window.
    void launchWithFrames() {
        const Device device = GetParam();
        host::HostOptions options;
        options.profile.idiom = device.idiom;
        options.profile.screenWidth = device.width;
        options.profile.screenHeight = device.height;
        // A pad at a pixel a point keeps comparing whole frames quick.
        options.profile.screenScale = device.scale;
        host.reset();
        host = std::make_unique<host::HeadlessHost>(options);
        frames = std::make_unique<testsupport::DesktopFrames>(options.profile);
        ASSERT_TRUE(frames->opened()) << frames->failure();
        vko::RESTHandler::sharedInstance()->setVkoList(
            vko::RESTHandler::sharedInstance()->fetchVKOs().value_or(std::vector<vko::VKOPtr>{}));
        ASSERT_TRUE(host->launch(delegate));
        ASSERT_TRUE(frames->play(*host, 2, "the launch"));
    }

    std::unique_ptr<testsupport::DesktopFrames> frames;
};

TEST_P(TransitionFrames, TheKeptFrameEqualsAFreshSnapshotThroughPushSheetAndModal) {
    storeVKO("Lab", "127.255.0.1", false, "operator", std::string("lab-pw"));
    storeVKO("Demo", "demo", true);
    ASSERT_NO_FATAL_FAILURE(launchWithFrames());
    auto nav = listNavigation();
    ASSERT_TRUE(nav && list());

    const std::string folder = std::string(VKO_GALLERY_DIR) + "/frames";
    const std::string device = GetParam().name;
    list()->openSettings();
    ASSERT_TRUE(frames->play(*host, 0.15, "the push of the settings"));
    frames->saveFrame(folder, "push-" + device);
    ASSERT_TRUE(frames->play(*host, 0.85, "the push of the settings"));
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    nav->popViewControllerAnimated(true);
    ASSERT_TRUE(frames->play(*host, 1, "the pop back to the list"));

    list()->addVKO();
    ASSERT_TRUE(frames->play(*host, 0.2, "the sheet coming up"));
    frames->saveFrame(folder, "sheet-" + device);
    ASSERT_TRUE(frames->play(*host, 0.8, "the sheet coming up"));
    auto form = editor();
    ASSERT_TRUE(form);
    ASSERT_TRUE(host->tap(form->nameField));
    ASSERT_TRUE(frames->play(*host, 0.5, "a field taking the focus"));
    frames->saveFrame(folder, "sheet-focused-" + device);
    form->cancel();
    ASSERT_TRUE(frames->play(*host, 1, "the sheet going down"));
    ASSERT_FALSE(editor());

    auto modal = list()->storyboard()->instantiateViewControllerWithIdentifier("versionViewController");
    ASSERT_TRUE(modal);
    list()->presentViewController(modal, true, nullptr);
    ASSERT_TRUE(frames->play(*host, 0.2, "the modal coming in"));
    frames->saveFrame(folder, "modal-" + device);
    ASSERT_TRUE(frames->play(*host, 0.8, "the modal coming in"));
    modal->dismissViewControllerAnimated(true, nullptr);
    ASSERT_TRUE(frames->play(*host, 1, "the modal going"));
    EXPECT_GT(frames->compared(), 40);
}

INSTANTIATE_TEST_SUITE_P(Devices, TransitionFrames,
                         testing::Values(Device{"Phone", sys::UserInterfaceIdiom::Phone, 320, 568, 2},
                                         Device{"Pad", sys::UserInterfaceIdiom::Pad, 768, 1024, 1}),
                         [](const testing::TestParamInfo<Device>& info) { return std::string(info.param.name); });

}  // namespace
