// Text fields: editing through taps and typed keys, the delegate's say, secure entry, the
// placeholder, the clear button and the text rectangles a subclass moves.
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/TextField.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using gfx::Color;
using uikit_testing::UIKitTest;

// Text is drawn in red where a test has to tell it from the placeholder by counting pixels of each
// colour.
const Color Red = Color::redColor();
// Has to match the grey the field draws its placeholder in, because the tests look for pixels near
// this value.
const Color PlaceholderGrey = Color::withWhite(0.7);

using graphics_testing::countNear;

// Pixels that are not the white background.
int countInk(const gfx::ImagePtr& image, gfx::Rect area) {
    // Counts what differs from white by more than 0.05, so the soft edges of letters count as ink
    // too. The area is in whole pixels: 240 x 30 gives 7200, less the white ones.
    return area.size.width * area.size.height - countNear(image, area, Color::whiteColor(), 0.05);
}

// The rows of the area that hold any ink.
int inkRows(const gfx::ImagePtr& image, gfx::Rect area) {
    // Looks at the area in strips one pixel high, which gives a measure of how tall the drawn text
    // is. The bottom edge is not included.
    int rows = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
        if (countInk(image, {area.minX(), static_cast<double>(y), area.size.width, 1}) > 0) ++rows;
    }
    return rows;
}

// Records what the field asks and tells, and answers as set.
class RecordingDelegate : public ui::TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(ui::TextField&) override {
        // The question is recorded before the answer is given, so a refused step still shows up in
        // calls.
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(ui::TextField&) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(ui::TextField&) override { calls.push_back("didEnd"); }
    bool shouldChangeCharactersInRange(ui::TextField&, base::TextRange range, const std::string& text) override {
        // Changes have a list of their own and do not appear in calls. The range refers to the
        // text before the change, and an empty replacement is a deletion.
        changes.push_back({range, text});
        return allowChange;
    }
    bool textFieldShouldClear(ui::TextField&) override {
        calls.push_back("shouldClear");
        return allowClear;
    }
    bool textFieldShouldReturn(ui::TextField& field) override {
        calls.push_back("shouldReturn");
        // Runs before the answer is returned, so the focus may already have moved when the field
        // learns whether it may go on.
        if (onReturn) onReturn(field);
        return allowReturn;
    }

    struct Change {
        base::TextRange range;
        std::string text;
        // Lets whole lists of changes be compared in one expectation.
        bool operator==(const Change&) const = default;
    };
    std::vector<std::string> calls;
    std::vector<Change> changes;
    // Everything is allowed by default; a test turns off the one step it wants refused.
    bool allowBegin = true, allowEnd = true, allowChange = true, allowClear = true, allowReturn = true;
    std::function<void(ui::TextField&)> onReturn;
};

class UITextFields : public UIKitTest {
protected:
    UITextFields() {
        window = makeWindow();
        field = std::make_shared<ui::TextField>(gfx::Rect{20, 40, 240, 30});
        field->setFont(gfx::Font::systemFont(18));
        // The delegate is set up by its member initialiser before this body runs, so the field
        // gets a live object.
        field->setDelegate(delegate);
        window->addSubview(field);
        // Each of the four targets adds the name of its event to one list, so tests can check the
        // order of events as well as which were sent.
        field->addTarget(
            nullptr, [this](ui::Control&, const ui::Event*) { events.push_back("EditingDidBegin"); },
            ui::ControlEventEditingDidBegin);
        field->addTarget(
            nullptr, [this](ui::Control&, const ui::Event*) { events.push_back("EditingChanged"); },
            ui::ControlEventEditingChanged);
        field->addTarget(
            nullptr, [this](ui::Control&, const ui::Event*) { events.push_back("EditingDidEnd"); },
            ui::ControlEventEditingDidEnd);
        field->addTarget(
            nullptr, [this](ui::Control&, const ui::Event*) { events.push_back("EditingDidEndOnExit"); },
            ui::ControlEventEditingDidEndOnExit);
    }

    ui::WindowPtr window;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ui::TextField> field;
    std::vector<std::string> events;
};

using Strings = std::vector<std::string>;

TEST_F(UITextFields, TappingBeginsEditingAndTypedKeysEditTheText) {
    std::vector<std::string> notes;
    // Serves just as the key of the registration, by which it is removed at the end.
    auto observer = std::make_shared<base::Object>();
    base::NotificationCenter::defaultCenter().addObserver(
        observer, [&notes](const base::Notification& n) { notes.push_back(n.name()); },
        ui::KeyboardWillShowNotification);

    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(host.typeText("x")) << "nothing takes text before the tap";
    ASSERT_TRUE(host.tap(field));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(host.application().isKeyboardVisible());
    // One entry: the keyboard is announced once for the tap.
    EXPECT_EQ(notes, Strings{ui::KeyboardWillShowNotification});
    EXPECT_EQ(delegate->calls, (Strings{"shouldBegin", "didBegin"}));

    EXPECT_TRUE(host.typeText("ab"));
    EXPECT_TRUE(host.typeText("😀"));
    EXPECT_EQ(field->text(), "ab😀");
    EXPECT_TRUE(host.deleteBackward());
    EXPECT_EQ(field->text(), "ab") << "the surrogate pair goes as one";
    using Change = RecordingDelegate::Change;
    // Ranges are a start and a length in UTF-16 units. "ab" arrives as one insertion at 0, the
    // emoji goes in at 2, and deleting it covers two units from 2, since the emoji is a surrogate
    // pair.
    EXPECT_EQ(delegate->changes, (std::vector<Change>{{{0, 0}, "ab"}, {{2, 0}, "😀"}, {{2, 2}, ""}}));
    // Three edits give three change events, one for "ab" as a whole.
    EXPECT_EQ(events, (Strings{"EditingDidBegin", "EditingChanged", "EditingChanged", "EditingChanged"}));

    ASSERT_TRUE(host.tap(field));
    EXPECT_EQ(delegate->calls.size(), 2u) << "a second tap does not begin again";
    field->setText("set");
    EXPECT_EQ(events.size(), 4u) << "text set from code sends no event";
    field->setText(std::nullopt);
    // Setting no text reads back as an empty string, not as a missing one.
    EXPECT_EQ(field->text(), "");
    // The notification center is shared by the whole process and the callback refers to the local
    // notes, so the registration must not outlive this test.
    base::NotificationCenter::defaultCenter().removeObserver(observer.get());
}

TEST_F(UITextFields, TheDelegateCanRefuseEachStep) {
    // Each case turns off one permission, performs the action it governs and states what must be
    // left. The events listed are those after editing has begun.
    struct Case {
        const char* name;
        std::function<void(RecordingDelegate&)> refuse;
        std::function<void(host::HeadlessHost&, const std::shared_ptr<ui::TextField>&)> act;
        bool editingAfter;
        std::string textAfter;
        Strings eventsAfterBegin;
    };
    const std::vector<Case> cases = {
        {"begin",
         [](RecordingDelegate& d) { d.allowBegin = false; },
         [](host::HeadlessHost& h, const std::shared_ptr<ui::TextField>& f) { h.tap(f); },
         false,
         "old",
         {}},
        {"change",
         [](RecordingDelegate& d) { d.allowChange = false; },
         [](host::HeadlessHost& h, const std::shared_ptr<ui::TextField>&) {
             h.typeText("new");
             h.deleteBackward();
         },
         true,
         "old",
         {}},
        {"return",
         [](RecordingDelegate& d) { d.allowReturn = false; },
         [](host::HeadlessHost& h, const std::shared_ptr<ui::TextField>&) { h.typeText("\n"); },
         true,
         "old",
         {}},
        {"end",
         [](RecordingDelegate& d) { d.allowEnd = false; },
         [](host::HeadlessHost& h, const std::shared_ptr<ui::TextField>& f) {
             // Return is still allowed here, so the key sends EditingDidEndOnExit. The end itself
             // is refused, so EditingDidEnd does not follow and the field keeps the keyboard.
             EXPECT_FALSE(f->resignFirstResponder());
             h.typeText("\n");
         },
         true,
         "old",
         {"EditingDidEndOnExit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the editing left over from the case before, while its delegate allows it. The
        // delegate is then reset in place, so the field keeps the same object.
        field->resignFirstResponder();
        *delegate = RecordingDelegate();
        events.clear();
        field->setText("old");
        // The refusal is in force before editing starts, which the "begin" case needs. The others
        // still start, as their flag governs a later step.
        c.refuse(*delegate);
        // Every case but the refused beginning starts from a field being edited.
        if (delegate->allowBegin) {
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        // Drops the EditingDidBegin just sent, so that the expected lists hold what the action
        // causes.
        events.clear();
        c.act(host, field);
        EXPECT_EQ(field->isEditing(), c.editingAfter);
        EXPECT_EQ(field->isFirstResponder(), c.editingAfter);
        EXPECT_EQ(host.application().isKeyboardVisible(), c.editingAfter);
        EXPECT_EQ(field->text(), c.textAfter);
        EXPECT_EQ(events, c.eventsAfterBegin);
        // Without this the case that refuses to end would also refuse the resignFirstResponder
        // that opens a following case.
        delegate->allowEnd = true;
    }
}

TEST_F(UITextFields, ReturnEndsEditingAndLaterKeysGoWhereTheFocusMoved) {
    auto password = std::make_shared<ui::TextField>(gfx::Rect{20, 80, 240, 30});
    password->setSecureTextEntry(true);
    window->addSubview(password);
    // Moves the focus from inside the return callback, as a form does when it goes on to its next
    // field.
    delegate->onReturn = [&password](ui::TextField&) { password->becomeFirstResponder(); };

    ASSERT_TRUE(host.tap(field));
    // One string for two fields: the return moves the focus halfway through, so "secret" has to go
    // to whichever field is first responder by then.
    EXPECT_TRUE(host.typeText("me@example.org\nsecret"));
    EXPECT_EQ(field->text(), "me@example.org");
    EXPECT_EQ(password->text(), "secret");
    EXPECT_TRUE(password->isEditing());
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(host.application().isKeyboardVisible()) << "the keyboard stays up for the next field";
    // The end comes after shouldReturn because the other field taking the focus causes it. It
    // appears once, so the return key does not end the editing a second time. The password field
    // has no delegate and adds nothing here.
    EXPECT_EQ(delegate->calls, (Strings{"shouldBegin", "didBegin", "shouldReturn", "shouldEnd", "didEnd"}));

    // A return with nothing moving the focus ends editing.
    delegate->onReturn = nullptr;
    ASSERT_TRUE(field->becomeFirstResponder());
    events.clear();
    EXPECT_TRUE(host.typeText("\n"));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(host.application().isKeyboardVisible());
    // The exit event comes first, while the field is still giving up the focus, and the plain end
    // follows.
    EXPECT_EQ(events, (Strings{"EditingDidEndOnExit", "EditingDidEnd"}));

    // The return key is off while an automatically enabled field is empty.
    field->setText("");
    field->setEnablesReturnKeyAutomatically(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Beginning to edit has just added its own calls; they are cleared so that an empty list means
    // the key did nothing.
    delegate->calls.clear();
    host.typeText("\n");
    EXPECT_TRUE(field->isEditing());
    // The key is ignored before the delegate is asked, so not even shouldReturn is recorded.
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(UITextFields, SecureEntryDrawsBulletsButKeepsTheText) {
    // Three fields of the same size, font and x position, one below the other, so their pixels can
    // be compared row by row.
    auto secure = std::make_shared<ui::TextField>(gfx::Rect{20, 100, 240, 30});
    auto bullets = std::make_shared<ui::TextField>(gfx::Rect{20, 160, 240, 30});
    auto plain = std::make_shared<ui::TextField>(gfx::Rect{20, 220, 240, 30});
    for (const auto& f : {secure, bullets, plain}) {
        f->setFont(gfx::Font::systemFont(18));
        window->addSubview(f);
    }
    secure->setSecureTextEntry(true);
    secure->setText("pass😀");
    // Five bullets for the five characters p, a, s, s and the emoji, although the emoji takes two
    // UTF-16 units.
    bullets->setText("•••••");
    plain->setText("pass😀");
    EXPECT_EQ(secure->text(), "pass😀");
    EXPECT_EQ(secure->description().find("pass"), std::string::npos) << "a description never shows a secret";

    auto image = host.snapshot();
    // Compares two strips of 240 x 30 pixels that start at the given heights and counts the
    // positions where the colours differ by more than 0.01.
    auto pixelsDiffer = [&image](double y1, double y2) {
        int differing = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 20; x < 260; ++x) {
                if (!graphics_testing::colorNear(image->colorAt(x, static_cast<int>(y1) + y),
                                                 image->colorAt(x, static_cast<int>(y2) + y), 0.01)) {
                    ++differing;
                }
            }
        }
        return differing;
    };
    // Guards the next check: two blank fields would be equal as well.
    EXPECT_GT(countInk(image, {20, 100, 240, 30}), 20);
    EXPECT_EQ(pixelsDiffer(100, 160), 0) << "one bullet per character, the emoji as one";
    // The same text drawn openly differs, so the comparison can tell letters from bullets.
    EXPECT_GT(pixelsDiffer(100, 220), 20);

    ASSERT_TRUE(secure->becomeFirstResponder());
    host.typeText("x");
    // Focus taken from code puts the insertion point at the end, and the edit works on the real
    // text and not on the bullets.
    EXPECT_EQ(secure->text(), "pass😀x");
}

TEST_F(UITextFields, PlaceholderShowsOnlyWhileTheTextIsEmpty) {
    field->setPlaceholder("E-mail");
    // Gives the text a colour of its own, so that grey pixels mean the placeholder and red ones
    // the text.
    field->setTextColor(Red);
    gfx::Rect area{20, 40, 240, 30};
    auto image = host.snapshot();
    EXPECT_GT(countNear(image, area, PlaceholderGrey, 0.05), 10);
    EXPECT_EQ(countNear(image, area, Red), 0);

    ASSERT_TRUE(host.tap(field));
    image = host.snapshot();
    EXPECT_GT(countNear(image, area, PlaceholderGrey, 0.05), 10) << "still shown while editing an empty field";
    host.typeText("Hello");
    image = host.snapshot();
    EXPECT_EQ(countNear(image, area, PlaceholderGrey, 0.05), 0);
    EXPECT_GT(countNear(image, area, Red), 10);

    // Five deletions for the five letters of "Hello".
    for (int i = 0; i < 5; ++i) host.deleteBackward();
    image = host.snapshot();
    EXPECT_GT(countNear(image, area, PlaceholderGrey, 0.05), 10) << "back once the text is deleted";
    EXPECT_EQ(countNear(image, area, Red), 0);

    // An empty field fits its placeholder.
    gfx::Size fit = field->sizeThatFits({});
    // The size is that of one line of the placeholder, rounded up to whole points. The size passed
    // in is empty and does not limit the result.
    EXPECT_NEAR(fit.width, std::ceil(gfx::sizeOfText("E-mail", field->font()).width), 1);
    EXPECT_EQ(fit.height, std::ceil(field->font()->lineHeight()));
}

// Text inset by fixed padding, as the SDK's fields do; only the text rectangle is overridden, so
// the editing and placeholder rectangles must follow it.
class PaddedField : public ui::TextField {
public:
    using ui::TextField::TextField;
    // In the order top, left, bottom, right: of a width of 200, 60 go at the left and 12 at the
    // right, which leaves 128.
    gfx::EdgeInsets padding{0, 60, 0, 12};
    gfx::Rect textRectForBounds(const gfx::Rect& bounds) const override { return bounds.inset(padding); }
};

TEST_F(UITextFields, PaddedSubclassMovesTextPlaceholderAndEditing) {
    auto padded = std::make_shared<PaddedField>(gfx::Rect{0, 100, 200, 40});
    padded->setFont(gfx::Font::boldSystemFont(20));
    padded->setTextColor(Red);
    padded->setPlaceholder("Test Cycle ID");
    window->addSubview(padded);
    EXPECT_EQ(padded->textRectForBounds(padded->bounds()), gfx::Rect(60, 0, 128, 40));
    // PaddedField does not override this one; it has to arrive at the same rectangle through
    // textRectForBounds.
    EXPECT_EQ(padded->editingRectForBounds(padded->bounds()), gfx::Rect(60, 0, 128, 40));

    struct Step {
        const char* name;
        std::function<void()> act;
        Color ink;
    };
    // The steps build on each other and must run in this order: the placeholder of the empty
    // field, then a text wider than the 128 points available, then more typing at its end. The
    // overlong text checks that drawing is cut off at the padding.
    const std::vector<Step> steps = {
        {"placeholder", [] {}, PlaceholderGrey},
        {"text", [&] { padded->setText("WWWWWWWWWWWW"); }, Red},
        {"editing",
         [&] {
             padded->becomeFirstResponder();
             host.typeText("WW");
         },
         Red},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        auto image = host.snapshot();
        // The text area starts at pixel 60 and ends before 188. The strips checked are 0 to 58 and
        // 189 to 199, which leaves one pixel on either side for soft edges.
        EXPECT_EQ(countInk(image, {0, 100, 59, 40}), 0) << "nothing left of the padding";
        EXPECT_EQ(countInk(image, {189, 100, 11, 40}), 0) << "nothing right of the padding";
        EXPECT_GT(countNear(image, {60, 100, 128, 40}, step.ink, 0.05), 10);
    }
}

TEST_F(UITextFields, ClearButtonShowsWhileEditingAndClearsUnlessRefused) {
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setText("abc");
    // Measured before editing begins, while no button takes up room, to compare with the narrowed
    // rectangle later.
    gfx::Rect full = field->textRectForBounds(field->bounds());
    EXPECT_FALSE(field->isClearButtonShown());
    ASSERT_TRUE(host.tap(field));
    EXPECT_TRUE(field->isClearButtonShown());
    gfx::Rect narrowed = field->textRectForBounds(field->bounds());
    // The small allowance lets the text end exactly where the button begins.
    EXPECT_LT(narrowed.maxX(), field->clearButtonRectForBounds(field->bounds()).minX() + 1e-9);
    EXPECT_LT(narrowed.size.width, full.size.width);

    gfx::Rect button = field->clearButtonRectForBounds(field->bounds());
    // The tap takes a point on the screen, while the button's rectangle is in the field's own
    // coordinates.
    gfx::Point onButton = field->convertPointToScreen({button.midX(), button.midY()});
    delegate->allowClear = false;
    events.clear();
    ASSERT_TRUE(host.tap(onButton));
    EXPECT_EQ(field->text(), "abc");
    // A refused clear leaves the text alone and sends no change event.
    EXPECT_TRUE(events.empty());

    delegate->allowClear = true;
    ASSERT_TRUE(host.tap(onButton));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(events, Strings{"EditingChanged"});
    EXPECT_TRUE(field->isEditing());
    // In this mode the button needs both editing and a text, so it goes although the field is
    // still being edited.
    EXPECT_FALSE(field->isClearButtonShown()) << "nothing left to clear";
}

TEST_F(UITextFields, DisabledFieldDoesNotEditAndDisablingEndsEditing) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // Disabling makes the field give up the focus at once, and the delegate hears of the end in
    // the usual way.
    field->setEnabled(false);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->calls.back(), "didEnd");
    host.tap(field);
    EXPECT_FALSE(field->isFirstResponder());
    // No field holds the focus any more, so the typed text finds no taker.
    EXPECT_FALSE(host.typeText("x"));
}

TEST_F(UITextFields, ForcedEndOfEditingOverridesARefusingDelegate) {
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate->allowEnd = false;
    // Without force the delegate's refusal counts, and the call reports that editing goes on.
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(field->isEditing());
    // Clears the begin and the refused attempt, so that the lists hold the forced end alone.
    delegate->calls.clear();
    events.clear();
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(host.application().isKeyboardVisible());
    // The delegate and the targets hear of the end when it happens, not at the next beginning.
    EXPECT_EQ(delegate->calls, (Strings{"shouldEnd", "didEnd"}));
    EXPECT_EQ(events, (Strings{"EditingDidEnd"}));

    delegate->calls.clear();
    events.clear();
    ASSERT_TRUE(field->becomeFirstResponder());
    // A fresh beginning with no late didEnd in front of it.
    EXPECT_EQ(delegate->calls, (Strings{"shouldBegin", "didBegin"}));

    // A field that leaves its window stops being the first responder, refusing or not.
    delegate->calls.clear();
    // allowEnd is still false here, so leaving the window overrides the refusal just as the forced
    // end does.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->calls, (Strings{"shouldEnd", "didEnd"}));
    // The application must not go on pointing at a field that is no longer in a window.
    EXPECT_FALSE(host.application().firstResponder());
}

TEST_F(UITextFields, FontShrinksToFitTheWidthWhenAsked) {
    // Makes two fields that differ in their height on the screen and in whether they shrink the
    // font. The text is too wide for 120 points at size 24.
    auto make = [this](double y, bool adjusts) {
        auto f = std::make_shared<ui::TextField>(gfx::Rect{20, y, 120, 40});
        f->setFont(gfx::Font::systemFont(24));
        f->setAdjustsFontSizeToFitWidth(adjusts);
        f->setText("Several words of text");
        window->addSubview(f);
        return f;
    };
    // The returned fields are not kept here; their superview holds them until the snapshot.
    make(100, false);
    make(200, true);
    auto image = host.snapshot();
    int fixedRows = inkRows(image, {20, 100, 120, 40});
    int shrunkRows = inkRows(image, {20, 200, 120, 40});
    // A field that drew nothing would pass the next check, so some ink is required first.
    EXPECT_GT(shrunkRows, 0);
    // A smaller font shows as fewer inked rows: with 20 rows at the fixed size, the other must
    // have fewer than 16.
    EXPECT_LT(shrunkRows, fixedRows * 0.8);
}

}  // namespace
