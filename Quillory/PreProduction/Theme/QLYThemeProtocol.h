#pragma once
// The older edition's theme: the colours, fonts, images and login-view classes of every SDK
// screen. Consumers never keep the theme: each asks QLYThemeManager::currentTheme() when it needs
// a value. Images travel as the Base64 text of PNG files, looked up by name.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/NavigationItem.h"

#include <optional>
#include <string>

namespace qly {

class QLYNavigationBar;
class QLYNavigationBarContainerView;
class QLYToastView;

// What the theme sets on a users-list cell; the cell adopts it.
class QLYUsersTableViewCellTheming {
public:
    virtual ~QLYUsersTableViewCellTheming() = default;
    virtual void setUserNameFont(gfx::FontPtr font) = 0;
    virtual void setUserNameColor(gfx::Color color) = 0;
};

class QLYThemeProtocol : public base::Object {
public:
    virtual void themeReportIssueNavigationItem(ui::NavigationItem& item) = 0;
    virtual void themeSketchingScreenshotNavigationItem(ui::NavigationItem& item) = 0;
    virtual void themeNavigationBar(QLYNavigationBar& bar) = 0;
    virtual void themeToastView(QLYToastView& toast) = 0;
    virtual void themeNavigationBarContainerView(QLYNavigationBarContainerView& container) = 0;
    virtual void themeUsersTableViewCell(QLYUsersTableViewCellTheming& cell) = 0;
    // Names of registered view classes, made by the login screens.
    virtual std::string loginViewClass() const = 0;
    virtual std::string usersTableViewClass() const = 0;
    virtual gfx::ImagePtr buttonImage() = 0;
    // One object placeholder ("%@"): the saved login's e-mail.
    virtual std::string loggingFormatString() const = 0;
    virtual gfx::Color qlyMainColor() const = 0;
    virtual gfx::Color qlyNavigationBarColor() const = 0;
    virtual gfx::Color qlyNavigationBarTint() const = 0;
    virtual gfx::Color titleColor() const = 0;
    virtual gfx::Color dimmedColor() const = 0;
    // The Base64 text of the image with that base name; none for a name the theme does not know.
    virtual std::optional<std::string> imageStringForName(const std::string& name) const = 0;
    virtual double overlayVisibilityAnimationDuration() const = 0;
};

}  // namespace qly
