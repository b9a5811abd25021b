#pragma once
// The one theme of the older edition: grey bars, the blue main colour 0.0/0.66/0.8, its 20 images
// (14 pictures, 6 of them with a half-size variant, the name with "1" appended, for screens of
// scale 1) as Base64 PNG text, one operation per image named like the image.

#include "Quillory/PreProduction/Theme/QLYThemeProtocol.h"

#include <string>

namespace qly {

class QLYDefaultTheme : public QLYThemeProtocol {
public:
    void themeReportIssueNavigationItem(ui::NavigationItem& item) override { themeNavigationItem(item); }
    void themeSketchingScreenshotNavigationItem(ui::NavigationItem& item) override { themeNavigationItem(item); }
    // The brand logo as the item's title view when the image can be made; else the item stays.
    void themeNavigationItem(ui::NavigationItem& item);
    void themeNavigationBar(QLYNavigationBar& bar) override;
    void themeToastView(QLYToastView& toast) override;
    void themeNavigationBarContainerView(QLYNavigationBarContainerView& container) override;
    void themeUsersTableViewCell(QLYUsersTableViewCellTheming& cell) override;
    std::string loginViewClass() const override { return "QLYDefaultLoginView"; }
    std::string usersTableViewClass() const override { return "QLYDefaultUsersTableView"; }
    gfx::ImagePtr buttonImage() override;
    std::string loggingFormatString() const override;
    gfx::Color qlyMainColor() const override;
    gfx::Color qlyNavigationBarColor() const override;
    gfx::Color qlyNavigationBarTint() const override;
    gfx::Color titleColor() const override;
    gfx::Color dimmedColor() const override;
    // Looked up as the name of one of the image operations below; none for any other name.
    std::optional<std::string> imageStringForName(const std::string& name) const override;
    double overlayVisibilityAnimationDuration() const override { return 0.2; }

    // The images, in their order of declaration.
    const std::string& quilloryLogoImage() const;
    const std::string& quilloryLogoImage1() const;
    const std::string& button() const;
    const std::string& loginTextFieldFrame() const;
    const std::string& quilloryPictogram() const;
    const std::string& quilloryEraserButtonImage() const;
    const std::string& quilloryDeleteButtonImage() const;
    const std::string& quilloryCross() const;
    const std::string& quilloryPencilButtonImage() const;
    const std::string& quillorySprayButtonImage() const;
    const std::string& bugOnImage() const;
    const std::string& bugOnImage1() const;
    const std::string& bugOffImage() const;
    const std::string& bugOffImage1() const;
    const std::string& dragAreaImage() const;
    const std::string& dragAreaImage1() const;
    const std::string& dragBackgroundImage() const;
    const std::string& dragBackgroundImage1() const;
    const std::string& dragArrowImage() const;
    const std::string& dragArrowImage1() const;
};

}  // namespace qly
