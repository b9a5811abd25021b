// Attributed text in labels, text views and the plain bar.
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/TextView.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gfx::AttributedString;
using gfx::Color;
using uikit_testing::UIKitTest;

const Color TextViewRed = Color::redColor();
const Color Blue = Color::blueColor();
const Color White = Color::whiteColor();

// How many pixels in the rectangle are close to the colour.
using graphics_testing::countNear;

// Each test starts from a new fixture with one visible 320 x 568 white window at one pixel per
// point, so view coordinates double as pixel coordinates in a snapshot. Views under test are added
// to that window before anything is tapped or drawn.
class UITextViews : public UIKitTest {
protected:
    UITextViews() { window = makeWindow(); }
    ui::WindowPtr window;
};

TEST_F(UITextViews, LabelTextAndAttributedTextReplaceEachOther) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, 200, 40});
    label->setAttributedText(AttributedString("Styled", {{gfx::ForegroundColorAttributeName, TextViewRed}}));
    EXPECT_EQ(label->text(), "Styled");
    label->setText("Plain");
    EXPECT_FALSE(label->attributedText());
    EXPECT_EQ(label->text(), "Plain");
    // Clearing has to start from attributed text, so the label is given some first. Passing
    // nullopt then leaves neither kind of text behind, which is why the plain text is empty too
    // and the label measures as zero.
    label->setAttributedText(AttributedString("Again"));
    label->setAttributedText(std::nullopt);
    EXPECT_FALSE(label->text());
    EXPECT_EQ(label->sizeThatFits({200, 100}), gfx::Size());
}

TEST_F(UITextViews, LabelMeasuresAttributedTextWithItsOwnFontWhereTheTextHasNone) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, 300, 60});
    label->setFont(gfx::Font::systemFont(20));
    label->setText("Hello world");
    // The plain size is the yardstick for both halves: the unattributed string must match it
    // exactly, and the mixed one must exceed it.
    gfx::Size plain = label->sizeThatFits({300, 100});

    label->setAttributedText(AttributedString("Hello world"));
    EXPECT_EQ(label->sizeThatFits({300, 100}), plain) << "unattributed ranges take the label's font";

    AttributedString big("Hello world");
    // The range is a start and a length, so {6, 5} covers "world" and leaves "Hello " in the
    // label's 20 point font. One line then holds both sizes, and the larger run sets its height.
    big.addAttribute(gfx::FontAttributeName, gfx::Font::systemFont(40), {6, 5});
    label->setAttributedText(big);
    gfx::Size mixed = label->sizeThatFits({300, 100});
    EXPECT_GT(mixed.width, plain.width + 20);
    EXPECT_GT(mixed.height, plain.height * 1.5);
    gfx::Rect textRect = label->textRectForBounds(label->bounds(), 1);
    // The bounds are 60 high, so a midpoint of 30 means the text rectangle is centred vertically,
    // whatever its own height.
    EXPECT_NEAR(textRect.midY(), 30, 1e-9);
    EXPECT_GT(textRect.size.height, plain.height * 1.5);
}

TEST_F(UITextViews, LabelDrawsEachRunInItsColourAndTheRestInTheLabels) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 100, 320, 50});
    label->setFont(gfx::Font::boldSystemFont(36));
    label->setTextColor(Blue);
    AttributedString text("MMMMM");
    text.addAttribute(gfx::ForegroundColorAttributeName, TextViewRed, {0, 2});
    label->setAttributedText(text);
    window->addSubview(label);
    // The split is where the two red letters end and the three blue ones begin, measured in the
    // label's own font. Leaving 2 pixels out on either side keeps letter edges that fall near the
    // boundary from being counted for the wrong colour.
    double split = AttributedString("MM", {{gfx::FontAttributeName, label->font()}}).size().width;

    auto image = host.snapshot();
    EXPECT_GT(countNear(image, {0, 100, split - 2, 50}, TextViewRed), 20);
    EXPECT_EQ(countNear(image, {0, 100, split - 2, 50}, Blue), 0);
    EXPECT_GT(countNear(image, {split + 2, 100, 318 - split, 50}, Blue), 20);
}

TEST_F(UITextViews, LabelDrawsItsTextShadowMovedByTheOffsetBelowTheText) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 100, 320, 60});
    label->setFont(gfx::Font::boldSystemFont(36));
    label->setTextColor(Blue);
    label->setText("MMMMM");
    window->addSubview(label);
    EXPECT_EQ(countNear(host.snapshot(), {0, 100, 320, 60}, TextViewRed), 0) << "no shadow unless coloured";

    label->setShadowColor(TextViewRed);
    label->setShadowOffset({0, 8});
    auto image = host.snapshot();
    double textHeight = label->sizeThatFits({320, 60}).height;
    // The text is centred in a label 60 high that starts at 100. With a text height of 44, for
    // example, the top would be 100 + 16 / 2 = 108, and the shadow band below would run 8 pixels
    // past the text.
    double top = 100 + (60 - textHeight) / 2;
    // The shadow peeks out below the glyphs, never above them.
    EXPECT_GT(countNear(image, {0, top, 320, textHeight + 8}, TextViewRed), 20);
    EXPECT_EQ(countNear(image, {0, 100, 320, top - 100}, TextViewRed), 0);
    // Blue must still be found where text and shadow overlap, which shows that the shadow is
    // painted first and does not cover the letters.
    EXPECT_GT(countNear(image, {0, top, 320, textHeight}, Blue), 20);
}

TEST_F(UITextViews, EditableTextViewTakesFirstResponderOnTapAndTypedText) {
    std::vector<std::string> notes;
    auto observer = std::make_shared<base::Object>();
    // The observer is registered before the tap so that it catches the keyboard notification the
    // tap sets off. The blocks refer to vectors local to this test, so the registration must not
    // outlive them.
    base::NotificationCenter::defaultCenter().addObserver(
        observer, [&notes](const base::Notification& n) { notes.push_back(n.name()); },
        ui::KeyboardWillShowNotification);

    auto view = std::make_shared<ui::TextView>(gfx::Rect{20, 40, 200, 100});
    window->addSubview(view);
    EXPECT_EQ(view->text(), "");
    ASSERT_TRUE(host.tap(view));
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(host.application().isKeyboardVisible());
    EXPECT_EQ(notes, std::vector<std::string>{ui::KeyboardWillShowNotification});

    std::vector<const base::Object*> changed;
    base::NotificationCenter::defaultCenter().addObserver(
        observer, [&changed](const base::Notification& n) { changed.push_back(n.object().get()); },
        ui::TextViewTextDidChangeNotification);
    // The emoji is one character to the user but two UTF-16 units and four UTF-8 bytes. A single
    // delete has to remove it whole, leaving "Hi " with its space.
    EXPECT_TRUE(host.typeText("Hi 😀"));
    EXPECT_EQ(view->text(), "Hi 😀");
    EXPECT_TRUE(host.deleteBackward());
    EXPECT_EQ(view->text(), "Hi ") << "the surrogate pair goes as one";
    EXPECT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), view.get()) << "typing and deleting post the change with the view";
    // Only the count before and after the assignment matters, so the test does not depend on how
    // many notifications the typing itself posted.
    const size_t typed = changed.size();
    view->setText("from code");
    EXPECT_EQ(changed.size(), typed) << "text set from code posts nothing";

    // Turning editing off while the view has focus also gives up the focus, so the text typed next
    // finds no taker and typeText reports false.
    view->setEditable(false);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(host.typeText("x"));
    ASSERT_TRUE(host.tap(view));
    EXPECT_FALSE(view->isFirstResponder()) << "a read-only text view stays out of editing";
    base::NotificationCenter::defaultCenter().removeObserver(observer.get());
}

TEST_F(UITextViews, TheDelegateHearsEditingBeginAndEndOnceEachAndEveryTypedChange) {
    struct EditingNotes : ui::TextViewDelegate {
        void textViewDidBeginEditing(ui::TextView&) override { notes.push_back("begin"); }
        void textViewDidEndEditing(ui::TextView&) override { notes.push_back("end"); }
        // The text is read at the time of the call, so the note shows that the view was already
        // updated when the delegate heard of the change.
        void textViewDidChange(ui::TextView& view) override { notes.push_back("change " + view.text()); }
        std::vector<std::string> notes;
    };
    auto delegate = std::make_shared<EditingNotes>();
    auto view = std::make_shared<ui::TextView>(gfx::Rect{20, 40, 200, 100});
    view->setDelegate(delegate);
    window->addSubview(view);
    ASSERT_TRUE(host.tap(view));
    ASSERT_TRUE(host.tap(view));
    EXPECT_EQ(delegate->notes, std::vector<std::string>{"begin"}) << "a tap while editing begins nothing";
    EXPECT_TRUE(view->resignFirstResponder());
    // Resigning a second time still succeeds, yet it must not add another "end", since no editing
    // was under way.
    EXPECT_TRUE(view->resignFirstResponder());
    EXPECT_EQ(delegate->notes, (std::vector<std::string>{"begin", "end"}));

    // Another responder taking over ends the editing too.
    auto other = std::make_shared<ui::TextView>(gfx::Rect{20, 160, 200, 100});
    window->addSubview(other);
    ASSERT_TRUE(view->becomeFirstResponder());
    ASSERT_TRUE(other->becomeFirstResponder());
    EXPECT_EQ(delegate->notes, (std::vector<std::string>{"begin", "end", "begin", "end"}));

    // Typed changes reach the delegate; text set from code does not.
    delegate->notes.clear();
    // The other view took the focus above, so this one begins editing anew and "begin" comes first
    // again. Deleting the "7" leaves an empty string, hence the last note "change " with nothing
    // after it.
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(host.typeText("7"));
    EXPECT_TRUE(host.deleteBackward());
    view->setText("8");
    EXPECT_EQ(delegate->notes, (std::vector<std::string>{"begin", "change 7", "change "}));
}

TEST_F(UITextViews, TypingIntoAttributedTextContinuesTheLastRun) {
    auto view = std::make_shared<ui::TextView>(gfx::Rect{0, 0, 200, 100});
    window->addSubview(view);
    AttributedString text("ab", {{gfx::ForegroundColorAttributeName, TextViewRed}});
    view->setAttributedText(text);
    ASSERT_TRUE(view->becomeFirstResponder());
    // The text goes straight to the view here rather than through the host's keyboard, so this
    // checks the view's own editing of attributed text.
    view->insertText("cd");
    ASSERT_TRUE(view->attributedText());
    EXPECT_EQ(view->attributedText()->string(), "abcd");
    // Index 3 is the typed "d". Its red can only come from the run on "ab", which must have been
    // extended over the new characters.
    EXPECT_EQ(view->attributedText()->foregroundColorAtIndex(3), TextViewRed);
    view->deleteBackward();
    EXPECT_EQ(view->text(), "abc");
    EXPECT_EQ(view->attributedText()->length(), 3u);
    view->setText("plain");
    EXPECT_FALSE(view->attributedText());
    view->setText(std::nullopt);
    EXPECT_EQ(view->text(), "");
}

TEST_F(UITextViews, TextViewDrawsItsTextInsideTheInsetAndCutsWhatDoesNotFit) {
    auto view = std::make_shared<ui::TextView>(gfx::Rect{0, 0, 200, 60});
    view->setFont(gfx::Font::boldSystemFont(20));
    view->setTextColor(TextViewRed);
    view->setText("Many words that run over several lines of this small view");
    window->addSubview(view);
    auto image = host.snapshot();
    EXPECT_EQ(countNear(image, {0, 0, 200, 8}, TextViewRed), 0) << "the top inset stays clear";
    EXPECT_EQ(countNear(image, {0, 0, 4, 60}, TextViewRed), 0) << "the left inset stays clear";
    EXPECT_GT(countNear(image, {5, 8, 190, 30}, TextViewRed), 30);
    // The view ends at row 60, so the 40 rows beneath would show red if the lines that do not fit
    // were drawn past its edge.
    EXPECT_EQ(countNear(image, {0, 60, 320, 40}, TextViewRed), 0) << "nothing below the view";

    // The height of 0 does not limit the answer: the width fixes the wrapping, and the height
    // returned covers the whole text, including lines the 60 point frame cuts off.
    gfx::Size fit = view->sizeThatFits({200, 0});
    EXPECT_LE(fit.width, 200);
    EXPECT_GT(fit.height, 3 * view->font()->lineHeight());
}

TEST_F(UITextViews, NavigationBarDrawsItsTintAndShadow) {
    auto bar = std::make_shared<ui::NavigationBar>(gfx::Rect{0, 0, 320, 44});
    window->addSubview(bar);
    bar->setBarTintColor(Blue);
    auto image = host.snapshot();
    EXPECT_TRUE(graphics_testing::pixelIs(image, 100, 20, Blue));
    // The bar is 44 high, so row 43 is its last row, and the line is drawn there inside the bar.
    EXPECT_FALSE(graphics_testing::pixelIs(image, 100, 43, Blue)) << "the default hairline";
    EXPECT_EQ(bar->sizeThatFits({200, 0}), gfx::Size(200, 44));

    // An opaque image 1 wide and 2 high is painted red. The bar must stretch it across its width,
    // since column 100 is checked, and set it against the bottom edge: 44 - 2 = 42 is its first
    // row, while row 41 keeps the tint.
    gfx::beginImageContext({1, 2}, true, 1);
    gfx::currentContext()->setFillColor(TextViewRed);
    gfx::currentContext()->fillRect({0, 0, 1, 2});
    auto red = gfx::imageFromCurrentImageContext();
    // The image is taken before the context ends, because it is read from the current context.
    gfx::endImageContext();
    bar->setShadowImage(red);
    image = host.snapshot();
    EXPECT_TRUE(graphics_testing::pixelIs(image, 100, 42, TextViewRed));
    EXPECT_TRUE(graphics_testing::pixelIs(image, 100, 41, Blue));

    bar->setShadowImage(gfx::Image::make(1, 1));
    image = host.snapshot();
    EXPECT_TRUE(graphics_testing::pixelIs(image, 100, 43, Blue)) << "a clear shadow image hides the line";
}

}  // namespace
