/*
 * Builds storyboards in code and checks what comes out of them: scenes, segues, view loading and
 * the window an app gets at launch. A builder registered under a name fills a board with scenes,
 * segues and an initial scene, and the tests then instantiate controllers, tap cells or launch an
 * app from it. In the list and detail pair, the list hands over the selected text while the segue
 * is being prepared. The launch tests write an Info.json, point the main bundle at its folder and
 * only then launch. Registrations and the bundle path are set through static calls, so the tests
 * put them back afterwards.
 */
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Storyboard.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TableViewController.h"
#include "tests/Platform/UIKit/UIKitTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using uikit_testing::UIKitTest;

// Shared by the code that tags a label and the code that finds it again with viewWithTag.
constexpr long DetailLabelTag = 7;

class Detail : public ui::ViewController {
public:
    void loadView() override {
        auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 504});
        auto label = std::make_shared<ui::Label>(gfx::Rect{20, 20, 280, 30});
        label->setTag(DetailLabelTag);
        view->addSubview(label);
        setView(view);
    }
    // The label exists only once the view has been built, so it is looked up here. An item set
    // before that is waiting in detailItem, and configure now puts it on the label.
    void viewDidLoad() override {
        detailLabel = std::static_pointer_cast<ui::Label>(view()->viewWithTag(DetailLabelTag));
        configure();
    }
    // Works before and after the view loads. Before, detailLabel is still null and configure would
    // dereference it, so the text is just stored for viewDidLoad to apply.
    void setDetailItem(std::string item) {
        detailItem = std::move(item);
        if (isViewLoaded()) configure();
    }
    void configure() { detailLabel->setText(detailItem); }
    std::string detailItem;
    std::shared_ptr<ui::Label> detailLabel;
};

class Master : public ui::TableViewController {
public:
    void awakeFromNib() override { ++awoken; }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(objects.size()); }
    long numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
        // Used without a null check, which relies on the "master" scene having registered a
        // builder for "Cell" on this table.
        auto cell = table.dequeueReusableCellWithIdentifier("Cell", path);
        cell->textLabel()->setText(objects[static_cast<size_t>(path.row)]);
        return cell;
    }
    // The sender is recorded for any segue, ahead of the identifier test. For "showDetail" the
    // selected row is dereferenced, so a row must be selected when the segue runs, as it is after
    // a tap. The unchecked cast holds as long as that segue leads to the "detail" scene.
    void prepareForSegue(ui::StoryboardSegue& segue, const base::ObjectPtr& sender) override {
        senders.push_back(sender);
        if (segue.identifier() != "showDetail") return;
        auto row = tableView()->indexPathForSelectedRow();
        std::static_pointer_cast<Detail>(segue.destinationViewController())->setDetailItem(objects[row->row]);
    }
    std::vector<std::string> objects{"first", "second"};
    std::vector<base::ObjectPtr> senders;
    int awoken = 0;
};

class UIStoryboard : public UIKitTest {
protected:
    UIStoryboard() {
        ui::Storyboard::registerStoryboard("Main", [](ui::Storyboard& board) {
            // The list is made through the board, not directly, so that it too becomes a scene of
            // this storyboard with its identifier, its segues and its awakeFromNib call.
            board.registerScene("navigation", [](ui::Storyboard& b) {
                return ui::NavigationController::make(b.instantiateViewControllerWithIdentifier("master"));
            });
            board.registerScene("master", [](ui::Storyboard&) {
                auto master = std::make_shared<Master>();
                master->tableView()->registerCellBuilder("Cell", [](const std::string& id) {
                    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, id);
                    // Ties a tap on the cell to the segue, which is why Master needs no
                    // didSelectRowAtIndexPath of its own.
                    cell->setSegueIdentifier("showDetail");
                    return cell;
                });
                return master;
            });
            board.registerScene("detail", [](ui::Storyboard&) { return std::make_shared<Detail>(); });
            // Both segues lead to the same scene and differ in kind: the push ends up on top of
            // the navigation stack, the modal one as the presentedViewController.
            board.registerSegue("master", "showDetail", {"detail", ui::SegueKind::Push, nullptr});
            board.registerSegue("master", "showAbout", {"detail", ui::SegueKind::Modal, nullptr});
            board.setInitialScene("navigation");
        });
    }
    ~UIStoryboard() override { ui::Storyboard::registerStoryboard("Main", nullptr); }

    // The exception's reason, empty when none was raised.
    template <typename F>
    static std::string reasonOf(F&& f) {
        // Other exception types pass through to the test framework. A wrong name fails the test
        // but the reason is still returned, so the caller's comparison also runs.
        try {
            f();
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException");
            return e.reason();
        }
        return {};
    }
};

TEST_F(UIStoryboard, TheInitialSceneAndATappedPrototypeCellsSegue) {
    auto board = ui::Storyboard::storyboardWithName("Main");
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(board->instantiateInitialViewController());
    ASSERT_TRUE(nav);
    auto master = std::dynamic_pointer_cast<Master>(nav->topViewController());
    ASSERT_TRUE(master);
    EXPECT_EQ(master->awoken, 1);
    EXPECT_EQ(master->sceneIdentifier(), "master");
    EXPECT_EQ(master->storyboard(), board);
    makeWindow()->setRootViewController(nav);
    advance(0);

    // Row 1 holds "second". The tap selects the row and performs the cell's segue, prepareForSegue
    // passes the text on, and the detail label shows it once its view has loaded.
    ASSERT_TRUE(host.tap(master->tableView()->cellForRowAtIndexPath({0, 1})));
    auto detail = std::dynamic_pointer_cast<Detail>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->detailLabel->text(), "second");
    ASSERT_EQ(master->senders.size(), 1u);
    EXPECT_EQ(master->senders[0], master->tableView()->cellForRowAtIndexPath({0, 1}));
}

TEST_F(UIStoryboard, ASegueByIdentifierInCodePresentsModally) {
    auto board = ui::Storyboard::storyboardWithName("Main");
    auto master = std::static_pointer_cast<Master>(board->instantiateViewControllerWithIdentifier("master"));
    // The list is the window's root without a navigation controller around it, which a modal segue
    // does not need.
    makeWindow()->setRootViewController(master);
    master->performSegueWithIdentifier("showAbout", nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<Detail>(master->presentedViewController()));
}

// An app that keeps a window of its own, which the launch fills from the main storyboard; it
// records what it found.
class OwnWindowApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        // Taken inside the callback, since the state at this moment is what the test is about: the
        // root is already in place but the window is not yet shown.
        rootAtLaunch = window_->rootViewController();
        visibleAtLaunch = !window_->isHidden();
        return true;
    }
    ui::WindowPtr window() const override { return window_; }
    ui::WindowPtr window_ = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    ui::ViewControllerPtr rootAtLaunch;
    // Starts as true so that the later expectation of false can pass only if the launch callback
    // has run.
    bool visibleAtLaunch = true;
};

TEST_F(UIStoryboard, LaunchPutsTheMainStoryboardsInitialSceneInTheDelegatesWindowAndShowsIt) {
    testsupport::TempHome folder;
    // The folder itself plays the bundle, so Info.json has to lie directly in it and be written
    // before the launch reads it.
    ASSERT_TRUE(base::FileManager::defaultManager()->createFileAtPath(folder.pathFor("Info.json"),
                                                                      R"({"UIMainStoryboardFile": "Main"})"));
    base::Bundle::setMainBundlePath(folder.path());
    auto app = std::make_shared<OwnWindowApp>();
    EXPECT_TRUE(host.launch(app));
    // Reset before the second launch below, which must find no storyboard name.
    base::Bundle::setMainBundlePath("");
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::NavigationController>(app->rootAtLaunch));
    EXPECT_FALSE(app->visibleAtLaunch) << "the window is shown after the delegate has heard of the launch";
    EXPECT_TRUE(app->window_->isKeyWindow());
    EXPECT_EQ(app->window_->rootViewController(), app->rootAtLaunch);

    // Without the key, the launch leaves the window alone.
    auto plain = std::make_shared<OwnWindowApp>();
    EXPECT_TRUE(host.application().launch(plain));
    EXPECT_FALSE(plain->rootAtLaunch);
    EXPECT_TRUE(plain->window_->isHidden());
}

TEST_F(UIStoryboard, UnknownNamesRaiseAnExceptionNamingThem) {
    auto board = ui::Storyboard::storyboardWithName("Main");
    EXPECT_EQ(reasonOf([&] { board->instantiateViewControllerWithIdentifier("loginViewController"); }),
              "Storyboard (Main) doesn't contain a view controller with identifier 'loginViewController'");
    EXPECT_EQ(reasonOf([] { ui::Storyboard::storyboardWithName("Other"); }),
              "Could not find a storyboard named 'Other'");
    auto master = board->instantiateViewControllerWithIdentifier("master");
    // Only the quoted name is looked for, leaving the rest of the wording free. If nothing is
    // raised, reasonOf returns an empty string, the search finds nothing and the check fails.
    EXPECT_NE(reasonOf([&] { master->performSegueWithIdentifier("showMainView", nullptr); }).find("'showMainView'"),
              std::string::npos);
    // A controller made in code has no segues at all.
    auto plain = std::make_shared<ui::ViewController>();
    EXPECT_NE(reasonOf([&] { plain->performSegueWithIdentifier("showDetail", nullptr); }).find("no segue"),
              std::string::npos);
}

// Says what it found of its scene's views when its own view loaded.
class Outlets : public ui::ViewController {
public:
    // Tells three outcomes apart: the label's text, an empty string for a label without text, and
    // "(none)" when viewDidLoad ran before the label was connected.
    void viewDidLoad() override { labelAtLoad = label.lock() ? label.lock()->text().value_or("") : "(none)"; }
    // Weak, because the view hierarchy owns the label. It can be locked after the loader returns
    // only if the scene's view has kept the label as a subview.
    std::weak_ptr<ui::Label> label;
    std::string labelAtLoad;
};

TEST_F(UIStoryboard, ASceneLaysItsViewsAndOutletsWhenTheViewLoadsBeforeViewDidLoad) {
    int loads = 0;
    // Made directly and not entered under a name, so nothing has to be unregistered at the end.
    // The builders below capture loads by reference, which works because loads is declared first
    // and so outlives the board and the controller.
    auto board = std::make_shared<ui::Storyboard>("Scenes");
    board->registerScene("outlets", [&loads](ui::Storyboard&) {
        auto controller = std::make_shared<Outlets>();
        controller->setSceneViewLoader([&loads](ui::ViewController& c) {
            ++loads;
            auto label = std::make_shared<ui::Label>(gfx::Rect{20, 20, 200, 30});
            label->setText("laid out");
            label->setTag(DetailLabelTag);
            // Calls view() while that view is still being loaded, so the controller must already
            // have its plain view by now. The count at the end shows that this nested call does
            // not start a second load.
            c.view()->addSubview(label);
            static_cast<Outlets&>(c).label = label;
        });
        return controller;
    });
    auto controller = std::static_pointer_cast<Outlets>(board->instantiateViewControllerWithIdentifier("outlets"));
    EXPECT_FALSE(controller->isViewLoaded()) << "made from its scene, not yet on screen";
    EXPECT_EQ(loads, 0);
    // The first request for the view is what sets off the loader and then viewDidLoad.
    auto view = controller->view();
    EXPECT_EQ(view->viewWithTag(DetailLabelTag), controller->label.lock());
    EXPECT_EQ(controller->labelAtLoad, "laid out");
    controller->view();
    EXPECT_EQ(loads, 1) << "laid out once";
}

// Hears whether the main storyboard's window came before the launch, and keeps it.
class StoryboardApp : public ui::ApplicationDelegate {
public:
    void setWindow(ui::WindowPtr window) override { window_ = std::move(window); }
    ui::WindowPtr window() const override { return window_; }
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        // True only if setWindow was called before this callback, as window_ starts out null.
        hadWindowAtLaunch = window_ != nullptr;
        return true;
    }
    bool hadWindowAtLaunch = false;

private:
    ui::WindowPtr window_;
};

TEST(UIMainStoryboard, TheInformationDictionaryNamesTheWindowsRootForTheIdiom) {
    struct Case {
        const char* name;
        bool pad;
        const char* info;
        const char* root;  // the title of the root controller, none: no window from a storyboard
    };
    // On a pad the "~ipad" key wins and the common key is the fallback; on a phone the "~ipad" key
    // is ignored. An empty name counts as no name: the launch succeeds without a window.
    const Case cases[] = {
        {"phone, one name", false, R"({"UIMainStoryboardFile":"Phone"})", "phone"},
        {"phone, both names", false, R"({"UIMainStoryboardFile":"Phone","UIMainStoryboardFile~ipad":"Pad"})", "phone"},
        {"pad, both names", true, R"({"UIMainStoryboardFile":"Phone","UIMainStoryboardFile~ipad":"Pad"})", "pad"},
        {"pad, the common name only", true, R"({"UIMainStoryboardFile":"Phone"})", "phone"},
        {"no name", false, R"({"CFBundleIdentifier":"plain"})", nullptr},
        {"an empty name", true, R"({"UIMainStoryboardFile~ipad":""})", nullptr},
    };
    for (const char* name : {"Phone", "Pad"}) {
        // Captures the pointer by value. It points to a string literal, which lives as long as the
        // program, so the builder may run long after this loop has ended.
        ui::Storyboard::registerStoryboard(name, [name](ui::Storyboard& board) {
            board.registerScene("root", [name](ui::Storyboard&) {
                auto root = std::make_shared<ui::ViewController>();
                // Wrapping one side in std::string compares the characters; two plain const char
                // pointers would be compared by address.
                root->setTitle(name == std::string("Pad") ? "pad" : "phone");
                return root;
            });
            board.setInitialScene("root");
        });
    }
    testsupport::TempHome home;
    const std::string bundle = home.pathFor("App.bundle");
    std::filesystem::create_directories(bundle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the file truncates what the previous case wrote, and the temporary stream closes
        // at the end of the statement, so the text is complete on disk before the launch.
        std::ofstream(bundle + "/Info.json") << c.info;
        base::Bundle::setMainBundlePath(bundle);
        // A new host for each case, since the screen passed here decides between phone and pad. It
        // is made after the bundle path is set.
        host::HeadlessHost host(c.pad ? uikit_testing::padScreenAtScaleOne() : uikit_testing::screenAtScaleOne());
        auto app = std::make_shared<StoryboardApp>();
        ASSERT_TRUE(host.launch(app));
        if (!c.root) {
            EXPECT_FALSE(app->window());
            EXPECT_FALSE(host.application().keyWindow());
        } else {
            ASSERT_TRUE(app->window());
            EXPECT_TRUE(app->hadWindowAtLaunch);
            EXPECT_EQ(host.application().keyWindow(), app->window());
            EXPECT_FALSE(app->window()->isHidden());
            EXPECT_EQ(app->window()->frame(), ui::Screen::mainScreen()->bounds());
            ASSERT_TRUE(app->window()->rootViewController());
            EXPECT_EQ(app->window()->rootViewController()->title(), c.root);
        }
        base::Bundle::setMainBundlePath("");
    }

    // A name no storyboard was registered under stops the launch.
    std::ofstream(bundle + "/Info.json") << R"({"UIMainStoryboardFile":"Missing"})";
    base::Bundle::setMainBundlePath(bundle);
    {
        // The inner block ends the host's life before the bundle path and the registrations are
        // taken back.
        host::HeadlessHost host(uikit_testing::screenAtScaleOne());
        EXPECT_THROW(host.launch(std::make_shared<StoryboardApp>()), base::Exception);
    }
    base::Bundle::setMainBundlePath("");
    ui::Storyboard::registerStoryboard("Phone", nullptr);
    ui::Storyboard::registerStoryboard("Pad", nullptr);
}

}  // namespace
