#pragma once
// The edition's theme, the one in force: it supplies every role the base theme leaves open.

#include "Norvella/UI/Presentation/QRNBaseTheme.h"

namespace qrn {

class QRNZEVTheme : public QRNBaseTheme {
public:
    gfx::Color mainColor() const override;
    gfx::Color lightMainColor() const override;
    gfx::Color darkMainColor() const override;
    gfx::Color errorColor() const override;
    gfx::Color lightErrorColor() const override;
    gfx::Color darkErrorColor() const override;
    gfx::Color contentBackgroundColor() const override;
    gfx::Color deleteScreenshotButtonColor() const override;

    gfx::FontPtr regularFontWithSize(double size) const override;
    gfx::FontPtr boldFontWithSize(double size) const override;

    // Height 40 for every kind; the accept and neutral kinds also get the edition's gradient,
    // white bold titles and rounded corners.
    void themeScreenshotEditView(QRNScreenshotItemEditView& editView) override;
    void themeButton(ui::Button& button, int type) override;

    std::string logoImage() const override;
    std::string selectedStarImage() const override;

    std::shared_ptr<QRNViewLayout> layoutForCredentialsLoginView() const override;
    std::shared_ptr<QRNViewLayout> layoutForQuickLoginView() const override;
    std::shared_ptr<QRNViewLayout> layoutForGiveFeedbackView() const override;
    std::shared_ptr<QRNViewLayout> layoutForReportIssueView() const override;
    gfx::AttributedString attributedStringForApplicationVersion(const std::string& text) const override;
};

}  // namespace qrn
