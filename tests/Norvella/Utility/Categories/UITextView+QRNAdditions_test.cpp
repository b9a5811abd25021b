/*
 * Checks setting and reading a text view's attributed text, with and without a line height, on
 * both sides of system version 6. From 6 on, the attributed text reaches the view; before that
 * only its characters do, and the getter wraps them again. The old path is reached through a
 * SystemVersionScope, the new one through the default profile.
 */
#include "Norvella/Utility/Categories/UITextView+QRNAdditions.h"
#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

using categories_testing::SystemVersionScope;
using namespace qrn;

namespace {

TEST(QRNTextViewAdditions, LineHeightBecomesTheParagraphStyleOverTheWholeText) {
    gfx::AttributedString text("First line\nsecond line", {{gfx::FontAttributeName, gfx::Font::systemFont(14)}});
    // Colours only \"First\", so the text has two runs and a paragraph style set on just one of
    // them would be noticed.
    text.addAttribute(gfx::ForegroundColorAttributeName, gfx::Color::redColor(), {0, 5});
    auto view = std::make_shared<ui::TextView>(gfx::Rect{0, 0, 200, 200});
    qrn_setAttributedText(*view, text, 22);

    ASSERT_TRUE(view->attributedText());
    const auto& set = *view->attributedText();
    EXPECT_EQ(set.string(), text.string());
    base::TextRange effective;
    auto paragraph = set.attributeAtIndex(gfx::ParagraphStyleAttributeName, 0, &effective);
    ASSERT_TRUE(paragraph);
    // The range over which the style found at index 0 holds; it has to span both runs.
    EXPECT_EQ(effective, set.fullRange());
    gfx::ParagraphStyle style = std::get<gfx::ParagraphStyle>(*paragraph);
    EXPECT_EQ(style.lineHeightMultiple, 22);
    EXPECT_EQ(style.minimumLineHeight, 22);
    EXPECT_EQ(style.maximumLineHeight, 22);
    EXPECT_EQ(set.foregroundColorAtIndex(0), gfx::Color::redColor()) << "other attributes stay";
    // The line height goes into a copy, so the caller can use the same text again without it.
    EXPECT_FALSE(text.paragraphStyleAtIndex(0)) << "the caller's text is not changed";
    // Two lines of 22 points each.
    EXPECT_NEAR(set.boundingRectWithSize({200, 0}, gfx::StringDrawingUsesLineFragmentOrigin, nullptr).size.height, 44,
                1);

    qrn_setAttributedText(*view, std::nullopt, 22);
    EXPECT_FALSE(view->attributedText());
    // Clearing leaves an empty string here, where a label would have no text at all.
    EXPECT_EQ(view->text(), "");
}

TEST(QRNTextViewAdditions, BeforeSixOnlyThePlainTextIsSet) {
    SystemVersionScope five("5.1");
    gfx::AttributedString text("Body", {{gfx::ForegroundColorAttributeName, gfx::Color::redColor()}});
    auto view = std::make_shared<ui::TextView>();
    qrn_setAttributedText(*view, text, 22);
    EXPECT_FALSE(view->attributedText());
    EXPECT_EQ(view->text(), "Body");
    // The form without a line height takes the same plain path before 6.
    qrn_setAttributedText(*view, text);
    EXPECT_FALSE(view->attributedText());
    EXPECT_EQ(qrn_attributedText(*view), gfx::AttributedString("Body"));
    view->setText(std::nullopt);
    EXPECT_EQ(qrn_attributedText(*view), gfx::AttributedString("")) << "a text view always has text";
}

TEST(QRNTextViewAdditions, FromSixTheAttributedTextIsTheViews) {
    gfx::AttributedString text("Body", {{gfx::ForegroundColorAttributeName, gfx::Color::redColor()}});
    auto view = std::make_shared<ui::TextView>();
    qrn_setAttributedText(*view, text);
    EXPECT_EQ(view->attributedText(), text);
    EXPECT_EQ(qrn_attributedText(*view), text);
    EXPECT_EQ(view->text(), "Body");
}

}  // namespace
