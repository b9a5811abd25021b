#pragma once
// The give-feedback screen's description: a text view inside insets, with an input prompt shown
// over an empty text. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class TextView;
}  // namespace ui

namespace qrn {

class QRNDescriptionContainerView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNDescriptionContainerView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QRNDescriptionContainerView> make();

    const std::shared_ptr<ui::TextView>& descriptionTextView() const { return descriptionTextView_; }
    // The empty text while the prompt shows.
    std::string descriptionText() const;
    // Empty or none shows the prompt.
    void setDescriptionText(const std::optional<std::string>& text);
    const gfx::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    bool inputPromptVisible() const { return inputPromptVisible_; }
    // Editing starts: the prompt goes. Editing ends: the prompt comes back over an empty text.
    void setDescriptionActive(bool active);
    void setupInputPrompt();
    void setupInput();
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::TextView> descriptionTextView_;
    gfx::EdgeInsets edgeInsets_{6, 6, 6, 6};
    bool inputPromptVisible_ = false;
};

}  // namespace qrn
