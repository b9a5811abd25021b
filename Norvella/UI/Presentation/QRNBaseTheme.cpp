/*
 * Supplies the look that a concrete theme inherits: it styles bars, cells, toasts and text views
 * and answers colours, fonts, images and layouts. Roles without a shared default throw through
 * notOverriden(), and a default built on such a role throws with it until a subclass overrides
 * that role. Most styling goes through this object's virtual getters, so overriding one getter
 * also changes the views styled with it. Toasts and the selected background of cells ask the theme
 * in force instead, which may be another object or none.
 */
#include "Norvella/UI/Presentation/QRNBaseTheme.h"

#include "Norvella/UI/Presentation/CredentialsLogin/QRNLoginCredentialsView.h"
#include "Norvella/UI/Presentation/QRNThemeArtwork.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNToastView.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewLayout.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewLayout.h"
#include "Norvella/Utility/Categories/NSException+QRNAdditions.h"
#include "Norvella/Utility/Categories/NSMutableAttributedString+QRNAdditions.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIImage+QRNAdditions.h"
#include "Norvella/Utility/Categories/UINavigationBar+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Platform/UIKit/TextView.h"

#include <utility>

namespace qrn {

namespace {

// Being noreturn, it lets methods with a return type consist of this call alone, without a return
// statement.
[[noreturn]] void notOverriden() { throw qrn_NotOverridenException(); }

// A null font is left out of the attributes, so they hold either a real font or no font entry; the
// colour is set in both cases.
gfx::Attributes themeTextAttributes(const gfx::FontPtr& font, const gfx::Color& colour) {
    gfx::Attributes attributes;
    if (font) attributes[QRNTextAttributeFont()] = font;
    attributes[QRNTextAttributeTextColor()] = colour;
    return attributes;
}

// Sets both states with the same bold font, so a disabled item changes only its colour.
// boldFontWithSize() throws in this class, so a theme must override it before an item is styled.
void themeBarButtonItem(const QRNBaseTheme& theme, ui::BarButtonItem& item, ui::BarButtonItemStyle style) {
    item.setTitleTextAttributes(
        themeTextAttributes(theme.boldFontWithSize(14), theme.navigationButtonColorForStyle(style)),
        ui::ControlStateNormal);
    item.setTitleTextAttributes(themeTextAttributes(theme.boldFontWithSize(14), norvella_steel()),
                                ui::ControlStateDisabled);
}

}  // namespace

void QRNBaseTheme::themeNavigationBar(ui::NavigationBar& bar) {
    bar.setTranslucent(false);
    bar.setTitleTextAttributes(themeTextAttributes(hintMediumFontWithSize(17), norvella_paleBlack()));
    // Versions are compared as numbers, 70000 being system 7.0, so an earlier system keeps the bar
    // background it has.
    if (QRNUtilities::systemVersion() >= 70000) bar.setBackgroundImage(qrn_imageWithColor(norvella_white(), {1, 1}));
    qrn_setShadowImage(bar, qrn_imageWithColor(norvella_lightSteel(), {1, 1}));
}

void QRNBaseTheme::themeToastView(QRNToastView& toast, int style) {
    toast.layer()->setCornerRadius(2);
    toast.setTextColor(norvella_white());
    toast.setCloseImage(qrn_imageNamed("crossImage"));
    // The current theme's fonts and colours, as the theme in force styles every toast.
    auto theme = QRNThemeManager::currentTheme();
    // Without a theme in force the toast has only the corner radius, text colour and close image
    // set above; its fonts and backgrounds stay untouched.
    if (!theme) return;
    toast.setPromptFont(theme->hintRegularFontWithSize(16));
    toast.setHintFont(theme->hintBoldFontWithSize(12));
    if (style == QRNToastStyleError) {
        toast.setNormalBackgroundColor(theme->errorColor());
        toast.setSelectedBackgroundColor(theme->darkErrorColor());
    } else if (style == QRNToastStyleNormal) {
        toast.setNormalBackgroundColor(theme->lightMainColor());
        toast.setSelectedBackgroundColor(theme->darkMainColor());
    }
}

void QRNBaseTheme::themeSimpleToastView(QRNSimpleToastView& toast) {
    // Unlike themeToastView, this asks the object itself. The colour is derived from mainColor(),
    // so a theme that overrides neither getter throws here.
    toast.setBackgroundColor(mainTransparentColor());
    toast.setMessageFont(hintBoldFontWithSize(15));
}

void QRNBaseTheme::themeTableViewCell(ui::TableViewCell& cell) {
    // Either label may be absent from a cell, so each is styled only when it is there. The white
    // highlighted text goes with the coloured background set below.
    if (auto& label = cell.textLabel()) {
        label->setFont(hintRegularFontWithSize(15));
        label->setTextColor(norvella_black());
        label->setHighlightedTextColor(norvella_white());
    }
    if (auto& detail = cell.detailTextLabel()) detail->setHighlightedTextColor(norvella_white());
    // The current theme's colour, as every selected row shows it; none without a theme.
    auto theme = QRNThemeManager::currentTheme();
    // The view is installed even without a theme, then with no image in it, so the cell's previous
    // selected background is replaced either way.
    auto selected = std::make_shared<ui::ImageView>(theme ? qrn_imageWithColor(theme->mainColor(), {1, 1}) : nullptr);
    cell.setSelectedBackgroundView(selected);
}

// Shares its work with the cancel variant, yet both stay separate virtual methods, so a theme can
// restyle one kind of item alone.
void QRNBaseTheme::themeConfirmBarButtonItem(ui::BarButtonItem& item, ui::BarButtonItemStyle style) {
    themeBarButtonItem(*this, item, style);
}

void QRNBaseTheme::themeCancelBarButtonItem(ui::BarButtonItem& item, ui::BarButtonItemStyle style) {
    themeBarButtonItem(*this, item, style);
}

// The button is hidden by default; a theme that wants it visible has to override this.
void QRNBaseTheme::themeInfoButton(ui::View& button) { button.setHidden(true); }

// Used for the normal state of bar items only; the disabled colour is fixed in themeBarButtonItem
// and does not pass through here.
gfx::Color QRNBaseTheme::navigationButtonColorForStyle(ui::BarButtonItemStyle /*style*/) const {
    return norvella_blue();
}

void QRNBaseTheme::themeIssueDescriptionTextView(ui::TextView& textView) {
    setQrnTintColor(textView, norvella_blue());
    textView.setBackgroundColor(norvella_white());
    textView.setTextColor(norvella_paleBlack());
    // The platform's system font, so a host's process-wide replacement applies.
    textView.setFont(gfx::Font::systemFont(16));
}

void QRNBaseTheme::themeScreenShotThumbnailView(ui::View& view) {
    view.layer()->setMasksToBounds(true);
    // Half a point is one pixel at scale 2, just as a whole point is at scale 1.
    view.layer()->setBorderWidth(QRNIsRetina() ? 0.5 : 1.0);
    view.layer()->setBorderColor(norvella_mediumSteel());
}

// This and themeButton have no shared default: a theme that leaves them out throws as soon as such
// a view is styled.
void QRNBaseTheme::themeScreenshotEditView(QRNScreenshotItemEditView& /*editView*/) { notOverriden(); }

void QRNBaseTheme::themeButton(ui::Button& /*button*/, int /*type*/) { notOverriden(); }

gfx::EdgeInsets QRNBaseTheme::issueDescriptionTextViewInsets() const { return {4, 4, 4, 4}; }

// The main and error colours, each with a light and a dark variant, must come from the subclass,
// as must the content background below.
gfx::Color QRNBaseTheme::mainColor() const { notOverriden(); }
gfx::Color QRNBaseTheme::lightMainColor() const { notOverriden(); }
gfx::Color QRNBaseTheme::darkMainColor() const { notOverriden(); }
gfx::Color QRNBaseTheme::errorColor() const { notOverriden(); }
gfx::Color QRNBaseTheme::lightErrorColor() const { notOverriden(); }
gfx::Color QRNBaseTheme::darkErrorColor() const { notOverriden(); }
// Calls the virtual getter, so a theme that supplies only mainColor() gets the matching
// translucent colour, with 6 per cent of what lies behind showing through.
gfx::Color QRNBaseTheme::mainTransparentColor() const { return mainColor().withAlpha(0.94); }
gfx::Color QRNBaseTheme::separatorColor() const { return norvella_lightGrey(); }
gfx::Color QRNBaseTheme::contentBackgroundColor() const { notOverriden(); }
gfx::Color QRNBaseTheme::deleteScreenshotButtonColor() const { return norvella_blue(); }
// Follows mainColor() until a theme overrides it, so the feedback screens can be recoloured
// without touching the rest.
gfx::Color QRNBaseTheme::feedbackMainColor() const { return mainColor(); }
gfx::Color QRNBaseTheme::textColor() const { return norvella_veryDarkGrey(); }

// Maps a method name to its image method. The pointers name the base class, but a call through a
// pointer to a virtual method still dispatches virtually, so a subclass's image is the one
// answered.
std::optional<std::string> QRNBaseTheme::imageStringForName(const std::string& name) const {
    using ImageMethod = std::string (QRNBaseTheme::*)() const;
    // Built once and shared by all themes, which is sound because the rows hold no object. A new
    // image method can be reached by name only after it gets a row here.
    static const std::pair<const char*, ImageMethod> methods[] = {
        {"logoImage", &QRNBaseTheme::logoImage},
        {"deleteButtonImage", &QRNBaseTheme::deleteButtonImage},
        {"crossImage", &QRNBaseTheme::crossImage},
        {"deleteButtonCrossImage", &QRNBaseTheme::deleteButtonCrossImage},
        {"pencilButtonImage", &QRNBaseTheme::pencilButtonImage},
        {"selectedPencilButtonImage", &QRNBaseTheme::selectedPencilButtonImage},
        {"sprayButtonImage", &QRNBaseTheme::sprayButtonImage},
        {"selectedSprayButtonImage", &QRNBaseTheme::selectedSprayButtonImage},
        {"starImage", &QRNBaseTheme::starImage},
        {"selectedStarImage", &QRNBaseTheme::selectedStarImage},
        {"bugImage", &QRNBaseTheme::bugImage},
        {"feedImage", &QRNBaseTheme::feedImage},
        {"loginIconImage", &QRNBaseTheme::loginIconImage},
        {"passwordIconImage", &QRNBaseTheme::passwordIconImage},
        {"exclamarkImage", &QRNBaseTheme::exclamarkImage},
    };
    // The match is exact and case-sensitive: "crossImage" calls crossImage(), while "CrossImage"
    // falls through to the empty answer.
    for (const auto& [methodName, method] : methods) {
        if (name == methodName) return (this->*method)();
    }
    return std::nullopt;
}

// The logo and the selected star have no shared artwork, so asking for either, directly or by
// name, throws unless the theme overrides it.
std::string QRNBaseTheme::logoImage() const { notOverriden(); }
std::string QRNBaseTheme::deleteButtonImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::DeleteButton); }
std::string QRNBaseTheme::crossImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::Cross); }
std::string QRNBaseTheme::deleteButtonCrossImage() const {
    return QRNThemeArtworkBase64(QRNThemeArtwork::DeleteButtonCross);
}
std::string QRNBaseTheme::pencilButtonImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::PencilButton); }
std::string QRNBaseTheme::selectedPencilButtonImage() const {
    return QRNThemeArtworkBase64(QRNThemeArtwork::SelectedPencilButton);
}
std::string QRNBaseTheme::sprayButtonImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::SprayButton); }
std::string QRNBaseTheme::selectedSprayButtonImage() const {
    return QRNThemeArtworkBase64(QRNThemeArtwork::SelectedSprayButton);
}
std::string QRNBaseTheme::starImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::Star); }
std::string QRNBaseTheme::selectedStarImage() const { notOverriden(); }
std::string QRNBaseTheme::bugImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::Bug); }
std::string QRNBaseTheme::feedImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::Feed); }
std::string QRNBaseTheme::loginIconImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::LoginIcon); }
std::string QRNBaseTheme::passwordIconImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::PasswordIcon); }
std::string QRNBaseTheme::exclamarkImage() const { return QRNThemeArtworkBase64(QRNThemeArtwork::Exclamark); }

// Gives null without a factory, and otherwise whatever the factory answers. Callers must accept a
// null font, as themeTextAttributes does.
gfx::FontPtr QRNBaseTheme::fontNamed(const char* name, double size) const {
    return systemFontFactory ? systemFontFactory->fontWithName(name, size) : nullptr;
}

// The regular and bold fonts must come from the subclass, whereas the hint fonts below have
// defaults. A theme without them still styles table cells, but not bar button items.
gfx::FontPtr QRNBaseTheme::regularFontWithSize(double /*size*/) const { notOverriden(); }
gfx::FontPtr QRNBaseTheme::boldFontWithSize(double /*size*/) const { notOverriden(); }
gfx::FontPtr QRNBaseTheme::hintLightFontWithSize(double size) const {
    return fontNamed(QRNUtilities::systemVersion() >= 70000 ? "HelveticaNeue-Light" : "HelveticaNeue", size);
}
gfx::FontPtr QRNBaseTheme::hintRegularFontWithSize(double size) const { return fontNamed("HelveticaNeue", size); }
gfx::FontPtr QRNBaseTheme::hintMediumFontWithSize(double size) const { return fontNamed("HelveticaNeue-Medium", size); }
gfx::FontPtr QRNBaseTheme::hintBoldFontWithSize(double size) const { return fontNamed("HelveticaNeue-Bold", size); }

void QRNBaseTheme::themeCredentialsView(ui::View& credentialsView) {
    // A view of another class passes through unchanged. The box must already have its password
    // field, as the pointer is used unchecked.
    if (auto* box = dynamic_cast<QRNLoginCredentialsView*>(&credentialsView))
        box->passwordTextField()->setKeyboardType(ui::KeyboardType::ASCIICapable);
}

// Answers a class name, not a view. Without settings the result is the same as with withRovik off:
// the view with the anonymous login.
std::string QRNBaseTheme::loginViewClass() const {
    return settings && settings->withRovik() ? "QRNPasswordLoginView" : "QRNPasswordAndAnonymusLoginView";
}

// The two login layouts must come from the subclass, while the feedback and issue screens have
// shared ones. Those are created anew on each call, so two views do not share one layout's state.
std::shared_ptr<QRNViewLayout> QRNBaseTheme::layoutForCredentialsLoginView() const { notOverriden(); }
std::shared_ptr<QRNViewLayout> QRNBaseTheme::layoutForQuickLoginView() const { notOverriden(); }
std::shared_ptr<QRNViewLayout> QRNBaseTheme::layoutForGiveFeedbackView() const {
    return std::make_shared<QRNGiveFeedbackViewLayout>();
}
std::shared_ptr<QRNViewLayout> QRNBaseTheme::layoutForReportIssueView() const {
    return std::make_shared<QRNReportIssueViewLayout>();
}

// Throws whatever the text, so the styling of the version line is left to the subclass.
gfx::AttributedString QRNBaseTheme::attributedStringForApplicationVersion(const std::string& /*text*/) const {
    notOverriden();
}

}  // namespace qrn
