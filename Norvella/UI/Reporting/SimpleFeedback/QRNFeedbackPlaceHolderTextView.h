#pragma once
// A text view with a placeholder: a grey label behind the text, shown while the text is empty.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TextView.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNFeedbackPlaceHolderTextView : public ui::TextView {
    // Only make() builds one: the placeholder joins, and it starts observing, once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNFeedbackPlaceHolderTextView(Private, const gfx::Rect& frame = {});
    ~QRNFeedbackPlaceHolderTextView() override;
    // Made this way: the label goes in, and the view follows its own typing.
    static std::shared_ptr<QRNFeedbackPlaceHolderTextView> make(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::Label>& placeHolderLabel() const { return placeHolderLabel_; }
    std::string placeholder() const { return placeHolderLabel_->text().value_or(""); }
    void setPlaceholder(std::optional<std::string> placeholder);
    gfx::Color placeholderColor() const { return placeHolderLabel_->textColor(); }
    void setPlaceholderColor(gfx::Color color) { placeHolderLabel_->setTextColor(color); }
    // Where the placeholder sits within the content (8 on every side unless set).
    const gfx::EdgeInsets& insets() const { return insets_; }
    void setInsets(const gfx::EdgeInsets& insets);
    // Shifts the text and the placeholder alike, as a scrolling text view's content inset does.
    const gfx::EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const gfx::EdgeInsets& inset);

    void setText(std::optional<std::string> text);
    void setFont(gfx::FontPtr font);
    void layoutSubviews() override;

    // The placeholder shows while this view's own text is empty (and the placeholder is not).
    void textChanged(const base::Notification* notification);

private:
    void updatePlaceHolderLabel();

    std::shared_ptr<ui::Label> placeHolderLabel_;
    gfx::EdgeInsets insets_{8, 8, 8, 8};
    gfx::EdgeInsets contentInset_{};
    // The platform's own text container inset, before the content inset is added to it.
    gfx::EdgeInsets baseTextInset_;
};

}  // namespace qrn
