/*
 * Answers the screens' requests for colours, fonts, artwork and layouts with the edition's values.
 * The class keeps no state in these methods: a getter works out its answer when called, and the
 * two theming methods change the view they are handed. Buttons, edit labels and the version text
 * take their fonts through the theme's own font methods, and a font that comes back null is
 * skipped for buttons and the version text.
 */
#include "Norvella/UI/Presentation/QRNZEVTheme.h"

#include "Norvella/UI/Presentation/CredentialsLogin/QRNZEVPasswordLoginViewLayout.h"
#include "Norvella/UI/Presentation/QRNThemeArtwork.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNZEVQuickLoginViewLayout.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIColor+QRNZEVColorPalette.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNZEVGiveFeedbackViewLayout.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNScreenshotListView.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNZEVReportIssueViewLayout.h"
#include "Norvella/Utility/Categories/NSMutableAttributedString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIImage+QRNAdditions.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"

namespace qrn {

gfx::Color QRNZEVTheme::mainColor() const { return norvella_zev_blue(); }
// The light role repeats the main colour, so a view that moves between the two shows no change;
// the dark role differs.
gfx::Color QRNZEVTheme::lightMainColor() const { return norvella_zev_blue(); }
gfx::Color QRNZEVTheme::darkMainColor() const { return norvella_zev_blueDark(); }
gfx::Color QRNZEVTheme::errorColor() const { return norvella_zev_error(); }
gfx::Color QRNZEVTheme::lightErrorColor() const { return norvella_zev_error(); }
gfx::Color QRNZEVTheme::darkErrorColor() const { return norvella_zev_darkError(); }
gfx::Color QRNZEVTheme::contentBackgroundColor() const { return norvella_white(); }
gfx::Color QRNZEVTheme::deleteScreenshotButtonColor() const { return norvella_red(); }

gfx::FontPtr QRNZEVTheme::regularFontWithSize(double size) const { return fontNamed("HelveticaNeue", size); }
gfx::FontPtr QRNZEVTheme::boldFontWithSize(double size) const { return fontNamed("HelveticaNeue-Bold", size); }

void QRNZEVTheme::themeScreenshotEditView(QRNScreenshotItemEditView& editView) {
    editView.editLabel()->setTextColor(norvella_white());
    editView.editLabel()->setTextAlignment(gfx::TextAlignment::Center);
    editView.editLabel()->setFont(boldFontWithSize(13));
    // The gradient layer may be absent; the label is styled either way. Colours and locations pair
    // up by position, so the two lists must stay equally long.
    if (auto gradient = editView.gradientLayer()) {
        gradient->setColors({norvella_blue(), norvella_darkBlue()});
        gradient->setLocations({0.0, 1.0});
    }
}

void QRNZEVTheme::themeButton(ui::Button& button, int type) {
    // Reads the frame, changes the height and writes it back, which keeps the origin and width the
    // caller set.
    auto frame = button.frame();
    frame.size.height = 40;
    button.setFrame(frame);
    // Other kinds leave here with the new height and keep the rest of their look.
    if (type != QRNButtonTypeAccept && type != QRNButtonTypeNeutral) return;
    button.setTitleColor(norvella_white(), ui::ControlStateNormal);
    if (auto font = boldFontWithSize(14)) button.titleLabel()->setFont(font);
    button.layer()->setCornerRadius(2);
    // Without the mask the background images set below would show square corners over the rounded
    // layer.
    button.layer()->setMasksToBounds(true);
    // The image is 1 wide and 40 high, the height set above, so the gradient has to stretch
    // sideways but not vertically. A change to one 40 needs the other.
    button.setBackgroundImage(qrn_imageGradientWithStartColor(norvella_zev_blue(), norvella_zev_blueDark(), {1, 40}),
                              ui::ControlStateNormal);
    // A single colour survives stretching in both directions, so a 1 by 1 image is enough here and
    // for the disabled state.
    button.setBackgroundImage(qrn_imageWithColor(norvella_zev_blueDark(), {1, 1}), ui::ControlStateHighlighted);
    button.setBackgroundImage(qrn_imageWithColor(norvella_steel(), {1, 1}), ui::ControlStateDisabled);
}

std::string QRNZEVTheme::logoImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::Logo); }
std::string QRNZEVTheme::selectedStarImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::SelectedStar); }

std::shared_ptr<QRNViewLayout> QRNZEVTheme::layoutForCredentialsLoginView() const {
    return std::make_shared<QRNZEVPasswordLoginViewLayout>();
}
// Makes a new layout per call: the layout holds the bar and footer of the one view it configures,
// so two views must not share it.
std::shared_ptr<QRNViewLayout> QRNZEVTheme::layoutForQuickLoginView() const {
    return std::make_shared<QRNZEVQuickLoginViewLayout>();
}
std::shared_ptr<QRNViewLayout> QRNZEVTheme::layoutForGiveFeedbackView() const {
    return std::make_shared<QRNZEVGiveFeedbackViewLayout>();
}
std::shared_ptr<QRNViewLayout> QRNZEVTheme::layoutForReportIssueView() const {
    return std::make_shared<QRNZEVReportIssueViewLayout>();
}

gfx::AttributedString QRNZEVTheme::attributedStringForApplicationVersion(const std::string& text) const {
    gfx::AttributedString version(text);
    // Taken from the attributed string's own length, so that font and colour cover the whole text.
    base::TextRange whole{0, version.length()};
    if (auto font = hintRegularFontWithSize(16)) qrn_setFont(version, font, whole);
    qrn_setTextColor(version, norvella_black(), whole);
    return version;
}

}  // namespace qrn
