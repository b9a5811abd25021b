#pragma once
// What every screen, view and toast of the SDK takes its look from: colour roles, fonts, insets,
// the overlays' fade duration, images as Base64 text of PNG files, the styling of standard
// controls, each screen's layout object, the login view's class and the version text. Screens ask
// QRNThemeManager::currentTheme each time they style something and never keep the theme.
// Main thread only (a protocol: the ui::View setters its themes style views through check it).

#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/BarButtonItem.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class NavigationBar;
class TableViewCell;
class TextView;
class View;
}  // namespace ui

namespace qrn {

class QRNScreenshotItemEditView;
class QRNSimpleToastView;
class QRNToastView;

// The kinds of themeButton: the accept and neutral buttons look the same; other kinds only get
// the button's height.
enum QRNButtonType : int { QRNButtonTypeAccept = 0, QRNButtonTypeNeutral = 1 };

class QRNThemeProtocol {
public:
    virtual ~QRNThemeProtocol() = default;

    virtual void themeNavigationBar(ui::NavigationBar& bar) = 0;
    // Fonts, text colour, close image, corner radius and the background colours of a normal (0)
    // or error (1) toast.
    virtual void themeToastView(QRNToastView& toast, int style) = 0;
    virtual void themeTableViewCell(ui::TableViewCell& cell) = 0;
    virtual void themeConfirmBarButtonItem(ui::BarButtonItem& item, ui::BarButtonItemStyle style) = 0;
    virtual void themeCancelBarButtonItem(ui::BarButtonItem& item, ui::BarButtonItemStyle style) = 0;
    virtual void themeIssueDescriptionTextView(ui::TextView& textView) = 0;
    virtual void themeScreenShotThumbnailView(ui::View& view) = 0;
    // The "Edit" band of a screenshot thumbnail: its label and gradient.
    virtual void themeScreenshotEditView(QRNScreenshotItemEditView& editView) = 0;
    virtual void themeButton(ui::Button& button, int type) = 0;
    virtual void themeSimpleToastView(QRNSimpleToastView& toast) = 0;
    virtual void themeInfoButton(ui::View& button) = 0;
    // The e-mail/password box of the credentials login views (a QRNLoginCredentialsView).
    virtual void themeCredentialsView(ui::View& credentialsView) = 0;

    virtual gfx::Color mainColor() const = 0;
    virtual gfx::Color lightMainColor() const = 0;
    virtual gfx::Color darkMainColor() const = 0;
    virtual gfx::Color errorColor() const = 0;
    virtual gfx::Color lightErrorColor() const = 0;
    virtual gfx::Color darkErrorColor() const = 0;
    virtual gfx::Color mainTransparentColor() const = 0;
    virtual gfx::Color separatorColor() const = 0;
    virtual gfx::Color contentBackgroundColor() const = 0;
    virtual gfx::Color deleteScreenshotButtonColor() const = 0;
    virtual gfx::Color feedbackMainColor() const = 0;
    virtual gfx::Color textColor() const = 0;

    // The Base64 text of the theme's image of that name; none for a name it has no image for.
    virtual std::optional<std::string> imageStringForName(const std::string& name) const = 0;
    // Seconds; the fades of overlays, bars and pop-ups.
    virtual double overlayVisibilityAnimationDuration() const = 0;
    virtual gfx::EdgeInsets issueDescriptionTextViewInsets() const = 0;
    // Font name to the font file as Base64 text; none when the theme carries no fonts.
    virtual std::optional<base::Value> customFontForName() const = 0;

    // Each answers the installed font for its name at the size, or none.
    virtual gfx::FontPtr regularFontWithSize(double size) const = 0;
    virtual gfx::FontPtr hintLightFontWithSize(double size) const = 0;
    virtual gfx::FontPtr boldFontWithSize(double size) const = 0;
    virtual gfx::FontPtr hintRegularFontWithSize(double size) const = 0;
    virtual gfx::FontPtr hintMediumFontWithSize(double size) const = 0;
    virtual gfx::FontPtr hintBoldFontWithSize(double size) const = 0;

    // The class name of the credentials login view, which the credentials view factory makes.
    virtual std::string loginViewClass() const = 0;
    // Each call answers a new layout object; the screen owns it.
    virtual std::shared_ptr<QRNViewLayout> layoutForCredentialsLoginView() const = 0;
    virtual std::shared_ptr<QRNViewLayout> layoutForQuickLoginView() const = 0;
    virtual std::shared_ptr<QRNViewLayout> layoutForGiveFeedbackView() const = 0;
    virtual std::shared_ptr<QRNViewLayout> layoutForReportIssueView() const = 0;
    virtual gfx::AttributedString attributedStringForApplicationVersion(const std::string& text) const = 0;
};

}  // namespace qrn
