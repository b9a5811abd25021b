#pragma once
// A text view: plain or attributed text drawn from the top left of its bounds less the text
// container inset. An editable text view becomes the first responder when tapped and then takes
// typed text, with the simulated keyboard shown meanwhile. No scrolling or selection: text beyond
// the bounds is cut off.

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/View.h"

#include <optional>
#include <string>

namespace ui {

// Posted by a text view (the object) after typed text changed it; text set from code posts nothing.
inline constexpr const char* TextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";

class TextView;

// Told when the text view becomes the first responder and when it stops being one (by resigning
// or by force).
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textViewDidBeginEditing(TextView& textView) { (void)textView; }
    virtual void textViewDidEndEditing(TextView& textView) { (void)textView; }
    // After typed text changed the text (not text set from code).
    virtual void textViewDidChange(TextView& textView) { (void)textView; }
};

class TextView : public View {
public:
    explicit TextView(const gfx::Rect& frame = {});

    // Never none: the empty text when there is none. Setting it clears the attributed text.
    const std::string& text() const { return text_; }
    void setText(std::optional<std::string> text);
    // When set, drawn instead of the plain text, which becomes its string; typed text takes the
    // attributes of the character before it.
    const std::optional<gfx::AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<gfx::AttributedString> text);
    // None: 12-point Helvetica.
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    // Black unless set.
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(std::optional<gfx::Color> color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    // True by default; turning it off while first responder resigns.
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    // The platform's container inset (8 above and below) plus its 5-point line padding at the sides.
    gfx::EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(gfx::EdgeInsets inset);

    // A plain value kept for the apps, as on a text field.
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void firstResponderTakenAway() override;
    bool acceptsTextInput() const override { return editable_; }
    void insertText(const std::string& text) override;
    // Removes the last character (a surrogate pair as one).
    void deleteBackward() override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;

    // The text's size within the width (less the insets), insets included.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(const gfx::Rect& rect) override;
    std::string description() const override;

private:
    gfx::TextStyle textStyle() const;
    void postTextDidChange();
    void finishEditing();

    std::string text_;
    std::optional<gfx::AttributedString> attributedText_;
    gfx::FontPtr font_;
    gfx::Color textColor_ = gfx::Color::blackColor();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Natural;
    bool editable_ = true;
    KeyboardType keyboardType_ = KeyboardType::Default;
    gfx::EdgeInsets inset_{8, 5, 8, 5};
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editing_ = false;
};

}  // namespace ui
