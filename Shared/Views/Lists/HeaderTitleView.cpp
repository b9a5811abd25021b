/*
 * Builds a title view of two labels and finds them again by position, so no reference to them is
 * kept outside the view tree. Writing a title creates the view on demand, and later writes reuse
 * its labels and change only their texts. The order in which the labels are added is therefore
 * what tells title from subtitle.
 */
#include "Shared/Views/Lists/HeaderTitleView.h"

#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Shared/Application/UIFont+System.h"

namespace vko {

namespace {

std::shared_ptr<ui::Label> makeHeaderLabel(const gfx::Rect& frame, double fontSize, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(gfx::Color::darkGrayColor());
    // Text wider than the 200-point label is shrunk before it is cut off.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setFont(boldSystemFontOfSize(fontSize));
    label->setText(text);
    return label;
}

std::shared_ptr<ui::Label> headerLabelAt(ui::ViewController& controller, size_t index) {
    auto item = controller.navigationItem();
    auto view = item ? item->titleView() : nullptr;
    // Asking for two subviews whatever the index keeps both lookups in agreement and both indexes
    // in range. The cast below gives null for a subview that is not a label.
    if (!view || view->subviews().size() < 2) return nullptr;
    return std::dynamic_pointer_cast<ui::Label>(view->subviews()[index]);
}

}  // namespace

void setCustomNavigationBar(ui::ViewController& controller) {
    auto container = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, 44});
    container->setBackgroundColor(gfx::Color::clearColor());
    container->setAutoresizesSubviews(true);
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                   ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    // The title must be added first, as index 0. It spans y 2 to 26 and the subtitle 24 to 44, so
    // the frames overlap by 2 points to fit the height of 44.
    container->addSubview(makeHeaderLabel({0, 2, 200, 24}, 17, "Title"));
    container->addSubview(makeHeaderLabel({0, 24, 200, 20}, 12, "Subtitle"));
    controller.navigationItem()->setTitleView(container);
}

void setHeaderTitle(ui::ViewController& controller, const std::string& title, const std::string& subtitle) {
    // A title view whose first subview is no label counts as missing and is replaced.
    if (!headerTitleLabel(controller)) setCustomNavigationBar(controller);
    // What a screen reader says of the two lines, as of the list's figures; tours find them by it.
    for (auto [label, text] :
         {std::pair{headerTitleLabel(controller), &title}, {headerSubtitleLabel(controller), &subtitle}}) {
        label->setText(*text);
        label->setAccessibilityLabel(*text);
    }
}

std::shared_ptr<ui::Label> headerTitleLabel(ui::ViewController& controller) { return headerLabelAt(controller, 0); }

std::shared_ptr<ui::Label> headerSubtitleLabel(ui::ViewController& controller) { return headerLabelAt(controller, 1); }

}  // namespace vko
