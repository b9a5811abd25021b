/*
 * Drives alert views, action sheets and alert controllers by tapping buttons in a test host, and
 * checks what is reported, in which order, and where the panels lie. A tap on a view or sheet
 * reaches its delegate twice: as a click while the panel is still visible, then as a dismissal
 * once it is gone. The listener turns both into lines of text, so one comparison covers order,
 * index and visibility. Alert controllers call the chosen action's handler instead, after the
 * presenting controller has let go. Phone and pad fixtures are separate because the screen decides
 * how a sheet is laid out.
 */
#include "Platform/UIKit/ActionSheet.h"
#include "Platform/UIKit/AlertController.h"
#include "Platform/UIKit/AlertView.h"

#include "Platform/Services/DeviceProfile.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using uikit_testing::tapButton;
using uikit_testing::UIKitTest;
using Log = std::vector<std::string>;

// Writes what it hears, with whether the alert was still on screen at the time.
class Listener : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
public:
    void clickedButtonAtIndex(ui::AlertView& a, long i) override { note("clicked", i, a.isVisible()); }
    void didDismissWithButtonIndex(ui::AlertView& a, long i) override { note("dismissed", i, a.isVisible()); }
    void clickedButtonAtIndex(ui::ActionSheet& s, long i) override { note("clicked", i, s.isVisible()); }
    void didDismissWithButtonIndex(ui::ActionSheet& s, long i) override { note("dismissed", i, s.isVisible()); }
    Log log;

private:
    // Visibility is read at the moment of the call, so tapping button 1 logs "clicked 1 shown" and
    // then "dismissed 1 gone". Lines pile up across alerts until a test clears them.
    void note(const char* what, long i, bool visible) {
        log.push_back(std::string(what) + " " + std::to_string(i) + (visible ? " shown" : " gone"));
    }
};

class UIAlerts : public UIKitTest {
protected:
    UIAlerts() { makeWindow(); }
    // The fixture's own reference keeps the listener alive for the whole test, however an alert
    // holds its delegate.
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(UIAlerts, AlertViewButtonsReachTheDelegateAroundTheDismissal) {
    auto alert = std::make_shared<ui::AlertView>("Orvenda", "Your version 1.0 is out of date.", listener, "No, thanks",
                                                 std::vector<std::string>{"Install"});
    // In an alert view the cancel button has index 0 and the others follow from 1, wherever they
    // are drawn.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Install");
    std::weak_ptr<ui::AlertView> weak = alert;
    alert->show();
    // This gives up the test's only owning reference. The weak pointer watches the alert without
    // keeping it alive, so it shows both that the alert survives while shown and that it is freed
    // afterwards.
    alert.reset();
    ASSERT_TRUE(weak.lock()) << "a shown alert keeps itself";
    EXPECT_EQ(weak.lock()->panel()->titleLabel()->text(), "Orvenda");

    ASSERT_TRUE(tapButton(host, "Install"));
    EXPECT_EQ(listener->log, Log({"clicked 1 shown", "dismissed 1 gone"}));
    EXPECT_FALSE(weak.lock()) << "a dismissed alert lets go";
    EXPECT_FALSE(uikit_testing::findButton("Install"));
}

TEST_F(UIAlerts, AlertViewPutsTheCancelButtonLeftOfOneOtherAndLastOfMore) {
    auto two = std::make_shared<ui::AlertView>("Two", std::nullopt, listener, "Cancel", std::vector<std::string>{"OK"});
    two->show();
    auto buttons = two->panel()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->currentTitle(), "Cancel");
    EXPECT_EQ(buttons[0]->frame().minY(), buttons[1]->frame().minY()) << "side by side";
    // Dismissing from code reports only the dismissal; a click is logged for a tap.
    two->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(listener->log, Log({"dismissed 0 gone"}));

    auto three =
        std::make_shared<ui::AlertView>("Three", std::nullopt, listener, "Cancel", std::vector<std::string>{"A", "B"});
    three->show();
    buttons = three->panel()->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    // Place in the panel and index are different things: Cancel is drawn third yet keeps index 0,
    // while B is drawn second and reports index 2.
    EXPECT_EQ(buttons[2]->currentTitle(), "Cancel");
    EXPECT_LT(buttons[0]->frame().minY(), buttons[1]->frame().minY()) << "in a column";
    // The log still holds the first alert's dismissal, which would break the comparison below.
    listener->log.clear();
    ASSERT_TRUE(tapButton(host, "B"));
    EXPECT_EQ(listener->log, Log({"clicked 2 shown", "dismissed 2 gone"}));
}

TEST_F(UIAlerts, ActionSheetIndexesRunDestructiveOthersCancel) {
    auto sheet = std::make_shared<ui::ActionSheet>("Remind me?", listener, "OK", "Don't remind me",
                                                   std::vector<std::string>{"Later"});
    // Unlike an alert view, a sheet puts cancel last: the destructive button is 0, Later is 1 and
    // cancel is 2.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->addButtonWithTitle("Tomorrow"), 2) << "added before the cancel button";
    // The new button took index 2 and pushed cancel to 3, so a cancel index read before adding a
    // button is out of date.
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(windows.front());
    // The sheet slides in, so its frame is final only after the whole rise has passed.
    advance(ui::ActionSheet::RiseDuration);
    auto panel = sheet->panel();
    // The screen is 568 high and the panel stops 8 above its edge, at 560.
    EXPECT_NEAR(panel->frame().maxY(), 568 - 8, 0.5) << "rises to the bottom of the screen";
    ASSERT_TRUE(tapButton(host, "Don't remind me"));
    EXPECT_EQ(listener->log, Log({"clicked 0 shown", "dismissed 0 gone"}));
}

class UIAlertsOnPad : public UIKitTest {
protected:
    UIAlertsOnPad() : UIKitTest(uikit_testing::padScreenAtScaleOne()) { makeWindow({0, 0, 768, 1024}); }
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(UIAlertsOnPad, ActionSheetIsAnAnchoredPanelAndATapOutsideCancels) {
    auto sheet = std::make_shared<ui::ActionSheet>("Menu", listener, "Cancel", std::nullopt,
                                                   std::vector<std::string>{"Systems", "Partitions"});
    sheet->showFromRect({100, 100, 40, 40}, windows.front(), true);
    auto panel = sheet->panel();
    EXPECT_EQ(panel->frame().size.width, ui::ActionSheet::PadWidth);
    // The rectangle ends at 100 + 40 = 140, and a gap of 8 puts the panel's top at 148.
    EXPECT_NEAR(panel->frame().minY(), 148, 0.5) << "just below the rectangle";
    EXPECT_FALSE(uikit_testing::findButton("Cancel")) << "no cancel button on a pad";
    ASSERT_TRUE(host.tap(gfx::Point(700, 900)));
    // The tap counts as cancel even though no such button is drawn. Without a destructive button,
    // Systems is 0, Partitions 1 and cancel 2.
    EXPECT_EQ(listener->log, Log({"clicked 2 shown", "dismissed 2 gone"}));
}

TEST_F(UIAlerts, AlertControllerRunsTheHandlerAfterItHasGone) {
    auto root = std::make_shared<ui::ViewController>();
    windows.front()->setRootViewController(root);
    auto alert = std::make_shared<ui::AlertController>("Reset Application?", "Resetting clears all data",
                                                       ui::AlertControllerStyle::Alert);
    Log log;
    // The handler asks the presenting controller at the moment it runs, so the logged text shows
    // whether the dismissal was already complete. It captures the log and the root by reference,
    // so both must still exist when a button is tapped.
    auto record = [&](ui::AlertAction& a) {
        log.push_back(a.title() + (root->presentedViewController() ? " while shown" : " after dismissal"));
    };
    alert->addAction(std::make_shared<ui::AlertAction>("OK", ui::AlertActionStyle::Default, record));
    alert->addAction(std::make_shared<ui::AlertAction>("Cancel", ui::AlertActionStyle::Cancel, record));
    alert->addAction(std::make_shared<ui::AlertAction>("Second cancel", ui::AlertActionStyle::Cancel, record));
    // The third action is dropped without an error, and the first cancel action stays.
    EXPECT_EQ(alert->actions().size(), 2u) << "one cancel action at most";
    root->presentViewController(alert, true, nullptr);
    // No time has passed since presenting, so the view must already be in its final place although
    // animation was asked for.
    EXPECT_EQ(alert->view()->frame(), windows.front()->bounds()) << "no slide for an alert";
    // Cancel was added second but is drawn first, as in an alert view with two buttons.
    EXPECT_EQ(alert->panel()->buttons()[0]->currentTitle(), "Cancel");
    advance(0);
    ASSERT_TRUE(tapButton(host, "OK"));
    EXPECT_EQ(log, Log({"OK after dismissal"}));
    EXPECT_FALSE(alert->view()->superview());
}

TEST_F(UIAlertsOnPad, FormSheetIsACentredPanelOverADimmedWindow) {
    auto root = std::make_shared<ui::ViewController>();
    windows.front()->setRootViewController(root);
    auto form = std::make_shared<ui::ViewController>();
    form->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    root->presentViewController(form, false, nullptr);
    // Centring a 540 by 620 sheet in the 768 by 1024 window gives (768 - 540) / 2 = 114 and (1024
    // - 620) / 2 = 202.
    EXPECT_EQ(form->view()->frame(), gfx::Rect(114, 202, 540, 620));
    EXPECT_EQ(windows.front()->subviews().size(), 3u) << "root, dimming, sheet";
    form->dismissViewControllerAnimated(false, nullptr);
    // Dismissing has to take away the dimming view together with the sheet, leaving only the
    // root's view.
    EXPECT_EQ(windows.front()->subviews().size(), 1u);
}

}  // namespace
