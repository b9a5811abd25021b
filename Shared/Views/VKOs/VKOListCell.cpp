/*
 * Builds the row's views once, in the constructor, and from then on only switches and places them.
 * Two looks share the same space: startAnimating hides the counters and the arrow behind spinners,
 * stopAnimating brings them back, and the captions stay visible in both. The cell knows nothing of
 * appliances; its owner fills the labels from outside and picks the look. Layout works from the
 * right edge inwards, so the texts on the left get what the counters leave over.
 */
#include "Shared/Views/VKOs/VKOListCell.h"

#include "Platform/Components/SwipeCell/SwipeTableCell.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIFont+System.h"

namespace vko {

namespace {

constexpr double CounterWidth = 46;
constexpr double ArrowWidth = 9;
constexpr double RightInset = 12;

std::shared_ptr<ui::Label> cellLabel(double size, gfx::Color color,
                                     gfx::TextAlignment alignment = gfx::TextAlignment::Left) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(systemFontOfSize(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<ui::Label> counterCaption(const char* text) {
    auto label = cellLabel(10, gfx::Color::grayColor(), gfx::TextAlignment::Center);
    label->setText(std::string(text));
    return label;
}

}  // namespace

VKOListCell::VKOListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : swipe::SwipeTableCell(Private{}, style, std::move(reuseIdentifier)) {
    nameLabel = cellLabel(18, gfx::Color::blackColor());
    addressLabel = cellLabel(13, gfx::Color::darkGrayColor());
    versionLabel = cellLabel(12, gfx::Color::grayColor());
    statusLabel = cellLabel(14, gfx::Color::blackColor(), gfx::TextAlignment::Center);
    attentionLabel = cellLabel(14, gfx::Color::blackColor(), gfx::TextAlignment::Center);
    eventsLabel = cellLabel(14, gfx::Color::blackColor(), gfx::TextAlignment::Center);
    statusCaption_ = counterCaption("State");
    attentionCaption_ = counterCaption("LEDs");
    eventsCaption_ = counterCaption("Events");
    selectionArrow = std::make_shared<ui::ImageView>(bundleImageNamed("arrow"));
    statusActivityIndicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    attentionActivityIndicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    eventsActivityIndicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    auto content = contentView();
    // The list type is spelled out because labels, image view and spinners are held by different
    // pointer types, from which a braced list can't be deduced.
    for (const auto& view : std::initializer_list<ui::ViewPtr>{
             nameLabel, addressLabel, versionLabel, statusCaption_, attentionCaption_, eventsCaption_, statusLabel,
             attentionLabel, eventsLabel, selectionArrow, statusActivityIndicator, attentionActivityIndicator,
             eventsActivityIndicator}) {
        content->addSubview(view);
    }
    // Must come last: it reaches through the pointers set above, which are null until then.
    startAnimating();
}

// Undoes everything stopAnimating does, so a reused cell can be put back to a known look before it
// is filled.
void VKOListCell::startAnimating() {
    for (const auto& view :
         std::initializer_list<ui::ViewPtr>{selectionArrow, statusLabel, attentionLabel, eventsLabel}) {
        view->setHidden(true);
    }
    for (const auto& indicator : {statusActivityIndicator, attentionActivityIndicator, eventsActivityIndicator}) {
        indicator->startAnimating();
    }
}

// Shows the arrow without condition; an owner that wants it hidden in the loaded look has to hide
// it after this call.
void VKOListCell::stopAnimating() {
    for (const auto& indicator : {statusActivityIndicator, attentionActivityIndicator, eventsActivityIndicator}) {
        indicator->stopAnimating();
    }
    for (const auto& view :
         std::initializer_list<ui::ViewPtr>{selectionArrow, statusLabel, attentionLabel, eventsLabel}) {
        view->setHidden(false);
    }
}

void VKOListCell::layoutSubviews() {
    swipe::SwipeTableCell::layoutSubviews();
    // The storyboard's layout: the texts on the left, the three counters in columns on the right,
    // the arrow at the edge.
    gfx::Rect bounds = contentView()->bounds();
    double width = bounds.width();
    double height = bounds.height();
    double arrowX = width - RightInset - ArrowWidth;
    selectionArrow->setFrame({arrowX, (height - 15) / 2, ArrowWidth, 15});
    // Counted back from the right edge: at a width of 375 the arrow starts at 354, the counters at
    // 354 - 6 - 138 = 210, and the texts get 210 - 15 - 6 = 189. Below a width of 186 the texts
    // would go negative, so they are held at 0.
    double countersX = arrowX - 6 - 3 * CounterWidth;
    double textWidth = std::max(0.0, countersX - 15 - 6);
    nameLabel->setFrame({15, 12, textWidth, 24});
    addressLabel->setFrame({15, 38, textWidth, 18});
    versionLabel->setFrame({15, 58, textWidth, 18});
    const std::shared_ptr<ui::Label> captions[] = {statusCaption_, attentionCaption_, eventsCaption_};
    const std::shared_ptr<ui::Label> values[] = {statusLabel, attentionLabel, eventsLabel};
    const std::shared_ptr<ui::ActivityIndicatorView> spinners[] = {statusActivityIndicator, attentionActivityIndicator,
                                                                   eventsActivityIndicator};
    // The three arrays must keep the same order (state, LEDs, events), since one index picks
    // caption, value and spinner of a column.
    for (int i = 0; i < 3; ++i) {
        double x = countersX + i * CounterWidth;
        captions[i]->setFrame({x, 22, CounterWidth, 14});
        values[i]->setFrame({x, 40, CounterWidth, 22});
        // 51 is the middle of the value label (40 + 22 / 2), so the spinner turns where the number
        // will appear.
        spinners[i]->setCenter({x + CounterWidth / 2, 51});
    }
}

}  // namespace vko
