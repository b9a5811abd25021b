// The passcode screen, the passcode form and the settings screen.
#include "Platform/Components/SemiModal/SemiModal.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Host/Run.h"
#include "Platform/Services/Keychain.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Views/Settings/AboutViewControllers.h"
#include "Shared/Views/Settings/LoginViewController.h"
#include "Shared/Views/Settings/Passcode.h"
#include "Shared/Views/Settings/PasswordCreationViewController.h"
#include "Shared/Views/Settings/SettingsViewController.h"
#include "Shared/Views/VKOs/VKOListViewController.h"
#include "tests/Shared/Application/AppTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>

namespace {

using app_testing::AppTest;

// Drives the passcode gate, the passcode form and the settings screen through the running app on a
// headless host. The tests put a passcode and the requirement flag into the keychain and the
// defaults, launch or show a screen, act on its controls, then read the window's root, the alerts
// and the stored values. That stored state has to be in place before a screen appears, because the
// gate decides on appearing whether it stays or hands over to the main view. Time moves when a
// test advances the host, so animations and alerts need an advance before they are checked.
class PasscodeTest : public AppTest {
protected:
    // The app past its first start, on its appliance list.
    void SetUp() override {
        AppTest::SetUp();
        // A missing first-start mark sends the gate down another path, so the tests start with it
        // set. The appearance test overwrites it for each of its cases.
        defaults()->setBool(true, vko::InitialLoadKey);
        defaults()->setBool(true, vko::ShowedPreviewKey);
    }

    std::shared_ptr<ui::Storyboard> board() const {
        return ui::Storyboard::storyboardWithName(vko::MainStoryboardName);
    }

    // A new passcode screen at the window's root, shown and past its first animation.
    std::shared_ptr<vko::LoginViewController> showGate() {
        // The cast is unchecked, so the scene identifier has to build this very class.
        auto gate = std::static_pointer_cast<vko::LoginViewController>(
            board()->instantiateViewControllerWithIdentifier(vko::LoginViewController::SceneIdentifier));
        delegate->window()->setRootViewController(gate);
        // During this advance the gate may replace itself with the main view. The returned pointer
        // keeps the screen alive, so its controls can be read even when it is no longer the root.
        host->advance(1.5);
        return gate;
    }
    // The app launched behind a passcode: its gate.
    std::shared_ptr<vko::LoginViewController> launchGated(sys::DeviceProfile profile = {}) {
        // Forgetting the window first lets a test launch several times in a loop. The passcode and
        // the flag must be set before the launch, since with either one missing the gate would
        // lead straight on. The value "x" is a placeholder: a login compares with what is stored
        // at that moment, so tests replace it afterwards.
        vko::AppDelegate::forgetWindowForTesting();
        vko::setStoredPasscode("x");
        vko::setRequirePassword(true);
        launch(profile);
        // Null when the root is not the gate, which is why callers assert the result before using
        // it.
        return rootAs<vko::LoginViewController>();
    }
    bool onMainView() const { return rootAs<ui::TabBarController>() != nullptr; }

    // The settings screen pushed from the list.
    std::shared_ptr<vko::SettingsViewController> openSettings() {
        // Needs the app on its main view, because the tab bar controller and its first navigation
        // controller are used unchecked. The push gets one second to finish; if the settings are
        // not on top by then, the cast gives null and the caller's assertion stops the test.
        auto tabs = rootAs<ui::TabBarController>();
        auto nav = std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
        std::static_pointer_cast<vko::VKOListViewController>(nav->viewControllers()[0])->openSettings();
        host->advance(1);
        return std::dynamic_pointer_cast<vko::SettingsViewController>(nav->topViewController());
    }
    // Null when no sheet is up, so the same call both fetches the form and proves that it has
    // closed.
    std::shared_ptr<vko::PasswordCreationViewController> formOf(const std::shared_ptr<vko::SettingsViewController>& s) {
        return std::dynamic_pointer_cast<vko::PasswordCreationViewController>(semimodal::semiModalViewController(s));
    }
    double sheetHeight(const std::shared_ptr<vko::SettingsViewController>& s) {
        auto form = formOf(s);
        // No real sheet has a height of -1, so a missing form fails the height comparison instead
        // of crashing it.
        return form ? form->view()->frame().height() : -1;
    }
};

TEST_F(PasscodeTest, EachAppearanceSetsUpThePasscodeStateAndLeadsOnWhenNoneIsRequired) {
    struct Case {
        const char* name;
        bool initialLoad;
        // Nothing stored and an empty passcode are different states: nullopt means no keychain
        // entry, "" an entry without text. Both count as no passcode, but the gate leaves each as
        // it found it unless this is a first start.
        std::optional<std::string> passcode;
        bool require;
        std::optional<std::string> passcodeAfter;
        bool requireAfter;
        bool mainView;
    };
    // The gate stays when a passcode with text is stored and required. With nothing stored but the
    // flag set, the flag drops to false and the main view comes. With "1234" stored and the flag
    // off, the main view comes too and "1234" is kept. A real first start ends with an empty
    // passcode stored.
    const Case cases[] = {
        {"first start", false, std::nullopt, false, "", false, true},
        // Not a first start after all: a passcode is there, and it is never erased by a guess.
        {"no first-start mark but a passcode", false, "1234", true, "1234", true, false},
        {"a passcode required", true, "1234", true, "1234", true, false},
        {"required but none stored", true, std::nullopt, true, std::nullopt, false, true},
        {"required but empty", true, "", true, "", false, true},
        {"stored but not required", true, "1234", false, "1234", false, true},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults()->setBool(c.initialLoad, vko::InitialLoadKey);
        if (c.passcode)
            vko::setStoredPasscode(*c.passcode);
        else
            vko::removeStoredPasscode();
        // The state is complete before the new gate appears. The app is launched once, and each
        // case puts a fresh gate into the same window.
        vko::setRequirePassword(c.require);
        auto gate = showGate();
        EXPECT_EQ(vko::storedPasscode(), c.passcodeAfter);
        EXPECT_EQ(vko::requirePassword(), c.requireAfter);
        EXPECT_EQ(onMainView(), c.mainView);
        // The controls come in either way, once per screen.
        EXPECT_FALSE(gate->passwordLabel->isHidden());
        EXPECT_FALSE(gate->resetPasswordButton->isHidden());
        // The first-start case ends with this cleared as well, so it does not tell afterwards
        // which path was taken.
        EXPECT_FALSE(gate->isFirstLaunch);
        EXPECT_EQ(gate->spaceToPassword.constant(), 200);
        EXPECT_EQ(gate->passwordTextField->layer()->borderWidth(), 1.0);
    }
}

TEST_F(PasscodeTest, TheLogoEndsAtAQuarterOfTheHeightOnTheTallPhoneAndAThirdElsewhere) {
    struct Case {
        const char* device;
        double share;
    };
    // The share divides the height of the gate's view: at a height of 600, a share of 4 puts the
    // logo constant at 150 and a share of 3 at 200.
    const Case cases[] = {{"phone-tall", 4}, {"phone", 3}, {"pad", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The profile is dereferenced unchecked, so each name in the table must be a known device.
        auto gate = launchGated(*host::deviceProfileNamed(c.device));
        ASSERT_TRUE(gate);
        double height = gate->view()->bounds().height();
        EXPECT_EQ(gate->logoYAlignment.constant(), height / c.share);
        // Every control is on screen.
        EXPECT_LE(gate->resetPasswordButton->frame().maxY(), height);
    }
}

TEST_F(PasscodeTest, TheKeyboardMovesTheControlsUpAndBack) {
    auto gate = launchGated();
    ASSERT_TRUE(gate);
    // Focusing the field brings up the keyboard, and half a second covers the animation. The
    // spacing goes from 200 to 50, so the controls rise by 150 points; the button's lower edge may
    // touch the keyboard but not reach under it.
    ASSERT_TRUE(host->tap(gate->passwordTextField));
    host->advance(0.5);
    EXPECT_EQ(gate->spaceToPassword.constant(), 50);
    EXPECT_LE(gate->loginButton->frame().maxY(), host->application().keyboardFrame().minY()) << "above the keyboard";
    gate->hideKeyboardOnTouch();
    host->advance(0.5);
    EXPECT_EQ(gate->spaceToPassword.constant(), 200);
}

TEST_F(PasscodeTest, LoginLeadsOnOnlyForTheExactPasscode) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        const char* typed;
        bool passes;
    };
    // The comparison neither trims nor folds case. In the last row an empty field meets an absent
    // passcode, and the two must not count as a match.
    const Case cases[] = {
        {"the passcode", "s3cret", "s3cret", true},
        {"a trailing space", "s3cret", "s3cret ", false},
        {"another case", "s3cret", "S3CRET", false},
        {"nothing stored", std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = launchGated();
        ASSERT_TRUE(gate);
        // The passcode is exchanged after the launch. Removing it earlier would make the gate lead
        // on by itself in the last case, and the login would go untested.
        if (c.stored)
            vko::setStoredPasscode(*c.stored);
        else
            vko::removeStoredPasscode();
        gate->passwordTextField->setText(std::string(c.typed));
        gate->performLogin();
        host->advance(0.5);
        EXPECT_EQ(onMainView(), c.passes);
        // After a successful login there is no alert to look for. A refused one has to explain
        // itself and empty the field.
        if (c.passes) continue;
        expectAlert(gate, "Login Failed", "Incorrect Credentials", {"OK"});
        EXPECT_EQ(gate->passwordTextField->text(), "");
    }
}

// A keychain that cannot be read now (a keyring left locked; here a folder where its file belongs)
// may hold the passcode: the gate stays, and a login says why it cannot succeed.
TEST_F(PasscodeTest, AKeychainThatCannotBeReadKeepsTheGateAndSaysWhy) {
    launch();
    vko::removeStoredPasscode();
    const std::filesystem::path store = sys::Keychain::storePath();
    // The file must go first, because a folder cannot be created where a file already exists.
    std::filesystem::remove(store);
    std::filesystem::create_directories(store);
    // Proves that the folder really blocks reading; without this the rest could pass for the wrong
    // reason.
    ASSERT_FALSE(sys::Keychain::canBeRead());
    vko::setRequirePassword(true);
    auto gate = showGate();
    // Here the flag survives, unlike the case where the keychain can be read and holds nothing,
    // which switches the requirement off. An unreadable passcode is not treated as an absent one.
    EXPECT_TRUE(vko::requirePassword());
    EXPECT_FALSE(onMainView());
    gate->passwordTextField->setText(std::string("4711"));
    gate->performLogin();
    host->advance(0.5);
    EXPECT_FALSE(onMainView());
    expectAlert(gate, "Login Failed",
                "The passcode could not be read from the keychain. Unlock your keyring and try again, or tap Reset "
                "Passcode to clear all of myVKO's data.",
                {"OK"});
    std::filesystem::remove(store);
}

// Typing a passcode and Return is the same as the button.
TEST_F(PasscodeTest, ReturnLogsInAndReturnOnTheFormsLastFieldSavesIt) {
    auto gate = launchGated();
    ASSERT_TRUE(gate);
    vko::setStoredPasscode("s3cret");
    ASSERT_TRUE(host->tap(gate->passwordTextField));
    ASSERT_TRUE(host->typeText("s3cret\n"));
    host->advance(0.5);
    EXPECT_TRUE(onMainView());

    auto settings = openSettings();
    ASSERT_TRUE(settings);
    // Row 1 of section 0 is the passcode row; selecting it through the table's delegate opens the
    // form as a tap would.
    settings->tableView()->delegate()->didSelectRowAtIndexPath(*settings->tableView(), {0, 1});
    host->advance(1);
    auto form = formOf(settings);
    ASSERT_TRUE(form);
    // Typed text goes to the focused field, so the first field has to be tapped. With "s3cret"
    // stored, the current passcode is needed before the new one, which is then typed twice.
    ASSERT_TRUE(host->tap(form->oldPassword));
    // Each Return moves on to the next field; the last one saves.
    ASSERT_TRUE(host->typeText("s3cret\nnew-pc\nnew-pc\n"));
    host->advance(1);
    EXPECT_EQ(vko::storedPasscode(), std::optional<std::string>("new-pc"));
    EXPECT_FALSE(formOf(settings)) << "saved forms close";
}

TEST_F(PasscodeTest, TheResetAsksFirstThenClearsEveryPieceOfTheAppsData) {
    auto gate = launchGated();
    auto context = vko::managedObjectContext();
    std::vector<vko::VKOPtr> records;
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
        auto record = context->insertNewObject<vko::VKO>(vko::VKO::EntityName);
        record->setName(std::string("VKO ") + address);
        record->setAddress(std::string(address));
        record->setPassword(std::string("pw"));
        vko::saveTokenForAddress("token", address);
        records.push_back(record);
    }
    ASSERT_TRUE(context->save());
    vko::RESTHandler::sharedInstance()->setVkoList(records);
    // One value goes into the app's own defaults and one into a separate suite. The reset has to
    // clear the first and leave the second alone.
    defaults()->setString("kept elsewhere?", "someKey");
    auto otherSuite = base::UserDefaults::suite("qa.tester@example.com");
    otherSuite->setString("hash", "QRNWelcomeMessageDefaultsKey");
    ASSERT_TRUE(gate);
    // The first round answers Cancel, which shows that the question alone deletes nothing. The
    // second round answers OK on a newly opened alert.
    gate->resetPassword();
    host->advance(0.5);
    auto ask = expectAlert(gate, "Reset Application?", "Resetting your password will clear all application data",
                           {"OK", "Cancel"});
    ASSERT_TRUE(ask);
    ASSERT_TRUE(host->tap(ask->panel()->viewWithAccessibilityLabel("Cancel")));
    host->advance(0.5);
    EXPECT_EQ(vko::RESTHandler::sharedInstance()->vkoList().size(), 3u) << "Cancel changes nothing";

    gate->resetPassword();
    host->advance(0.5);
    ASSERT_TRUE(host->tap(alertOver(gate)->panel()->viewWithAccessibilityLabel("OK")));
    host->advance(0.5);
    // The main list's first refresh may already have saved its new demo appliance; nothing else is left.
    for (const auto& name : namesOnDisk())
        EXPECT_EQ(name, vko::DemoVKOName) << "the store still holds an old appliance";
    EXPECT_FALSE(defaults()->objectForKey("someKey"));
    EXPECT_FALSE(defaults()->objectForKey(vko::ShowedPreviewKey));
    EXPECT_EQ(base::UserDefaults::suite("qa.tester@example.com")->stringForKey("QRNWelcomeMessageDefaultsKey"), "hash");
    // Passwords and tokens are looked up by address, apart from the records, so an empty store
    // would not prove that they are gone.
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
        EXPECT_FALSE(sys::Keychain::passwordForService(vko::AppliancePasswordService, address));
        EXPECT_FALSE(vko::savedTokenForAddress(address));
    }
    EXPECT_FALSE(vko::hasStoredPasscode());
    EXPECT_FALSE(vko::requirePassword());
    ASSERT_TRUE(onMainView());
    // The list starts over: the demo appliance again (not yet saved), and the intro.
    auto list = vko::RESTHandler::sharedInstance()->vkoList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0]->isDemo());
    EXPECT_TRUE(rootAs<ui::TabBarController>()->view()->viewWithAccessibilityLabel("Intro"));
}

TEST_F(PasscodeTest, AResetWhoseSavesFailLeavesAnEmptyStoreBehindAll) {
    launch();
    auto context = vko::managedObjectContext();
    auto record = context->insertNewObject<vko::VKO>(vko::VKO::EntityName);
    record->setName(std::string("Kept?"));
    record->setAddress(std::string("10.0.0.9"));
    ASSERT_TRUE(context->save());
    vko::RESTHandler::sharedInstance()->setVkoList({record});
    // Another connection holds the store, so no save can go through.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(home.pathFor("Documents/Orvenda.sqlite").c_str(), &holder), SQLITE_OK);
    // An exclusive transaction locks the database file against writes from other connections, so
    // the app's saves fail for as long as it is open.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto gate = std::static_pointer_cast<vko::LoginViewController>(
        board()->instantiateViewControllerWithIdentifier(vko::LoginViewController::SceneIdentifier));
    // Called directly on a gate that is not in the window, which skips the confirmation question.
    gate->resetApplicationData();
    // The lock is released before the check, because reading the names needs access to the store.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(namesOnDisk().empty()) << "the old store and its record are gone";
}

TEST_F(PasscodeTest, TheFormValidatesTheCurrentPasscodeAndTwoFilledNewOnes) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        const char* old;
        const char* update;
        const char* verify;
        // Validation and saving are separate checks. With "abc" and "abd" both new fields are
        // filled, so the form validates, but saving compares them and refuses.
        bool valid;
        bool saves;
    };
    // With "old" stored, typing "OLD" as the current passcode already fails validation. In the
    // last row the stored passcode is empty, so "whatever" is ignored and "n" is saved.
    const Case cases[] = {
        {"first passcode", std::nullopt, "", "abc", "abc", true, true},
        {"first passcode, differing", std::nullopt, "", "abc", "abd", true, false},
        {"first passcode, one empty", std::nullopt, "", "abc", "", false, false},
        {"change", "old", "old", "new", "new", true, true},
        {"change, wrong current", "old", "OLD", "new", "new", false, false},
        {"change, both new empty", "old", "old", "", "", false, false},
        {"empty stored counts as none", "", "whatever", "n", "n", true, true},
    };
    launch();
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            vko::setStoredPasscode(*c.stored);
        else
            vko::removeStoredPasscode();
        auto form = std::static_pointer_cast<vko::PasswordCreationViewController>(
            board()->instantiateViewControllerWithIdentifier(vko::PasswordCreationViewController::SceneIdentifier));
        // Called for its effect: the view has to be loaded before the fields are filled.
        form->view();
        EXPECT_EQ(vko::passwordIsStored(), c.stored && !c.stored->empty());
        form->oldPassword->setText(std::string(c.old));
        form->updatePassword->setText(std::string(c.update));
        form->verifyPassword->setText(std::string(c.verify));
        EXPECT_EQ(form->fieldsValidate(), c.valid);

        // Collects the saved flag of each close notification. A list holding a single true
        // therefore means that the form asked to be closed once and reported a save; a refused
        // save must leave the list empty.
        std::vector<bool> closes;
        auto observer = std::make_shared<base::Object>();
        base::NotificationCenter::defaultCenter().addObserver(
            observer,
            [&](const base::Notification& n) { closes.push_back(n.userInfo().value(vko::PasswordSavedKey, false)); },
            vko::ClosePasswordCreationViewNotification);
        // The form is not opened as a sheet here, so its view is placed in the window by hand and
        // taken out again at the end of the case.
        delegate->window()->rootViewController()->view()->addSubview(form->view());
        form->savePW();
        host->advance(0.5);
        if (c.saves) {
            EXPECT_EQ(vko::storedPasscode(), std::optional<std::string>(c.verify));
            EXPECT_EQ(closes, std::vector<bool>({true}));
            EXPECT_FALSE(form->verifyPassword->isEnabled()) << "the fields stay disabled";
        } else {
            EXPECT_EQ(vko::storedPasscode(), c.stored) << "the keychain is untouched";
            EXPECT_TRUE(closes.empty());
            expectAlert(form, "Failed", "Please reenter password", {"OK"});
            EXPECT_EQ(form->updatePassword->text(), "");
            EXPECT_EQ(form->oldPassword->text(), "");
            EXPECT_TRUE(form->verifyPassword->isEnabled());
            // Closes the alert, so that it does not remain into the next case.
            form->dismissViewControllerAnimated(false, nullptr);
        }
        form->view()->removeFromSuperview();
        // The handler refers to this case's local list, so it must be removed before that list
        // goes out of scope.
        base::NotificationCenter::defaultCenter().removeObserver(observer.get());
    }
}

TEST_F(PasscodeTest, TheFormsRowsAndTheSheetsHeightFollowWhetherAPasscodeIsStored) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        double rowZero;
        double sheet;
    };
    // Without a stored passcode the first row collapses to height 0 and the sheet is 119 high;
    // with one the row takes 44 and the sheet 164. The keyboard's height is added while a field
    // has the focus: with a keyboard of 216, the taller sheet would reach 380.
    const Case cases[] = {{"none stored", std::nullopt, 0, 119}, {"one stored", "1234", 44, 164}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own launch, with the passcode set beforehand, so the settings and the
        // form start from that state.
        vko::AppDelegate::forgetWindowForTesting();
        if (c.stored)
            vko::setStoredPasscode(*c.stored);
        else
            vko::removeStoredPasscode();
        launch();
        auto settings = openSettings();
        ASSERT_TRUE(settings);
        settings->tableView()->delegate()->didSelectRowAtIndexPath(*settings->tableView(), {0, 1});
        host->advance(1);
        auto form = formOf(settings);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->heightForRowAtIndexPath(*form->tableView(), {0, 0}), c.rowZero);
        EXPECT_EQ(form->heightForRowAtIndexPath(*form->tableView(), {0, 3}), 30);
        ASSERT_TRUE(host->tap(form->updatePassword));
        host->advance(1);
        double keyboard = host->application().keyboardFrame().height();
        EXPECT_EQ(sheetHeight(settings), c.sheet + keyboard);
        form->hideKeyboardOnTouch();
        host->advance(1);
        EXPECT_EQ(sheetHeight(settings), c.sheet);
        form->cancel();
        host->advance(1);
        EXPECT_FALSE(formOf(settings));
    }
}

TEST_F(PasscodeTest, TheSwitchOpensTheFormOnlyWithoutAPasscodeAndASavedOneIsConfirmedOnTheSettings) {
    launch();
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->passwordSwitch->isOn());
    EXPECT_FALSE(settings->passwordCell->isUserInteractionEnabled());
    EXPECT_TRUE(settings->passwordCellArrow->isHidden());

    // Turned on with no passcode: the form; cancelled: the switch goes off again.
    settings->passwordSwitch->setOn(true);
    // The switch is set first and its action called after it, as the action works from the
    // switch's new state.
    settings->togglePassword();
    host->advance(1);
    ASSERT_TRUE(formOf(settings));
    EXPECT_TRUE(settings->passwordCell->isUserInteractionEnabled());
    // Cancelling has to undo both the switch and the requirement; a requirement left on would have
    // no passcode behind it.
    formOf(settings)->cancel();
    host->advance(1);
    EXPECT_FALSE(formOf(settings));
    EXPECT_FALSE(settings->passwordSwitch->isOn());
    EXPECT_FALSE(vko::requirePassword());

    // Saved: the sheet goes, then the settings screen says so.
    settings->passwordSwitch->setOn(true);
    settings->togglePassword();
    host->advance(1);
    auto form = formOf(settings);
    ASSERT_TRUE(form);
    // Nothing is stored yet, so the field for the current passcode can stay empty.
    form->updatePassword->setText(std::string("2468"));
    form->verifyPassword->setText(std::string("2468"));
    form->savePW();
    host->advance(1);
    EXPECT_FALSE(formOf(settings));
    // The confirmation belongs to the settings screen, since the form that saved has already gone.
    // The one-second advance covers the sheet leaving and the alert appearing.
    expectAlert(settings, "Password Saved", "", {"Continue"});
    EXPECT_TRUE(vko::requirePassword());
    EXPECT_TRUE(settings->passwordSwitch->isOn());

    // With a passcode stored the switch only enables the row.
    settings->dismissViewControllerAnimated(false, nullptr);
    auto again = std::static_pointer_cast<vko::SettingsViewController>(
        board()->instantiateViewControllerWithIdentifier(vko::SettingsViewController::SceneIdentifier));
    again->view();
    EXPECT_TRUE(vko::passwordIsStored());
}

TEST_F(PasscodeTest, LeavingTheSettingsWithoutAPasscodeTurnsTheRequirementOff) {
    launch();
    auto settings = openSettings();
    // The flag and the switch are set directly, without the toggle action, so no form opens. This
    // gives a requirement with no passcode behind it, which leaving the screen must clear.
    vko::setRequirePassword(true);
    settings->passwordSwitch->setOn(true);
    // The local pointer keeps the popped screen alive, so its switch can still be read afterwards.
    settings->navigationController()->popViewControllerAnimated(false);
    host->advance(1);
    EXPECT_FALSE(vko::requirePassword());
    EXPECT_FALSE(settings->passwordSwitch->isOn());
}

TEST_F(PasscodeTest, TheIntroRowShowsTheIntroAndTheAboutRowsPushTheirScreensWithAnEmptySettingsTitle) {
    struct Case {
        long row;
        const char* title;
        const char* bundleText;
    };
    // These are rows of section 1. Row 0 shows the intro instead of pushing a screen, so it is
    // handled before the loop.
    const Case cases[] = {{1, "Release Notes", "myVKO release notes"},
                          {2, "Open Source Licenses", "libxml2\nMIT License"},
                          {3, "ZEV License", "myVKO licence agreement"}};
    launch();
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    auto nav = settings->navigationController();
    // The first row shows the intro again, over the tab bar controller.
    defaults()->setBool(true, vko::ShowedPreviewKey);
    settings->didSelectRowAtIndexPath(*settings->tableView(), {1, 0});
    host->advance(1);
    auto tabs = settings->tabBarController();
    auto intro = tabs->view()->viewWithAccessibilityLabel("Intro");
    ASSERT_TRUE(intro);
    // The intro lies over the tab bar controller's view and is taken away before the other rows
    // are tried.
    intro->removeFromSuperview();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        settings->didSelectRowAtIndexPath(*settings->tableView(), {1, c.row});
        host->advance(1);
        // The title is empty while another screen is on top, which leaves the back button without
        // the word "Settings"; it returns after the pop.
        EXPECT_EQ(settings->title(), "");
        auto top = nav->topViewController();
        // Stops here if nothing was pushed, since the settings screen would otherwise be checked
        // as if it were the new one.
        ASSERT_NE(top, settings);
        EXPECT_EQ(top->title(), c.title);
        std::string shown;
        // The rows lead to two kinds of screen, one with a text view and one with a web view. If
        // the top screen is neither, the text stays empty and the search below fails.
        if (auto text = std::dynamic_pointer_cast<vko::OpenSourceViewController>(top))
            shown = text->licenseText->text();
        if (auto document = std::dynamic_pointer_cast<vko::BundleDocumentViewController>(top))
            shown = document->webview->text();
        EXPECT_NE(shown.find(c.bundleText), std::string::npos) << shown;
        // The next row needs the settings back on top, so each screen is popped before the loop
        // goes on.
        nav->popViewControllerAnimated(false);
        host->advance(1);
        EXPECT_EQ(settings->title(), "Settings");
    }
}

}  // namespace
