#pragma once
// The banner toast the toast controller slides into the toast window: a tappable control with a
// prompt, an optional hint line, an optional logo and a close button whose touch area reaches
// beyond its image. A normal (0) or error (1) toast takes its look from the current theme; the
// prompt is shown in the system font at least 2 points below the themed font, shrinking until it
// fits. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Platform/Components/OverlayWindow/ExpandedCloseButton.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qrn {

// A button that still takes touches up to `insets` beyond each edge of its bounds.
using QRNExpandedCloseButton = overlay::ExpandedCloseButton;

class QRNToastView : public ui::Control {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double CloseButtonSide = 18;
    static constexpr double CloseButtonMargin = 5;

    QRNToastView(Private, QRNToastStyle style);
    // initWithStyle:
    static std::shared_ptr<QRNToastView> make(QRNToastStyle style = QRNToastStyleNormal);
    // What a caller of the core asked the toast to say and do.
    static std::shared_ptr<QRNToastView> make(const QRNToastContent& content);

    const std::shared_ptr<QRNExpandedCloseButton>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::Label>& promptLabel() const { return promptLabel_; }
    const std::shared_ptr<ui::Label>& hintLabel() const { return hintLabel_; }
    const std::shared_ptr<ui::ImageView>& logotypeView() const { return logotypeView_; }

    QRNToastStyle style() const { return style_; }
    // Styled again by the current theme.
    void setStyle(QRNToastStyle style);
    const std::optional<std::string>& promptText() const { return promptLabel_->text(); }
    void setPromptText(std::optional<std::string> text);
    const std::optional<std::string>& hintText() const { return hintLabel_->text(); }
    void setHintText(std::optional<std::string> text);
    bool promptLabelSet() const { return promptLabelSet_; }

    const std::function<void()>& selectionCallbackBlock() const { return selectionCallbackBlock_; }
    void setSelectionCallbackBlock(std::function<void()> block) { selectionCallbackBlock_ = std::move(block); }
    const std::function<void()>& toastDidHideCallbackBlock() const { return toastDidHideCallbackBlock_; }
    void setToastDidHideCallbackBlock(std::function<void()> block) { toastDidHideCallbackBlock_ = std::move(block); }
    // The tap: the selection callback runs once and is cleared.
    void runSelectionCallback();
    void runDidHideCallback();

    // Styling, as the theme sets it.
    const std::optional<gfx::Color>& normalBackgroundColor() const { return normalBackgroundColor_; }
    void setNormalBackgroundColor(std::optional<gfx::Color> color);
    const std::optional<gfx::Color>& selectedBackgroundColor() const { return selectedBackgroundColor_; }
    void setSelectedBackgroundColor(std::optional<gfx::Color> color);
    void setLogoImage(gfx::ImagePtr image);
    void setTextColor(std::optional<gfx::Color> color);
    void setPromptFont(gfx::FontPtr font);
    void setHintFont(gfx::FontPtr font);
    void setCloseImage(gfx::ImagePtr image);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void layoutSubviews() override;

private:
    void addParts();
    void updateColors();
    void layoutLabels();

    QRNToastStyle style_;
    std::shared_ptr<ui::ImageView> logotypeView_;
    std::shared_ptr<ui::Label> promptLabel_;
    std::shared_ptr<ui::Label> hintLabel_;
    std::shared_ptr<QRNExpandedCloseButton> closeButton_;
    std::optional<gfx::Color> normalBackgroundColor_;
    std::optional<gfx::Color> selectedBackgroundColor_;
    std::function<void()> selectionCallbackBlock_;
    std::function<void()> toastDidHideCallbackBlock_;
    bool promptLabelSet_ = false;
};

}  // namespace qrn
