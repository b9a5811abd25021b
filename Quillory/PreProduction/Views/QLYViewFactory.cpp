/*
 * Builds a navigation item that carries the logo as its title view when the image is found.
 */
#include "Quillory/PreProduction/Views/QLYViewFactory.h"

#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Platform/UIKit/ImageView.h"

namespace qly {

ui::NavigationItemPtr QLYViewFactory::navigationItem() {
    auto item = std::make_shared<ui::NavigationItem>();
    if (auto logo = QLYImageFactory::imageNamed("quilloryLogoImage.png")) {
        auto view = std::make_shared<ui::ImageView>(logo);
        view->sizeToFit();
        // Keeps the logo unscaled if the view is later given another size.
        view->setContentMode(ui::ContentMode::Center);
        item->setTitleView(view);
    }
    return item;
}

}  // namespace qly
