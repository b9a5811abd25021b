/*
 * Checks controls, buttons, labels and image views by driving them as an app would and reading
 * back what they show. The fixture puts one control in a window and gives it a target per event
 * bit; each target writes its event's name to a shared list, and the touch tests compare that
 * whole list, so the order of events counts as much as their kind. Touches go in through the
 * simulated host, and time moves on when a test calls for it. The tests on buttons, labels and
 * image views build objects of their own and read text, colours, layer contents and frames
 * straight from them.
 */
#include "Platform/UIKit/Button.h"

#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::Button;
using ui::Control;
using uikit_testing::UIKitTest;

std::string eventName(unsigned e) {
    switch (e) {
        case ui::ControlEventTouchDown: return "down";
        case ui::ControlEventTouchDragInside: return "drag inside";
        case ui::ControlEventTouchDragOutside: return "drag outside";
        case ui::ControlEventTouchDragEnter: return "enter";
        case ui::ControlEventTouchDragExit: return "exit";
        case ui::ControlEventTouchUpInside: return "up inside";
        case ui::ControlEventTouchUpOutside: return "up outside";
        case ui::ControlEventTouchCancel: return "cancel";
        // A bit without a name still leaves an entry, so an event that a test does not expect
        // shows up as "other" instead of going unnoticed.
        default: return "other";
    }
}

class UIControls : public UIKitTest {
protected:
    UIControls() {
        window = makeWindow();
        control = std::make_shared<Control>(gfx::Rect(100, 100, 100, 50));
        window->addSubview(control);
        // One target per bit, because the action is handed the control and the touch event but not
        // which control event was sent. The captured e tells them apart.
        for (unsigned bit = 0; bit < 9; ++bit) {
            unsigned e = 1u << bit;
            control->addTarget(
                nullptr,
                [this, e](Control& c, const ui::Event*) {
                    // The highlight is read at the moment of sending, so the text also pins the
                    // order of steps: "down (lit)" needs the highlight set before the event goes
                    // out, a plain "exit" needs it cleared before.
                    events.push_back(eventName(e) + (c.isHighlighted() ? " (lit)" : ""));
                },
                e);
        }
    }
    ui::WindowPtr window;
    std::shared_ptr<Control> control;
    std::vector<std::string> events;
};

TEST_F(UIControls, TouchSequencesSendTheirEvents) {
    struct Case {
        const char* name;
        std::vector<gfx::Point> path;  // down at the first, moves to the others, up at the last
        std::vector<std::string> expected;
    };
    // The control covers 100..200 by 100..150. So 150,125 is its centre, 120,110 is inside again,
    // and 300,300 is 100 points past its right edge and 150 below its bottom.
    const Case cases[] = {
        {"tap", {{150, 125}}, {"down (lit)", "up inside"}},
        {"drag out and release", {{150, 125}, {300, 300}}, {"down (lit)", "drag outside", "exit", "up outside"}},
        {"drag out and back",
         {{150, 125}, {300, 300}, {120, 110}},
         {"down (lit)", "drag outside", "exit", "drag inside (lit)", "enter (lit)", "up inside"}},
    };
    for (const Case& c : cases) {
        // The fixture is shared by the cases, so each starts with an empty list.
        events.clear();
        advance(1);  // not a repeated tap
        host.touchDown({c.path.front()});
        for (size_t i = 1; i < c.path.size(); ++i) host.touchMove({c.path[i]});
        // The lift takes no point: it happens at the last place of the path, which decides between
        // "up inside" and "up outside".
        host.touchUp();
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_FALSE(control->isHighlighted()) << c.name;
    }
}

TEST_F(UIControls, DisabledControlsIgnoreTouchesAndTargetsAreWeak) {
    control->setEnabled(false);
    // Compared as a whole, so no other state bit may be set along with the disabled one.
    EXPECT_EQ(control->state(), ui::ControlStateDisabled);
    host.tap({150, 125});
    EXPECT_TRUE(events.empty());
    control->setEnabled(true);

    int calls = 0;
    {
        // The target lives only in this block and the control must not keep it alive. Once it is
        // gone, the second send below has to skip its action, and the count stays at 1.
        auto target = std::make_shared<base::Object>();
        control->addTarget(
            target, [&](Control&, const ui::Event*) { ++calls; }, ui::ControlEventTouchUpInside);
        control->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_EQ(calls, 1);
    }
    control->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(calls, 1);
    // The difference is compared, not a fixed number, so it does not matter whether the expired
    // target is still counted. The fixture's nine targets are all null ones, each for its own
    // event, so naming touch down takes away exactly one.
    size_t before = control->targetCount();
    control->removeTarget(nullptr, ui::ControlEventTouchDown);
    EXPECT_EQ(control->targetCount(), before - 1);
}

TEST_F(UIControls, CancelledTouchTellsTheControl) {
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    window->addGestureRecognizer(press);
    host.touchDown({{150, 125}});
    advance(1);  // the long press takes the touch
    host.touchUp();
    // The lift after the cancel adds nothing, neither "up inside" nor "up outside". The cancel
    // comes without "(lit)", so the highlight has to go before the event is sent.
    EXPECT_EQ(events, std::vector<std::string>({"down (lit)", "cancel"}));
}

gfx::ImagePtr solidImage(gfx::Size size, const gfx::Color& color) {
    gfx::beginImageContext(size, false, 1);
    gfx::currentContext()->setFillColor(color);
    gfx::currentContext()->fillRect({gfx::Point{}, size});
    // Taken before the context is ended, since it is read from the current one. The scale of 1
    // above makes a point one pixel, which the later looks at pixel 1,1 rely on.
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

TEST_F(UIControls, ButtonShowsWhatItsStateAsksForAndFallsBackToNormal) {
    auto button = Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle("Send", ui::ControlStateNormal);
    button->setTitle("Sending", ui::ControlStateHighlighted);
    button->setTitleColor(gfx::Color::redColor(), ui::ControlStateNormal);
    EXPECT_EQ(button->titleLabel()->text(), "Send");
    // The label is read right after each change with no layout pass between, so the new look must
    // not wait for one.
    button->setHighlighted(true);
    EXPECT_EQ(button->titleLabel()->text(), "Sending");
    EXPECT_EQ(button->titleLabel()->textColor(), gfx::Color::redColor()) << "no highlighted colour: the normal one";
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Sending") << "highlighted and selected falls back on highlighted";
    // Selected alone is left, and no title was set for it, so the lookup ends at the normal one.
    button->setHighlighted(false);
    EXPECT_EQ(button->currentTitle(), "Send");
    // Setting no title clears the entry. The button is still selected and has nothing left to fall
    // back on; the highlighted title is not borrowed, as that state is off.
    button->setTitle(std::nullopt, ui::ControlStateNormal);
    EXPECT_FALSE(button->currentTitle());
    EXPECT_EQ(Button::buttonWithType(ui::ButtonType::System)->titleColorForState(ui::ControlStateNormal), std::nullopt);

    auto background = solidImage({4, 4}, gfx::Color::blueColor());
    button->setBackgroundImage(background, ui::ControlStateNormal);
    EXPECT_EQ(button->layer()->contents(), background);
}

TEST_F(UIControls, ADisabledButtonShowsItsDisabledLookElseADimmedNormalOne) {
    // Caps of 5 on the left and right of a 12 point wide image leave 12 - 5 - 5 = 2 points in the
    // middle to stretch.
    auto background = solidImage({12, 4}, gfx::Color::blueColor())->resizableImage({0, 5, 0, 5});
    auto icon = solidImage({4, 4}, gfx::Color::redColor());
    auto plain = Button::buttonWithType(ui::ButtonType::Custom);
    plain->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    plain->setBackgroundImage(background, ui::ControlStateNormal);
    plain->setImage(icon, ui::ControlStateNormal);
    plain->setEnabled(false);
    gfx::Color title = plain->titleLabel()->textColor();
    // The two bounds prove that the colour is dimmed without tying the test to the exact strength.
    EXPECT_LT(title.alpha, 0.75) << "dimmed";
    EXPECT_GT(title.alpha, 0.25) << "still readable";
    EXPECT_EQ(title.withAlpha(1), gfx::Color::whiteColor()) << "the normal colour, dimmed";
    gfx::ImagePtr drawn = plain->layer()->contents();
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn, background);
    EXPECT_EQ(drawn->size(), background->size());
    EXPECT_EQ(drawn->capInsets(), background->capInsets()) << "stretches as the normal one";
    gfx::Color pixel = drawn->colorAt(1, 1);
    EXPECT_LT(pixel.alpha, 0.75);
    // Blue stays near 1 while alpha drops below 0.75, so the dimming touches alpha alone, and the
    // colour read back does not have alpha multiplied in.
    EXPECT_NEAR(pixel.blue, 1, 0.02);
    ASSERT_TRUE(plain->imageView()->image());
    EXPECT_LT(plain->imageView()->image()->colorAt(1, 1).alpha, 0.75);
    // Enabling brings back the very images that were set, so dimming must work on copies and leave
    // the originals as they were.
    plain->setEnabled(true);
    EXPECT_EQ(plain->titleLabel()->textColor(), gfx::Color::whiteColor());
    EXPECT_EQ(plain->layer()->contents(), background);
    EXPECT_EQ(plain->imageView()->image(), icon);

    // Its own disabled look wins, also in a combined state; a selected look is dimmed like a normal one.
    auto own = Button::buttonWithType(ui::ButtonType::Custom);
    auto grey = solidImage({4, 4}, gfx::Color::grayColor());
    own->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    own->setTitleColor(gfx::Color::darkGrayColor(), ui::ControlStateDisabled);
    own->setBackgroundImage(background, ui::ControlStateNormal);
    own->setBackgroundImage(grey, ui::ControlStateDisabled);
    own->setEnabled(false);
    EXPECT_EQ(own->titleLabel()->textColor(), gfx::Color::darkGrayColor());
    EXPECT_EQ(own->layer()->contents(), grey);
    own->setSelected(true);
    EXPECT_EQ(own->titleLabel()->textColor(), gfx::Color::darkGrayColor());
    auto selected = Button::buttonWithType(ui::ButtonType::Custom);
    selected->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    selected->setTitleColor(gfx::Color::redColor(), ui::ControlStateSelected);
    selected->setSelected(true);
    selected->setEnabled(false);
    // The expected colour borrows the actual alpha, so this compares the red alone; the next check
    // sees to the dimming.
    EXPECT_EQ(selected->titleLabel()->textColor(),
              gfx::Color::redColor().withAlpha(selected->titleLabel()->textColor().alpha));
    EXPECT_LT(selected->titleLabel()->textColor().alpha, 0.75);

    // A system button dims its tint.
    auto system = Button::buttonWithType(ui::ButtonType::System);
    system->setTitle("Close", ui::ControlStateNormal);
    // Read before disabling, as the undimmed tint is the measure for the check below.
    gfx::Color tint = system->titleLabel()->textColor();
    system->setEnabled(false);
    EXPECT_LT(system->titleLabel()->textColor().alpha, tint.alpha);
}

TEST_F(UIControls, ButtonInsetsCanStackTheImageAboveTheTitle) {
    auto button = Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, 100, 100});
    button->setImage(solidImage({20, 30}, gfx::Color::redColor()), ui::ControlStateNormal);
    button->setTitle("Go", ui::ControlStateNormal);
    button->layoutIfNeeded();
    gfx::Rect image = button->imageView()->frame();
    gfx::Rect title = button->titleLabel()->frame();
    double tw = title.size.width;
    double th = title.size.height;
    ASSERT_GT(tw, 0);
    // Side by side, centred together.
    EXPECT_NEAR(image.origin.x, (100 - 20 - tw) / 2, 1e-9);
    EXPECT_NEAR(title.origin.x, image.origin.x + 20, 1e-9);
    EXPECT_NEAR(image.origin.y, 35, 1e-9);

    // The image above the title with 6 points between them, the whole centred.
    double total = 6 + 30 + th;
    // An inset on one side moves a centred part by half its amount. Take a title 20 high: total is
    // 56, the top inset -26 lifts the image by 13 from 35 to 22, and the bottom inset -36 lowers
    // the title by 18 from 40 to 58. The image ends at 52, which leaves the 6 points. Sideways,
    // -tw and -20 bring both centres to 50 in the same way.
    button->setImageEdgeInsets({-(total - 30), 0, 0, -tw});
    button->setTitleEdgeInsets({0, -20, -(total - th), 0});
    button->layoutIfNeeded();
    image = button->imageView()->frame();
    title = button->titleLabel()->frame();
    EXPECT_NEAR(image.midX(), 50, 1e-9);
    EXPECT_NEAR(title.midX(), 50, 1e-9);
    EXPECT_NEAR(image.origin.y, (100 - total) / 2, 1e-9);
    EXPECT_NEAR(title.maxY(), (100 + total) / 2, 1e-9);

    button->setContentEdgeInsets({5, 5, 5, 5});
    gfx::Size fit = button->sizeThatFits({});
    // The image and title insets are still set but do not count towards the size: it is the side
    // by side row plus 5 points of content inset on each side.
    EXPECT_NEAR(fit.width, 20 + tw + 10, 1e-9);
    EXPECT_NEAR(fit.height, std::max(30.0, th) + 10, 1e-9);
}

TEST_F(UIControls, LabelsMeasureWrapAndShrink) {
    auto label = std::make_shared<ui::Label>();
    EXPECT_EQ(label->sizeThatFits({100, 100}), gfx::Size({0, 0})) << "no text";
    EXPECT_FALSE(label->isUserInteractionEnabled());
    label->setText("A fairly long line of text for one label");
    // The label still has its default number of lines, so the 100 is no limit on the width it
    // reports.
    gfx::Size oneLine = label->sizeThatFits({100, 1000});
    EXPECT_GT(oneLine.width, 100) << "one line takes the whole text";
    label->setNumberOfLines(0);
    gfx::Size wrapped = label->sizeThatFits({100, 1000});
    EXPECT_LE(wrapped.width, 100);
    // More than twice the height of one line, so the text must have broken into at least three.
    EXPECT_GT(wrapped.height, oneLine.height * 2);
    EXPECT_EQ(wrapped.width, std::ceil(wrapped.width)) << "whole points";

    label->setNumberOfLines(1);
    label->setFrame({0, 0, 100, 30});
    EXPECT_EQ(label->textStyleForBounds(label->bounds()).font, label->font()) << "no shrinking unless asked";
    label->setAdjustsFontSizeToFitWidth(true);
    EXPECT_EQ(label->textStyleForBounds(label->bounds()).font, label->font()) << "a zero scale factor keeps the size";
    label->setMinimumScaleFactor(0.3);
    // The shrunken font comes back in the style; the label's own font stays as set and serves as
    // the measure below. The factor of 0.3 has to be small enough for this text to fit in 100
    // points, or the width check fails.
    auto fitted = label->textStyleForBounds(label->bounds()).font;
    EXPECT_LT(fitted->pointSize(), label->font()->pointSize());
    EXPECT_GE(fitted->pointSize(), label->font()->pointSize() * 0.3);
    EXPECT_LE(gfx::sizeOfText(*label->text(), fitted).width, 100 + 1e-9);

    // The text lies in the middle of the bounds.
    label->setAdjustsFontSizeToFitWidth(false);
    label->setText("x");
    gfx::Rect r = label->textRectForBounds({0, 0, 100, 100}, 1);
    EXPECT_NEAR(r.midY(), 50, 1e-9);
}

TEST_F(UIControls, ImageViewsSizeToTheirImageAndTakeNoTouches) {
    auto view = std::make_shared<ui::ImageView>(solidImage({12, 8}, gfx::Color::greenColor()));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    // A frame larger than the image, so that sizing to fit has something to change: 50 by 50
    // becomes 12 by 8 with the origin kept.
    view->setFrame({0, 0, 50, 50});
    view->sizeToFit();
    EXPECT_EQ(view->frame(), gfx::Rect(0, 0, 12, 8));
    auto lit = solidImage({1, 1}, gfx::Color::redColor());
    view->setHighlightedImage(lit);
    view->setHighlighted(true);
    EXPECT_EQ(view->layer()->contents(), lit);
    view->setHighlighted(false);
    EXPECT_EQ(view->layer()->contents(), view->image());
}

}  // namespace
