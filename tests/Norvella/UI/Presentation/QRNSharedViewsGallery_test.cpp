// Renders the accept, neutral and link buttons and the shared views as a screen shows them, on a
// phone and a pad in both orientations, to PNGs in the build folder's "gallery/sdk" folder for a
// person to look at; each picture must hold more than its backdrop.

#include "Norvella/UI/Presentation/QRNActivityIndicatorView.h"
#include "Norvella/UI/Presentation/QRNDeleteButton.h"
#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNTableViewCell.h"
#include "Norvella/UI/Presentation/QRNTextField.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qrn;

namespace {

// The shared views as one screen: buttons and lines in one column, rows and the field in
// another beside it when the screen is wider than high, else below.
class SharedViewsScene : public ui::View {
public:
    // Fills the view members before adding them as subviews. layoutSubviews uses them without null
    // checks, so a scene has to be made here and not by its constructor alone.
    static std::shared_ptr<SharedViewsScene> make() {
        auto scene = std::make_shared<SharedViewsScene>();
        scene->setBackgroundColor(norvella_paleSteel());
        scene->accept = QRNViewFactory::acceptButton();
        scene->accept->setTitle("Send", ui::ControlStateNormal);
        scene->neutral = QRNViewFactory::neutralButton();
        scene->neutral->setTitle("Cancel", ui::ControlStateNormal);
        scene->link = QRNViewFactory::linkButtonWithTitle("Forgot your passcode?");
        scene->separator = QRNViewFactory::horizontalSeparatorWithColor(norvella_steel());
        scene->dashed = QRNViewFactory::horizontalDashedSeparatorWithColor(norvella_darkSteel());
        // The three rows show the cell's three shapes: with an image, with an empty image column,
        // and with no column.
        scene->user = std::make_shared<QRNTableViewCell>(ui::TableViewCellStyle::Default, "user");
        scene->user->imageView()->setImage(qrn_imageNamed("loginIconImage"));
        scene->user->textLabel()->setText("Quinn Tester");
        scene->anonymous = std::make_shared<QRNTableViewCell>(ui::TableViewCellStyle::Default, "user");
        // Reserves the image column although no image is set, so this row's text lines up with the
        // row above that has one.
        scene->anonymous->setImageVisible(true);
        scene->anonymous->textLabel()->setText("Anonymous user");
        scene->plain = std::make_shared<QRNTableViewCell>(ui::TableViewCellStyle::Default, "user");
        scene->plain->textLabel()->setText("No image column");
        for (auto& cell : {scene->user, scene->anonymous, scene->plain}) {
            // The theme is optional; without one the cells keep their own look.
            if (auto theme = QRNThemeManager::currentTheme()) theme->themeTableViewCell(*cell);
            // Runs after the text and the theme are in place, so that the label's size reflects
            // both.
            cell->textLabel()->sizeToFit();
        }
        scene->field = std::make_shared<QRNTextField>();
        // The order is top, left, bottom, right, so the text is held 12 points from the left and
        // right edges.
        scene->field->setPadding({0, 12, 0, 12});
        scene->field->setBackgroundColor(norvella_white());
        scene->field->layer()->setBorderColor(norvella_mediumSteel());
        scene->field->layer()->setBorderWidth(1);
        scene->field->setText("tester@example.org");
        scene->remove = QRNDeleteButton::make();
        // The members have different pointer types, so they are gathered as plain view pointers
        // for one loop. Subview order is also drawing order, with later views in front.
        for (const ui::ViewPtr& view :
             std::vector<ui::ViewPtr>{scene->accept, scene->neutral, scene->link, scene->separator, scene->dashed,
                                      scene->user, scene->anonymous, scene->plain, scene->field, scene->remove})
            scene->addSubview(view);
        return scene;
    }

    // Walks y down the screen, placing buttons and lines first and then the rows and the field. At
    // 480 by 320 both columns are 210 wide, at x 20 and x 250. At 320 by 480 there is one column,
    // 280 wide.
    void layoutSubviews() override {
        auto size = bounds().size;
        bool sideBySide = size.width > size.height;
        // The 30 is half of the three 20-point gaps at the left, in the middle and at the right,
        // so two equal columns fill the width. The cap of 360 stops the buttons from stretching on
        // wide screens; there the rows take the rest.
        double column = sideBySide ? std::min(360.0, size.width / 2 - 30) : size.width - 40;
        double y = 16;
        for (auto& button : {accept, neutral}) {
            button->setFrame({20, y, column, 40});
            // A 40-point button and a gap of 12, so the buttons sit at 16 and 68 and the link
            // starts at 120.
            y += 52;
        }
        // The natural width must be known before the link can be centred. A link 100 wide in a
        // column of 280 gets x = 20 + 90 = 110.
        link->sizeToFit();
        link->setFrame({20 + (column - link->frame().size.width) / 2, y, link->frame().size.width, 24});
        y += 36;
        // Only the position and width are set; the height is kept as the factory made it. The
        // dashed line below is treated the same way.
        separator->setFrame({20, y, column, separator->frame().size.height});
        y += 12;
        dashed->setFrame({20, y, column, dashed->frame().size.height});
        y += 16;
        double x = 20;
        // Side by side, the rows start again at the top of the second column. Stacked, they carry
        // on below the lines, at y 184.
        if (sideBySide) {
            x = 20 + column + 20;
            y = 16;
        }
        double rowWidth = sideBySide ? size.width - x - 20 : size.width - 40;
        for (auto& cell : {user, anonymous, plain}) {
            cell->setFrame({x, y, rowWidth, 50});
            // One point more than the row's height, so a thin strip of the backdrop separates the
            // rows.
            y += 51;
        }
        y += 10;
        // The field gives up 36 points on the right: 24 for the delete button and 12 for the gap
        // before it. The button is 12 points lower than the field is high, so the offset of 6
        // centres it.
        field->setFrame({x, y, rowWidth - 36, 36});
        remove->setFrame({x + rowWidth - 24, y + 6, 24, 24});
    }

    std::shared_ptr<ui::Button> accept, neutral, link, remove;
    ui::ViewPtr separator;
    std::shared_ptr<QRNDashLineView> dashed;
    std::shared_ptr<QRNTableViewCell> user, anonymous, plain;
    std::shared_ptr<QRNTextField> field;
};

class QRNSharedViewsGallery : public testsupport::TempHomeTest {
protected:
    // The member that remembers the earlier injector is initialised before this body runs, so it
    // is saved before being replaced here.
    QRNSharedViewsGallery() {
        di::setDefaultInjector(di::createInjector(std::make_shared<QRNDefaultModule>()));
        QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
        base::FileManager::defaultManager()->createDirectoryAtPath(QRNImageFactory().imagesFolderPath());
    }
    // The theme, the default injector and the status bar orientation are shared by the whole
    // process; left as they are, they would leak into later tests. Members outlive the destructor
    // body, so the saved injector is still there to put back.
    ~QRNSharedViewsGallery() override {
        QRNThemeManager::setCurrentTheme(nullptr);
        di::setDefaultInjector(previous);
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    }

    // Writes the screen and checks it is not one flat colour.
    void save(const std::string& name) {
        // Longer than the loading overlay's 0.2 s fade, so the picture shows the overlay fully in
        // and not halfway.
        clock.advance(0.3);
        qrntest::saveScreenSnapshot(name);
    }

    std::shared_ptr<di::Injector> previous = di::defaultInjector();
    base::VirtualClock clock;
};

TEST_F(QRNSharedViewsGallery, ButtonsAndSharedViewsOnPhonesAndPads) {
    for (const auto& d : qrntest::GalleryDevices) {
        for (bool landscape : {false, true}) {
            for (bool loading : {false, true}) {
                // Must come before the views are made, because they consult the device: the dash
                // pattern depends on the scale and the bar height on the idiom. It is renewed for
                // each picture.
                imagetest::DeviceScope device([&](sys::DeviceProfile& p) {
                    p.idiom = d.idiom;
                    // The device table holds portrait sizes, so landscape swaps the two sides. The
                    // window below repeats the swap to match the screen.
                    p.screenWidth = landscape ? d.height : d.width;
                    p.screenHeight = landscape ? d.width : d.height;
                    p.screenScale = 2;
                });
                // Turning the screen size is not enough: the navigation bar takes its height from
                // the status bar orientation, so both must agree.
                ui::Application::shared().setStatusBarOrientation(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                                            : ui::InterfaceOrientation::Portrait);
                auto scene = SharedViewsScene::make();
                auto container = QRNNavigationBarContainerView::make(scene);
                container->navigationBar()->setItems({std::make_shared<ui::NavigationItem>("Report a problem")});
                auto window = std::make_shared<ui::Window>(
                    gfx::Rect{0, 0, landscape ? d.height : d.width, landscape ? d.width : d.height});
                container->setFrame(window->bounds());
                window->addSubview(container);
                window->makeKeyAndVisible();
                std::shared_ptr<QRNActivityIndicatorView> overlay;
                if (loading) {
                    overlay = QRNActivityIndicatorView::make();
                    // Shown in the container and not in the scene, so that it covers the
                    // navigation bar too.
                    overlay->showInView(container, "Logging in");
                }
                // Device, orientation and loading state all enter the name, so the four pictures
                // of one device do not overwrite each other.
                save(std::string("shared-views-") + d.name + (landscape ? "-landscape" : "-portrait") +
                     (loading ? "-loading" : ""));
                // The snapshot is taken of the screen, not of a given window, so a window left
                // visible could turn up in the next picture.
                window->setHidden(true);
            }
        }
    }
}

}  // namespace

namespace {

// Every theme image as a scale-2 screen shows it, each on the colour its screen puts behind it.
TEST_F(QRNSharedViewsGallery, TheThemeImages) {
    imagetest::DeviceScope device = imagetest::DeviceScope::atScale(2);
    auto theme = QRNThemeManager::currentTheme();
    struct Shown {
        const char* name;
        gfx::Color backdrop;
    } images[] = {
        {"logoImage", norvella_white()},
        {"deleteButtonImage", norvella_white()},
        {"crossImage", theme->lightMainColor()},
        {"deleteButtonCrossImage", norvella_blue()},
        {"pencilButtonImage", norvella_white()},
        {"selectedPencilButtonImage", norvella_white()},
        {"sprayButtonImage", norvella_white()},
        {"selectedSprayButtonImage", norvella_white()},
        {"starImage", norvella_white()},
        {"selectedStarImage", norvella_white()},
        {"bugImage", theme->mainTransparentColor()},
        {"feedImage", theme->mainTransparentColor()},
        {"loginIconImage", norvella_white()},
        {"passwordIconImage", norvella_white()},
        {"exclamarkImage", theme->errorColor()},
    };
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    window->setBackgroundColor(norvella_lightGrey());
    double x = 10, y = 10, rowHeight = 0;
    for (const auto& shown : images) {
        auto image = qrn_imageNamed(shown.name);
        // Stops the test at once and names the image, since its size is read next.
        ASSERT_TRUE(image) << shown.name;
        auto size = image->size();
        // Starts a new row when the tile would come too close to the right edge. With images 60
        // wide, tiles start at 10, 88, 166 and 244; the next x is 322, so the fifth tile wraps to
        // x 10.
        if (x + size.width + 10 > 320) {
            x = 10;
            // Moves down by the tallest tile of the finished row, so tiles of mixed heights do not
            // overlap the row above.
            y += rowHeight + 10;
            rowHeight = 0;
        }
        // Eight points larger than the image in both directions, which leaves a 4-point rim of the
        // backdrop around it.
        auto tile = std::make_shared<ui::View>(gfx::Rect{x, y, size.width + 8, size.height + 8});
        tile->setBackgroundColor(shown.backdrop);
        auto view = std::make_shared<ui::ImageView>(image);
        view->setFrame({4, 4, size.width, size.height});
        tile->addSubview(view);
        window->addSubview(tile);
        // Covers the 8 points the tile adds to the image plus a gap of 10 before the next tile.
        x += size.width + 18;
        rowHeight = std::max(rowHeight, size.height + 8);
    }
    window->makeKeyAndVisible();
    save("theme-images");
    window->setHidden(true);
}

}  // namespace
