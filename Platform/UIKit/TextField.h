#pragma once
// A text field: one line of editable text in a font and colour, with a placeholder drawn in grey
// while the text is empty, optional secure entry (drawn as bullets), a clear button, and a
// delegate that may refuse to begin or end editing, a change, a clear or the return key. Tapped,
// it becomes the first responder (the simulated keyboard shows) and takes typed text; a line feed
// in typed text is the return key. The keyboard settings are plain values kept for the apps.

#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/Control.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TextField;

enum class TextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
// When an overlay (the clear button) shows.
enum class TextFieldViewMode : int { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

// The keyboards and return keys the apps ask for, with the platform's numbers.
enum class KeyboardType : int { Default = 0, ASCIICapable = 1, EmailAddress = 7, DecimalPad = 8 };
enum class ReturnKeyType : int { Default = 0, Go = 1, Next = 4, Done = 9 };
enum class TextAutocapitalizationType : int { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class TextAutocorrectionType : int { Default = 0, No = 1, Yes = 2 };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidBeginEditing(TextField& textField) { (void)textField; }
    virtual bool textFieldShouldEndEditing(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidEndEditing(TextField& textField) { (void)textField; }
    // Asked before typed text replaces `range` (UTF-16 units) of the text; false drops the change.
    virtual bool shouldChangeCharactersInRange(TextField& textField, base::TextRange range,
                                               const std::string& replacement) {
        (void)textField;
        (void)range;
        (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField& textField) {
        (void)textField;
        return true;
    }
    // Asked when the return key is pressed; true lets editing end.
    virtual bool textFieldShouldReturn(TextField& textField) {
        (void)textField;
        return true;
    }
};

class TextField : public Control {
public:
    explicit TextField(const gfx::Rect& frame = {});

    // Never none: the empty text when there is none. Setting it sends no events.
    const std::string& text() const { return text_; }
    void setText(std::optional<std::string> text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder);
    // None: 12-point Helvetica.
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    // Black unless set.
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(std::optional<gfx::Color> color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    ControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment alignment);
    // Shrinks the font (not below 7 points) so that the text fits the width.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);

    // Drawn as one bullet per character; text() stays the real text.
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    // The return key does nothing while the text is empty.
    bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKey_ = on; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }

    // Held weakly.
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // True between beginning and ending editing (while the first responder).
    bool isEditing() const;

    // Where the text lies while not editing: the bounds less the border's padding and, while it
    // shows, the clear button.
    virtual gfx::Rect textRectForBounds(const gfx::Rect& bounds) const;
    // Where the text lies while editing; by default textRectForBounds.
    virtual gfx::Rect editingRectForBounds(const gfx::Rect& bounds) const;
    // Where the placeholder lies; by default textRectForBounds.
    virtual gfx::Rect placeholderRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect clearButtonRectForBounds(const gfx::Rect& bounds) const;
    bool isClearButtonShown() const;
    virtual void drawTextInRect(const gfx::Rect& rect);
    virtual void drawPlaceholderInRect(const gfx::Rect& rect);

    // Asks the delegate first; a disabled field does not edit.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void firstResponderTakenAway() override;
    bool acceptsTextInput() const override { return true; }
    void insertText(const std::string& text) override;
    // Removes the last character (a surrogate pair as one).
    void deleteBackward() override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    // Turning the field off while editing ends editing.
    void setEnabled(bool enabled) override;

    // One line of the text (the placeholder while empty) in the font, with the border's padding.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(const gfx::Rect& rect) override;
    // Never shows the text of a secure field.
    std::string description() const override;

private:
    // The text as drawn: bullets for a secure field.
    std::string displayedText() const;
    gfx::EdgeInsets borderPadding() const;
    gfx::FontPtr fittedFont(const std::string& text, double width) const;
    gfx::TextStyle styleFor(const std::string& text, double width, gfx::Color color) const;
    // The top of one line of the font in the rectangle, by the vertical alignment.
    double lineTopInRect(const gfx::Rect& rect, const gfx::FontPtr& font) const;
    void replaceText(base::TextRange range, const std::string& replacement);
    void pressReturn();
    void clearFromButton();
    void finishEditing();
    void drawBorder(gfx::Context& context) const;
    void drawClearButton(gfx::Context& context) const;

    std::string text_;
    std::optional<std::string> placeholder_;
    gfx::FontPtr font_;
    gfx::Color textColor_ = gfx::Color::blackColor();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Natural;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    ControlContentVerticalAlignment verticalAlignment_ = ControlContentVerticalAlignment::Center;
    bool adjustsFontSize_ = false;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool enablesReturnKey_ = false;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
};

}  // namespace ui
