/*
 * Checks helpers for labels, navigation bars and tables whose behaviour depends on the system
 * version. A SystemVersionScope sets the version for a block or a loop pass and puts the saved
 * profile back at its end, so it has to exist before the helper is called. The tests then read the
 * plain properties of the view to see which path was taken. Text measuring is checked against the
 * platform's own measuring functions, not against fixed numbers.
 */
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Norvella/Utility/Categories/UINavigationBar+QRNAdditions.h"
#include "Norvella/Utility/Categories/UITableView+QRNAdditions.h"
#include "Platform/Graphics/ImageContext.h"
#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

using categories_testing::SystemVersionScope;
using namespace qrn;

namespace {

const char* LabelSentence = "The quick brown fox jumps over the lazy dog and keeps running far away";

TEST(QRNLabelAdditions, AttributedTextFromSixAndPlainTextBefore) {
    gfx::AttributedString styled("Styled", {{gfx::ForegroundColorAttributeName, gfx::Color::redColor()}});
    {
        // No scope here: the default device profile is expected to take the attributed path.
        auto label = std::make_shared<ui::Label>();
        qrn_setAttributedText(*label, styled);
        EXPECT_EQ(label->attributedText(), styled);
        EXPECT_EQ(qrn_attributedText(*label), styled);
    }
    {
        SystemVersionScope five("5.1");
        auto label = std::make_shared<ui::Label>();
        qrn_setAttributedText(*label, styled);
        EXPECT_FALSE(label->attributedText()) << "attributes are dropped";
        EXPECT_EQ(label->text(), "Styled");
        // The getter still returns an attributed string before 6, built from the plain text, so it
        // equals one without attributes.
        EXPECT_EQ(qrn_attributedText(*label), gfx::AttributedString("Styled"));
        // Clearing works on the old path as well: the plain text becomes absent, not empty, and
        // the getter then has nothing to wrap.
        qrn_setAttributedText(*label, std::nullopt);
        EXPECT_FALSE(label->text());
        EXPECT_FALSE(qrn_attributedText(*label));
    }
}

TEST(QRNLabelAdditions, TextSizeMeasuresTheAttributedTextOrThePlainText) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::systemFont(16));
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setText(LabelSentence);
    // Carries only the label's font; the sentence is long enough to wrap at a width of 120.
    gfx::TextStyle plain;
    plain.font = label->font();
    EXPECT_EQ(qrn_textSizeConstrainedToSize(*label, {120, 0}), gfx::boundingSizeOfText(LabelSentence, plain, {120, 0}));

    // Attributed: not rounded, wrapped from the line-fragment origin, the label's font where none is set.
    label->setAttributedText(gfx::AttributedString(LabelSentence));
    // The string has no font of its own, so a size equal to the plain one shows that the label's
    // 16 point font was filled in.
    gfx::Size sameFont = qrn_textSizeConstrainedToSize(*label, {120, 0});
    EXPECT_EQ(sameFont, gfx::boundingSizeOfText(LabelSentence, plain, {120, 0}));
    // A font set in the string wins over the label's: at 24 points the same sentence has to come
    // out taller than at 16.
    gfx::AttributedString large(LabelSentence, {{gfx::FontAttributeName, gfx::Font::systemFont(24)}});
    label->setAttributedText(large);
    EXPECT_EQ(qrn_textSizeConstrainedToSize(*label, {120, 0}),
              large.boundingRectWithSize({120, 0}, gfx::StringDrawingUsesLineFragmentOrigin, nullptr).size);
    EXPECT_GT(qrn_textSizeConstrainedToSize(*label, {120, 0}).height, sameFont.height);

    // A label with neither kind of text measures as zero.
    EXPECT_EQ(qrn_textSizeConstrainedToSize(*std::make_shared<ui::Label>(), {120, 0}), gfx::Size());
}

TEST(QRNLabelAdditions, MinimumFontSizeBeforeSixAndScaleFactorFrom) {
    struct Case {
        const char* version;
        double minimumFontSize;
        double minimumScaleFactor;
    };
    for (const Case& c : {Case{"5.1", 14, 0}, Case{"6.0", 0, 0.5}, Case{"7.1", 0, 0.5}}) {
        SystemVersionScope scope(c.version);
        auto label = std::make_shared<ui::Label>();
        // Both limits are passed on every version and only one is used: 5.1 takes the font size 14
        // and leaves the scale factor at 0, while 6.0 takes 0.5 and leaves the font size at 0.
        qrn_setMinimumFontSize(*label, 14, 0.5);
        EXPECT_TRUE(label->adjustsFontSizeToFitWidth()) << c.version;
        EXPECT_EQ(label->minimumFontSize(), c.minimumFontSize) << c.version;
        EXPECT_EQ(label->minimumScaleFactor(), c.minimumScaleFactor) << c.version;
    }
}

TEST(QRNBarAndTableAdditions, SettersActOnlyFromTheirSystemVersion) {
    gfx::beginImageContext({1, 1}, false, 1);
    auto shadow = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    // Has to differ from the inset a new table starts with, or the cases that expect no change
    // could not tell the two apart.
    const gfx::EdgeInsets inset{0, 19, 0, 0};
    struct Case {
        const char* version;
        bool setsShadow;
        bool setsInset;
    };
    // The two setters have different thresholds, so 6.0 is the case where the shadow is set and
    // the inset is not.
    for (const Case& c : {Case{"5.1.1", false, false}, Case{"6.0", true, false}, Case{"7.0", true, true}}) {
        SystemVersionScope scope(c.version);
        // New views in each pass, so that a value set under one version cannot show up under the
        // next.
        auto bar = std::make_shared<ui::NavigationBar>();
        qrn_setShadowImage(*bar, shadow);
        // Compares pointers: the bar has to hold this very image, and where the setter does
        // nothing it must not.
        EXPECT_EQ(bar->shadowImage() == shadow, c.setsShadow) << c.version;
        auto table = ui::TableView::make();
        qrn_setSeparatorInset(*table, inset);
        EXPECT_EQ(table->separatorInset() == inset, c.setsInset) << c.version;
    }
}

}  // namespace
