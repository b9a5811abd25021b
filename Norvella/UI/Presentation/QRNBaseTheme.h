#pragma once
// The base theme: the roles every edition shares. What an edition must supply raises the
// "not overridden" exception here (mainTransparentColor and feedbackMainColor too, through
// mainColor). QRNZEVTheme is the edition's theme and the only concrete one: while it is in force
// nothing raises.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/UI/Presentation/QRNSystemFontFactory.h"
#include "Norvella/UI/Presentation/QRNThemeProtocol.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNBaseTheme : public base::Object, public QRNThemeProtocol {
public:
    static di::Requirements injectionRequires() {
        return {di::property("settings", &QRNBaseTheme::settings),
                di::property("systemFontFactory", &QRNBaseTheme::systemFontFactory)};
    }

    void themeNavigationBar(ui::NavigationBar& bar) override;
    // Other styles get no background colour.
    void themeToastView(QRNToastView& toast, int style) override;
    void themeTableViewCell(ui::TableViewCell& cell) override;
    void themeConfirmBarButtonItem(ui::BarButtonItem& item, ui::BarButtonItemStyle style) override;
    void themeCancelBarButtonItem(ui::BarButtonItem& item, ui::BarButtonItemStyle style) override;
    void themeSimpleToastView(QRNSimpleToastView& toast) override;
    void themeInfoButton(ui::View& button) override;
    // The password field takes the ASCII-capable keyboard.
    void themeCredentialsView(ui::View& credentialsView) override;
    // The same colour for every style, so confirm and cancel items look alike.
    virtual gfx::Color navigationButtonColorForStyle(ui::BarButtonItemStyle style) const;
    void themeIssueDescriptionTextView(ui::TextView& textView) override;
    void themeScreenShotThumbnailView(ui::View& view) override;
    void themeScreenshotEditView(QRNScreenshotItemEditView& editView) override;
    void themeButton(ui::Button& button, int type) override;
    gfx::EdgeInsets issueDescriptionTextViewInsets() const override;

    gfx::Color mainColor() const override;
    gfx::Color lightMainColor() const override;
    gfx::Color darkMainColor() const override;
    gfx::Color errorColor() const override;
    gfx::Color lightErrorColor() const override;
    gfx::Color darkErrorColor() const override;
    gfx::Color mainTransparentColor() const override;
    gfx::Color separatorColor() const override;
    gfx::Color contentBackgroundColor() const override;
    gfx::Color deleteScreenshotButtonColor() const override;
    gfx::Color feedbackMainColor() const override;
    gfx::Color textColor() const override;

    // Answers the image method of that name (which may raise); none for other names.
    std::optional<std::string> imageStringForName(const std::string& name) const override;
    double overlayVisibilityAnimationDuration() const override { return 0.2; }

    // The images, Base64 of PNG files drawn for screens of scale 3.
    virtual std::string logoImage() const;
    virtual std::string deleteButtonImage() const;
    virtual std::string crossImage() const;
    virtual std::string deleteButtonCrossImage() const;
    virtual std::string pencilButtonImage() const;
    virtual std::string selectedPencilButtonImage() const;
    virtual std::string sprayButtonImage() const;
    virtual std::string selectedSprayButtonImage() const;
    virtual std::string starImage() const;
    virtual std::string selectedStarImage() const;
    virtual std::string bugImage() const;
    virtual std::string feedImage() const;
    virtual std::string loginIconImage() const;
    virtual std::string passwordIconImage() const;
    virtual std::string exclamarkImage() const;

    std::optional<base::Value> customFontForName() const override { return std::nullopt; }
    gfx::FontPtr regularFontWithSize(double size) const override;
    gfx::FontPtr boldFontWithSize(double size) const override;
    // "HelveticaNeue-Light" from system 7 on, "HelveticaNeue" before.
    gfx::FontPtr hintLightFontWithSize(double size) const override;
    gfx::FontPtr hintRegularFontWithSize(double size) const override;
    gfx::FontPtr hintMediumFontWithSize(double size) const override;
    gfx::FontPtr hintBoldFontWithSize(double size) const override;

    // The password-only view in the testing-service mode, else the one with the anonymous login.
    std::string loginViewClass() const override;
    std::shared_ptr<QRNViewLayout> layoutForCredentialsLoginView() const override;
    std::shared_ptr<QRNViewLayout> layoutForQuickLoginView() const override;
    std::shared_ptr<QRNViewLayout> layoutForGiveFeedbackView() const override;
    std::shared_ptr<QRNViewLayout> layoutForReportIssueView() const override;
    gfx::AttributedString attributedStringForApplicationVersion(const std::string& text) const override;

    // Read for withRovik only.
    std::shared_ptr<QRNPrivateSetting> settings;
    // Where every font comes from; a plain theme asks the installed fonts.
    std::shared_ptr<QRNSystemFontFactory> systemFontFactory = std::make_shared<QRNSystemFontFactory>();

protected:
    gfx::FontPtr fontNamed(const char* name, double size) const;
};

}  // namespace qrn
