#pragma once
// The toast panel: a logo at the left, a message of any number of lines and a close cross whose
// touch area reaches beyond its picture. White at 80 % normally, blue while pressed; styled by the
// current theme. The message font shrinks in 2-point steps from 2 points below the label's font
// until the text fits. The tag tells the delegate which kind of toast it is. Main thread only (ui::View's setters,
// which it changes its views through, check it).

#include "Platform/Components/OverlayWindow/ExpandedCloseButton.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

// A button that takes touches up to `insets` beyond its bounds.
using QLYExpandedCloseButton = overlay::ExpandedCloseButton;

class QLYToastView : public ui::Control {
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double CloseButtonSide = 18;
    static constexpr double CloseButtonMargin = 5;
    static constexpr double LogoLeft = 10;
    static constexpr double LabelGap = 10;
    static constexpr double SmallestFontSize = 7;

    QLYToastView(Private, const gfx::Rect& frame);
    // init: a zero frame.
    static std::shared_ptr<QLYToastView> make();
    // initWithFrame:
    static std::shared_ptr<QLYToastView> make(const gfx::Rect& frame);
    static gfx::Color defaultBackgroundColor();

    const std::shared_ptr<QLYExpandedCloseButton>& closeButton() const { return closeButton_; }
    void setCloseButton(std::shared_ptr<QLYExpandedCloseButton> button);
    const std::shared_ptr<ui::ImageView>& logotypeView() const { return logotypeView_; }
    const std::shared_ptr<ui::Label>& promptLabel() const { return promptLabel_; }
    bool promptLabelSet() const { return promptLabelSet_; }

    // The message; laid out again at the next layout pass.
    void setPromptText(std::optional<std::string> text);
    void setLogoImage(gfx::ImagePtr image);
    void setTextColor(std::optional<gfx::Color> color);
    void setTextFont(gfx::FontPtr font);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void layoutSubviews() override;

private:
    void addParts();
    void updatePressedLook();
    void layoutPromptLabel();

    std::shared_ptr<ui::ImageView> logotypeView_;
    std::shared_ptr<ui::Label> promptLabel_;
    std::shared_ptr<QLYExpandedCloseButton> closeButton_;
    bool promptLabelSet_ = false;
};

}  // namespace qly
