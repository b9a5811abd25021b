#pragma once
// The round delete button: a 24-point blue circle with a white cross (the theme image
// "deleteButtonCrossImage"), whatever frame it is given. Its background colour and border are
// those of the circle. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ImageView.h"

#include <memory>
#include <optional>

namespace qrn {

class QRNDeleteButton : public ui::Button {
    // Only make() builds one: the cross joins once the button is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNDeleteButton(Private, const gfx::Rect& frame = {}) : ui::Button(frame) {}
    // Made with the circle; a given frame is set again once the circle is in.
    static std::shared_ptr<QRNDeleteButton> make();
    static std::shared_ptr<QRNDeleteButton> make(const gfx::Rect& frame);

    void addCrossImageWithCircleBackground();
    // Always 24 x 24.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    // Colours the circle, not the button.
    void setBackgroundColor(std::optional<gfx::Color> color) override;
    // The circle's border, invisible until a width is set.
    double borderWidth() const;
    void setBorderWidth(double width);

    const std::shared_ptr<ui::ImageView>& crossImageView() const { return crossImageView_; }
    void setCrossImageView(std::shared_ptr<ui::ImageView> view) { crossImageView_ = std::move(view); }

private:
    std::shared_ptr<ui::ImageView> crossImageView_;
};

}  // namespace qrn
