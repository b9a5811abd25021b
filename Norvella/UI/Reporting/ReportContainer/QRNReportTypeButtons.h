#pragma once
// The report-type chooser's buttons: the large picture-over-title button of a report kind, and
// the thin bordered button whose border follows its title colour.

#include "Platform/UIKit/Button.h"

#include <memory>
#include <string>

namespace qrn {

class QRNReportTypeButton : public ui::Button {
    // Only make() builds one: the image and title are stacked once the button is laid out.
    struct Private {
        explicit Private() = default;
    };

public:
    // The theme image of that name, recoloured with the highlight colour when highlighted; the
    // title in upper case under it.
    QRNReportTypeButton(Private, const gfx::Rect& frame, const std::string& imageName,
                        const gfx::Color& highlightedColor, const std::string& title,
                        const std::string& accessibilityHint);
    // With the picture stacked over the title, 10 points apart.
    static std::shared_ptr<QRNReportTypeButton> make(const gfx::Rect& frame, const std::string& imageName,
                                                     const gfx::Color& highlightedColor, const std::string& title,
                                                     const std::string& accessibilityHint);
};

class QRNBorderedButton : public ui::Button {
public:
    QRNBorderedButton();

    const gfx::Color& color() const { return color_; }
    void setColor(const gfx::Color& color);
    const gfx::Color& highlightedColor() const { return highlightedColor_; }
    void setHighlightedColor(const gfx::Color& color);
    double borderWidth() const;
    void setBorderWidth(double width);

    void setHighlighted(bool highlighted) override;

private:
    void updateBorderColor();

    gfx::Color color_ = gfx::Color::whiteColor();
    gfx::Color highlightedColor_ = gfx::Color::whiteColor();
};

}  // namespace qrn
