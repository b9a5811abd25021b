#include "Quillory/PreProduction/Views/QLYViewFactory.h"

#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Platform/UIKit/ImageView.h"

namespace qly {

ui::NavigationItemPtr QLYViewFactory::navigationItem() {
    auto item = ui::NavigationItem::make();
    if (auto logo = QLYImageFactory::imageNamed("quilloryLogoImage.png")) {
        auto view = ui::ImageView::make(logo);
        view->sizeToFit();
        view->setContentMode(ui::ContentMode::Center);
        item->setTitleView(view);
    }
    return item;
}

}  // namespace qly
