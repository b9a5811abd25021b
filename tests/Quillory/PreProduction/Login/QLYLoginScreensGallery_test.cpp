// Renders the login, users and test-cycle screens as a tester sees them, on a phone and a pad in
// both orientations, to PNGs in the build folder's "gallery/quillory" for a person to look at;
// each picture must hold more than its backdrop, and no control may leave the screen.

#include "Platform/Foundation/FileManager.h"
#include "Platform/Graphics/ImageContext.h"
#include "Quillory/PreProduction/Login/QLYLoginViewController.h"
#include "Quillory/PreProduction/QAMode/QLYQAModeHandler.h"
#include "Quillory/PreProduction/TestCycles/QLYTestCyclesViewController.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViewController.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"
#include "tests/Quillory/PreProduction/Login/QLYLoginScreensTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qly;

namespace {

// Made-up users, cached photos and hand-built screens are turned into one picture per screen,
// device and orientation. The list built here feeds both the photo cache and the users screen, so
// the avatar addresses agree. Most pictures go through the fixture's render(), which shows a
// screen, checks its controls, saves the picture and resets the window for the next one. The
// update alert is instead reached through the QA mode handler, from a session answer.
base::Value galleryUsers(int count) {
    // The modulo below must match the 30 names here. A count of 29 ends at "Cem"; a count above 30
    // would start again at "Ada" while the numbered emails and avatars stay distinct.
    static const char* first[] = {"Ada",   "Bruno", "Chloe", "Dmitri", "Elena", "Farid", "Greta", "Hiro",
                                  "Ines",  "Jonas", "Kira",  "Luca",   "Mina",  "Nils",  "Olga",  "Pavel",
                                  "Quinn", "Rosa",  "Sven",  "Tara",   "Umar",  "Vera",  "Wen",   "Xenia",
                                  "Yusuf", "Zoe",   "Amir",  "Bea",    "Cem",   "Dana"};
    base::Value users = base::Value::array();
    for (int i = 0; i < count; ++i)
        users.push_back({{"name", std::string(first[i % 30]) + " Tester"},
                         {"email", "user" + std::to_string(i) + "@example.org"},
                         {"avatar", "https://127.0.0.1:9/a" + std::to_string(i)}});
    // Added after the loop, so the list holds one entry more than count: 6 for 5, and 30 for 29.
    users.push_back({{"name", "Anonymous"}, {"email", QLYAnonymousUserEmail}, {"avatar", "https://127.0.0.1:9/anon"}});
    return users;
}

// Round-cornered coloured squares in the photo cache, so that every photo arrives at once.
void cacheGalleryPhotos(const base::Value& users) {
    // The colours repeat every four users, so users 0 and 4 get the same one.
    static const gfx::Color colours[] = {{0.95, 0.55, 0.2}, {0.55, 0.8, 0.25}, {0.55, 0.4, 0.8}, {0.2, 0.55, 0.9}};
    QLYDownloadUsersPhotoService photos;
    int i = 0;
    for (const auto& user : users) {
        auto context = gfx::Context::makeBitmap({50, 50}, 2, false);
        context->setFillColor(colours[i++ % 4]);
        context->fillRect({0, 0, 50, 50});
        auto png = context->makeImage()->pngData();
        // The file goes to the path that the photo service itself derives from the avatar address,
        // so the cache entry matches what the service looks up. Every user needs an "avatar"
        // string, because the result of the lookup is dereferenced directly.
        base::FileManager::defaultManager()->writeAtomically(
            photos.cachePathForURL(*base::stringFor(user, "avatar")),
            std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    }
}

using ScreenMaker = std::function<ui::ViewControllerPtr()>;

// The parameter pairs a gallery device with a flag that is true for landscape; both shape the
// host, the status bar and the picture's name.
class QLYLoginScreensGallery : public qlylogintest::QLYScreenTest,
                               public ::testing::WithParamInterface<std::tuple<testsupport::GalleryDevice, bool>> {
protected:
    QLYLoginScreensGallery()
        : QLYScreenTest(testsupport::headlessDevice(std::get<0>(GetParam()).idiom, std::get<1>(GetParam()))) {
        turnStatusBar(std::get<1>(GetParam()));
    }
    // Turns the bar back before the base destructor resets the window and the theme.
    ~QLYLoginScreensGallery() override { turnStatusBar(false); }

    // Takes a maker so that the screen is built inside the call, once the fixture has set up the
    // host and the theme.
    void render(const std::string& name, const ScreenMaker& make) {
        show(make());
        auto window = QLYWindowManager::window();
        // A failure here leaves only render(), not the calling test, so a following render() still
        // runs.
        ASSERT_TRUE(window);
        std::string file =
            name + "-" + std::get<0>(GetParam()).name + (std::get<1>(GetParam()) ? "-landscape" : "-portrait");
        // show() has let the animation end and laid out the window, so the frames checked are the
        // final ones.
        testsupport::expectControlsInside(*window, *window, file);
        saveGalleryPicture(file);
        // Without this, the next render() in the same test would start with this screen's window
        // still up.
        QLYWindowManager::reset();
    }
};

TEST_P(QLYLoginScreensGallery, Login) {
    render("login-empty", [] { return std::make_shared<QLYLoginViewController>("1.9.00 (1900)", nullptr); });
    render("login-saved", [] {
        return std::make_shared<QLYLoginViewController>(
            "1.9.00 (1900)", std::make_shared<QLYLoginDescriptor>("ada.tester@example.org", "secret"));
    });
}

TEST_P(QLYLoginScreensGallery, Users) {
    // The 24 below merely picks the file name: 5 gives "users-few" and 29 gives "users-many".
    for (int count : {5, 29}) {
        auto users = galleryUsers(count);
        // Has to come before the screen is made, so that the photos are already in the cache when
        // the list asks for them.
        cacheGalleryPhotos(users);
        render(count < 24 ? "users-few" : "users-many",
               [&] { return QLYUsersTableViewController::make(users, "1.9.00 (1900)", nullptr); });
    }
}

// The login answer of a testing-service run with an update: the update alert over the cycle list.
TEST_P(QLYLoginScreensGallery, TheUpdateAlertOverTheTestCycleList) {
    auto handler = QLYQAModeHandler::make();
    // The settings are handed to the handler before the session answer, which it handles with them
    // in place.
    auto settings = std::make_shared<QLYSettings>();
    settings->setApplicationVersionName(std::string("2.1"));
    settings->setApplicationVersionCode(std::string("210"));
    settings->setWithRovik(true);
    handler->setSettings(settings);
    handler->handleSessionDescriptor(std::make_shared<QLYSessionDescriptor>(base::Value{
        {"status", "OK"},
        {"bootstrap", {{"update", {{"link", "https://builds.example/app"}}}}},
        {"rv_test_cycles",
         base::Value::array({{{"name", "Smoke test"}, {"id", 12}}, {{"name", "Release candidate"}, {"id", 41}}})}}));
    host.advance(1.0);
    // Stops the test before saving if no view labelled "Install" is there, so a picture without
    // the alert can't pass for this one.
    ASSERT_TRUE(host.application().viewWithAccessibilityLabel("Install"));
    saveGalleryPicture(std::string("testcycles-update-alert-") + std::get<0>(GetParam()).name +
                       (std::get<1>(GetParam()) ? "-landscape" : "-portrait"));
    // This test doesn't use render(), so it closes the window itself.
    QLYWindowManager::reset();
}

TEST_P(QLYLoginScreensGallery, TestCycles) {
    render("testcycles-list", [] {
        auto screen = std::make_shared<QLYTestCyclesViewController>(std::vector<std::shared_ptr<QLYTestCycle>>{
            QLYTestCycle::testCycleWithName("Smoke test", base::Value(12)),
            QLYTestCycle::testCycleWithName("Regression 4.2", base::Value(40)),
            QLYTestCycle::testCycleWithName("Release candidate", base::Value(41))});
        return screen;
    });
    render("testcycles-entry", [] {
        auto screen = std::make_shared<QLYOfflineTestCycleViewController>();
        return screen;
    });
}

// Combine runs each test for every gallery device in both orientations.
INSTANTIATE_TEST_SUITE_P(Devices, QLYLoginScreensGallery,
                         ::testing::Combine(::testing::ValuesIn(testsupport::GalleryDevices), ::testing::Bool()),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the parts are joined without the hyphens used in the
                             // picture names, and a device's name must keep to those characters
                             // too.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Landscape" : "Portrait");
                         });

}  // namespace
