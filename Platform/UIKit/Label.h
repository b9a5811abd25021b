#pragma once
// A label: text in a font and colour, on one line or several, centred vertically in its bounds,
// optionally shrunk to fit its width; or attributed text, whose unattributed ranges take the
// label's font and colour. Labels take no touches by default.

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/View.h"

#include <optional>
#include <string>

namespace ui {

class Label : public View {
public:
    explicit Label(const gfx::Rect& frame = {});

    // None and the empty text both draw nothing.
    const std::optional<std::string>& text() const { return text_; }
    // Clears the attributed text.
    void setText(std::optional<std::string> text);
    // When set, drawn and measured instead of the plain text, which becomes its string.
    const std::optional<gfx::AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<gfx::AttributedString> text);
    // The system font of 17 points unless set; setting none restores it.
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(std::optional<gfx::Color> color);
    // Drawn instead of the text colour while the label is highlighted (a selected table row's
    // labels are); none keeps the text colour.
    const std::optional<gfx::Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<gfx::Color> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    // Plain text is drawn once more in this colour, moved by the offset, below itself; none draws
    // no shadow.
    const std::optional<gfx::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<gfx::Color> color);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode mode);
    // 1 by default; 0 allows as many lines as the height takes.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // One-line labels can shrink their font to fit the width, down to the larger of the minimum
    // font size and the minimum scale factor times the font's size.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size);

    // The style the text is drawn with (the font after shrinking for these bounds).
    gfx::TextStyle textStyleForBounds(const gfx::Rect& bounds) const;
    // Where the text lies in the bounds for that many lines (0: no limit).
    virtual gfx::Rect textRectForBounds(const gfx::Rect& bounds, int numberOfLines) const;
    virtual void drawTextInRect(const gfx::Rect& rect);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(const gfx::Rect& rect) override;
    std::string description() const override;

private:
    gfx::FontPtr fittedFont(double width) const;
    // The text's size in a style within bounds, kept until the text or the style changes.
    gfx::Size measuredSize(const gfx::TextStyle& style, gfx::Size constraint) const;

    struct Measure {
        bool valid = false;
        std::string text;
        gfx::FontPtr font;
        gfx::LineBreakMode mode = gfx::LineBreakMode::WordWrap;
        int lines = 0;
        gfx::Size constraint;
        gfx::Size size;
    };
    mutable Measure measure_;

    bool showsAttributedText() const { return attributedText_ && attributedText_->length() > 0; }

    std::optional<std::string> text_;
    std::optional<gfx::AttributedString> attributedText_;
    gfx::FontPtr font_;
    gfx::Color textColor_ = gfx::Color::blackColor();
    std::optional<gfx::Color> highlightedTextColor_;
    bool highlighted_ = false;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    std::optional<gfx::Color> shadowColor_;
    gfx::Size shadowOffset_{0, -1};
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    bool enabled_ = true;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double minimumFontSize_ = 0;
};

}  // namespace ui
