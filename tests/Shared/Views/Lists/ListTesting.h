#pragma once
// The inventory lists on the headless host: the app's storyboard, bundle and font, a window on a
// phone, a screen opened from the storyboard at the root of a navigation controller, and waits
// for the screen's fetch to settle (the lists fetch on other threads and apply on the main one).

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/RefreshControl.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/SearchBar.h"
#include "Platform/UIKit/SearchDisplayController.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/Window.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Views/Lists/FeedListViewController.h"
#include "Shared/Views/Lists/HeaderTitleView.h"
#include "tests/Shared/Application/AppTesting.h"
#include "tests/peers/LocalAppliance.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/PinnedZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace list_testing {

using PinnedZone = testsupport::PinnedZone;

// The texts of the tagged label of every row of a section.
inline std::vector<std::string> taggedTexts(ui::TableView& table, long section, long tag) {
    std::vector<std::string> texts;
    auto source = table.dataSource();
    for (long row = 0; row < table.numberOfRowsInSection(section); ++row) {
        auto cell = source->cellForRowAtIndexPath(table, {section, row});
        auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(tag));
        texts.push_back(label ? label->text().value_or("") : "?");
    }
    return texts;
}
inline std::vector<std::string> sectionTitles(ui::TableView& table) {
    std::vector<std::string> titles;
    auto source = table.dataSource();
    for (long section = 0; section < table.numberOfSections(); ++section) {
        titles.push_back(source->titleForHeaderInSection(table, section).value_or("(none)"));
    }
    return titles;
}

class ListTest : public app_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        vko::setLogSink([this](const std::string& message, const char*, int, const char*) {
            std::lock_guard lock(logMutex_);
            logged_.push_back(message);
            if (!base::Thread::isMainThread()) loggedOffMain_.push_back(message);
        });
        host = std::make_unique<host::HeadlessHost>();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        window->setBackgroundColor(gfx::Color::whiteColor());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // A screen the test pushed last may still be grouping its feed on a worker that logs into
        // this fixture: every list on the stack settles before the fixture goes.
        if (navigation) {
            for (const auto& controller : navigation->viewControllers()) {
                if (auto list = std::dynamic_pointer_cast<vko::FeedListViewController>(controller)) {
                    EXPECT_TRUE(settled(*list)) << "a list's fetch never ended";
                }
            }
            navigation.reset();
        }
        window.reset();
        // Cells count their members' states on workers, which would otherwise run on into the next
        // test or the process's exit.
        EXPECT_TRUE(base::dispatch::detail::waitUntilGlobalQueuesEmpty(30)) << "a worker's block never ended";
        peers::runMainLoopThroughPosted();
        AppTest::TearDown();
    }

    // A record of the demo appliance, or of a local appliance (its token saved by a logon).
    static vko::VKOPtr makeVKO(const std::string& name, const std::string& address, bool demo) {
        auto record = vko::managedObjectContext()->insertNewObject<vko::VKO>(vko::VKO::EntityName);
        record->setName(name);
        record->setAddress(address);
        record->setDemo(demo ? 1 : 0);
        return record;
    }
    vko::VKOPtr demoVKO() { return makeVKO("Demo VKO", "127.0.0.1", true); }
    // An appliance with no saved token: its link lookups answer nothing, without a request.
    vko::VKOPtr tokenlessVKO() { return makeVKO("Lab", "127.0.0.1", false); }
    vko::VKOPtr localVKO(const peers::LocalAppliance& appliance) {
        auto record = makeVKO("Local", appliance.address(), false);
        peers::LocalAppliance::Options accepted;
        record->setUsername(accepted.username);
        record->setPassword(accepted.password);
        auto token = vko::RESTHandler::sharedInstance()->login(record, true);
        EXPECT_TRUE(peers::runMainLoopUntil([&] { return !token.isPending(); }, 15));
        EXPECT_TRUE(token.isFulfilled());
        return record;
    }
    // As the appliance list leaves a record whose refresh has ended: every demo feed, or "NA".
    static void completeWithDemoFeeds(const vko::VKOPtr& record, const std::vector<std::string>& failed = {}) {
        vko::RestData data;
        for (const auto& kind : vko::FeedTypes) {
            bool na = std::find(failed.begin(), failed.end(), kind.type) != failed.end();
            data.emplace(kind.type,
                         na ? vko::Feed::notAvailable()
                            : vko::Feed(vko::RESTHandler::sharedInstance()->getDemoDataForContentType(kind.type)));
        }
        record->setRestData(std::move(data));
        record->setCompletedFetch(true);
    }

    // The scene made from the storyboard for the record, at the root of a navigation controller
    // in the window, and its first fetch settled.
    template <typename T>
    std::shared_ptr<T> open(const std::string& identifier, vko::SceneInputs inputs, bool settle = true) {
        auto board = ui::Storyboard::storyboardWithName(vko::MainStoryboardName);
        auto screen = std::dynamic_pointer_cast<T>(board->instantiateViewControllerWithIdentifier(identifier));
        EXPECT_TRUE(screen) << identifier;
        if (!screen) return nullptr;
        screen->receiveSceneInputs(inputs);
        navigation = ui::NavigationController::make(screen);
        window->setRootViewController(navigation);
        host->advance(0);
        if (settle) {
            EXPECT_TRUE(settled(*screen));
        }
        return screen;
    }

    // Until the screen has left "updating..." and its loading state: content or no content shown.
    bool settled(vko::FeedListViewController& screen) {
        peers::runMainLoopThroughPosted();
        bool done = peers::runMainLoopUntil([&] {
            auto subtitle = vko::headerSubtitleLabel(screen);
            return subtitle && subtitle->text() != vko::UpdatingSubtitle &&
                   !screen.fetchingActivityIndicator->isAnimating() &&
                   (!screen.tableView->isHidden() || !screen.noDataLabel->isHidden());
        });
        peers::runMainLoopThroughPosted();
        host->advance(0.5);
        return done;
    }
    static bool showsContent(vko::FeedListViewController& screen) {
        return !screen.tableView->isHidden() && screen.noDataLabel->isHidden() && screen.noDataImage->isHidden();
    }
    static bool showsNoContent(vko::FeedListViewController& screen) {
        auto item = screen.navigationItem()->rightBarButtonItem();
        return screen.tableView->isHidden() && !screen.noDataLabel->isHidden() && !screen.noDataImage->isHidden() &&
               item && item->systemItem() == ui::BarButtonSystemItem::Refresh;
    }
    static std::string subtitle(vko::FeedListViewController& screen) {
        return vko::headerSubtitleLabel(screen)->text().value_or("");
    }

    // Types into the screen's search bar (the results table then serves the matches).
    void search(vko::FeedListViewController& screen, const std::string& text) {
        screen.searchBar->setText("");
        ASSERT_TRUE(screen.searchBar->becomeFirstResponder());
        ASSERT_TRUE(host->typeText(text));
        host->advance(0.3);
    }
    ui::TableView& results(vko::FeedListViewController& screen) {
        return *screen.searchController->searchResultsTableView();
    }

    // Writes the window to build/gallery/vko/<name>.png once its animations ended.
    void snapshot(const std::string& name) {
        host->advance(0.5);
        saveGalleryPicture(name);
    }

    // Pushes the scene's list for the record, lets its link lookups take every connection the host
    // allows (the appliance holds their answers), then pops it: the lookups under way are cut off,
    // none is sent after (`lookupsSent` stays at that many), and nothing keeps the list.
    void expectLeavingCutsLookups(const std::string& scene, const vko::VKOPtr& record, peers::LocalAppliance& appliance,
                                  const std::function<size_t()>& lookupsSent) {
        std::weak_ptr<ui::ViewController> left;
        {
            auto list = std::dynamic_pointer_cast<vko::FeedListViewController>(
                ui::Storyboard::storyboardWithName(vko::MainStoryboardName)
                    ->instantiateViewControllerWithIdentifier(scene));
            ASSERT_TRUE(list);
            list->receiveSceneInputs({.vko = record});
            navigation = ui::NavigationController::make(std::make_shared<ui::ViewController>());
            window->setRootViewController(navigation);
            navigation->pushViewController(list, false);
            host->advance(0);
            left = list;
        }
        const size_t atOnce = static_cast<size_t>(base::URLSession::maximumConnectionsPerHost());
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return appliance.waitForHeld(atOnce, 0); }, 30))
            << "the lookups never started";
        navigation->popViewControllerAnimated(false);
        host->advance(1);
        // The lookups end while every answer they waited for is still held: they were cut off.
        EXPECT_TRUE(base::dispatch::detail::waitUntilGlobalQueuesEmpty(30)) << "the lookups went on after the list";
        EXPECT_EQ(lookupsSent(), atOnce) << "lookups sent after the list was left";
        EXPECT_TRUE(left.expired()) << "nothing keeps the list that was left";
        appliance.releaseHeld();
    }

    std::vector<std::string> logged() const {
        std::lock_guard lock(logMutex_);
        return logged_;
    }
    // How often the line was logged on another thread than the main one.
    size_t loggedOffMain(const std::string& line) const {
        std::lock_guard lock(logMutex_);
        return static_cast<size_t>(std::count(loggedOffMain_.begin(), loggedOffMain_.end(), line));
    }
    bool loggedLine(const std::string& line) const {
        auto lines = logged();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Whether a failure line of the method logged an answer of that status.
    bool loggedStatusFailure(int status, const std::string& method) const {
        auto lines = logged();
        const std::string head = "Error: Error Domain=VKOApplianceErrorDomain Code=" + std::to_string(status) + " ";
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(head) && line.ends_with(" - > " + method);
        });
    }

    ui::WindowPtr window;
    std::shared_ptr<ui::NavigationController> navigation;

private:
    mutable std::mutex logMutex_;
    std::vector<std::string> logged_;
    std::vector<std::string> loggedOffMain_;
};

}  // namespace list_testing
