/*
 * Supplies the default look of the navigation bar, the toast and the user cell: the theme methods
 * are handed a view and set colours, shadow, fonts and images on it, while the accessors return
 * fixed values. Pictures for the views come from the image factory by file name. The theme can
 * itself answer for an image name with base64 artwork, which imageStringForName finds through a
 * table of its own accessors.
 */
#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"

#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeArtwork.h"
#include "Quillory/PreProduction/Toasts/QLYToastView.h"
#include "Quillory/PreProduction/Views/QLYNavigationBar.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Platform/UIKit/ImageView.h"

#include <map>

namespace qly {

void QLYDefaultTheme::themeNavigationItem(ui::NavigationItem& item) {
    auto logo = QLYImageFactory::imageNamed("quilloryLogoImage.png");
    // Without a logo the item keeps the title view it has.
    if (!logo) return;
    auto view = std::make_shared<ui::ImageView>(logo);
    // Gives the view the logo's own size; the Center mode below keeps the logo unscaled if the bar
    // lays the view out at another size.
    view->sizeToFit();
    view->setContentMode(ui::ContentMode::Center);
    item.setTitleView(view);
}

void QLYDefaultTheme::themeNavigationBar(QLYNavigationBar& bar) {
    // The disabled Done title of the test cycle screens is picked to be readable on this grey, so
    // the two should be changed together.
    bar.setTintColor(gfx::Color::rgb(0xA3A2A2));
    bar.setShadowColor(gfx::Color::withWhite(0.2, 1.0));
    bar.setShadowOpacity(0.5);
    // Moves the shadow 2 points down, so that it falls on the content under the bar.
    bar.setShadowOffset({0, 2});
}

void QLYDefaultTheme::themeToastView(QLYToastView& toast) {
    auto layer = toast.layer();
    layer->setCornerRadius(10);
    layer->setBorderWidth(2);
    // The same colour that titleColor returns, so a change of the main colour alters both.
    layer->setBorderColor(qlyMainColor());
    toast.setLogoImage(QLYImageFactory::imageNamed("quilloryPictogram.png"));
    toast.setTextColor(gfx::Color::darkGrayColor());
}

void QLYDefaultTheme::themeNavigationBarContainerView(QLYNavigationBarContainerView& /*container*/) {}

void QLYDefaultTheme::themeUsersTableViewCell(QLYUsersTableViewCellTheming& cell) {
    cell.setUserNameFont(gfx::Font::named("Helvetica-Bold", 16));
    cell.setUserNameColor(gfx::Color::darkGrayColor());
}

gfx::ImagePtr QLYDefaultTheme::buttonImage() {
    auto image = QLYImageFactory::imageNamed("button.png");
    // The left cap of 6 keeps the left edge unstretched, and the one column after it is what
    // widens. At two pixels to the point, the 26 pixel wide artwork is 13 points: 6 fixed, 1
    // stretched, 6 fixed. A top cap of 0 keeps no fixed edge in the height.
    return image ? image->stretchableImage(6, 0) : nullptr;
}

// The %@ is still in the returned text and is left for the caller to fill in, so a new wording has
// to keep it.
std::string QLYDefaultTheme::loggingFormatString() const {
    return "Logging in to Quillory as %@.\nTap here to change user.";
}

gfx::Color QLYDefaultTheme::qlyMainColor() const { return gfx::Color(0.0, 0.66, 0.8, 1.0); }
gfx::Color QLYDefaultTheme::qlyNavigationBarColor() const { return gfx::Color::lightGrayColor(); }
gfx::Color QLYDefaultTheme::qlyNavigationBarTint() const { return gfx::Color(0.6, 0.6, 0.6, 1.0); }
gfx::Color QLYDefaultTheme::titleColor() const { return qlyMainColor(); }
gfx::Color QLYDefaultTheme::dimmedColor() const { return gfx::Color::withWhite(0.0, 0.4); }

// Expects the bare name, without an extension: "button" is found, "button.png" gives none. The
// table is built once, on the first call, and shared by all instances; it holds member pointers
// rather than strings, so an image's text is fetched only when that image is asked for.
std::optional<std::string> QLYDefaultTheme::imageStringForName(const std::string& name) const {
    using Operation = const std::string& (QLYDefaultTheme::*)() const;
    // The theme's image operations by their names: what the factory may ask for.
    static const std::map<std::string, Operation> operations = {
        {"quilloryLogoImage", &QLYDefaultTheme::quilloryLogoImage},
        {"quilloryLogoImage1", &QLYDefaultTheme::quilloryLogoImage1},
        {"button", &QLYDefaultTheme::button},
        {"loginTextFieldFrame", &QLYDefaultTheme::loginTextFieldFrame},
        {"quilloryPictogram", &QLYDefaultTheme::quilloryPictogram},
        {"quilloryEraserButtonImage", &QLYDefaultTheme::quilloryEraserButtonImage},
        {"quilloryDeleteButtonImage", &QLYDefaultTheme::quilloryDeleteButtonImage},
        {"quilloryCross", &QLYDefaultTheme::quilloryCross},
        {"quilloryPencilButtonImage", &QLYDefaultTheme::quilloryPencilButtonImage},
        {"quillorySprayButtonImage", &QLYDefaultTheme::quillorySprayButtonImage},
        {"bugOnImage", &QLYDefaultTheme::bugOnImage},
        {"bugOnImage1", &QLYDefaultTheme::bugOnImage1},
        {"bugOffImage", &QLYDefaultTheme::bugOffImage},
        {"bugOffImage1", &QLYDefaultTheme::bugOffImage1},
        {"dragAreaImage", &QLYDefaultTheme::dragAreaImage},
        {"dragAreaImage1", &QLYDefaultTheme::dragAreaImage1},
        {"dragBackgroundImage", &QLYDefaultTheme::dragBackgroundImage},
        {"dragBackgroundImage1", &QLYDefaultTheme::dragBackgroundImage1},
        {"dragArrowImage", &QLYDefaultTheme::dragArrowImage},
        {"dragArrowImage1", &QLYDefaultTheme::dragArrowImage1},
    };
    auto it = operations.find(name);
    if (it == operations.end()) return std::nullopt;
    // Calls the accessor on this object and copies the string it refers to into the result.
    return (this->*(it->second))();
}

// The accessors return a reference, so the string from QLYArtworkBase64 has to outlive the call. A
// new image needs a line below and an entry in the table of imageStringForName, or it cannot be
// found by name.
#define QLY_THEME_IMAGE(name, artwork, width, height) \
    const std::string& QLYDefaultTheme::name() const { return QLYArtworkBase64(QLYArtwork::artwork, width, height); }
// Where a name also exists with a 1 at its end, that one is the same artwork at half the size,
// rounded up: 292 x 44 becomes 146 x 22, and the arrow's width of 79 becomes 40.
QLY_THEME_IMAGE(quilloryLogoImage, Logo, 292, 44)
QLY_THEME_IMAGE(quilloryLogoImage1, Logo, 146, 22)
QLY_THEME_IMAGE(button, Button, 26, 80)
QLY_THEME_IMAGE(loginTextFieldFrame, LoginTextFieldFrame, 524, 67)
QLY_THEME_IMAGE(quilloryPictogram, Pictogram, 82, 73)
QLY_THEME_IMAGE(quilloryEraserButtonImage, EraserButton, 70, 70)
QLY_THEME_IMAGE(quilloryDeleteButtonImage, DeleteButton, 62, 62)
QLY_THEME_IMAGE(quilloryCross, Cross, 131, 131)
QLY_THEME_IMAGE(quilloryPencilButtonImage, PencilButton, 180, 70)
QLY_THEME_IMAGE(quillorySprayButtonImage, SprayButton, 180, 70)
QLY_THEME_IMAGE(bugOnImage, BugOn, 168, 168)
QLY_THEME_IMAGE(bugOnImage1, BugOn, 84, 84)
QLY_THEME_IMAGE(bugOffImage, BugOff, 168, 168)
QLY_THEME_IMAGE(bugOffImage1, BugOff, 84, 84)
QLY_THEME_IMAGE(dragAreaImage, DragArea, 266, 462)
QLY_THEME_IMAGE(dragAreaImage1, DragArea, 133, 231)
QLY_THEME_IMAGE(dragBackgroundImage, DragBackground, 1, 558)
QLY_THEME_IMAGE(dragBackgroundImage1, DragBackground, 1, 279)
QLY_THEME_IMAGE(dragArrowImage, DragArrow, 79, 106)
QLY_THEME_IMAGE(dragArrowImage1, DragArrow, 40, 53)
#undef QLY_THEME_IMAGE

}  // namespace qly
