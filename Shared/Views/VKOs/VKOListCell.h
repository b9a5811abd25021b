#pragma once
// VKOListCell: the row of the appliance list: the appliance's name, address and version, and three
// counters (state, attention LEDs, serviceable events), each with an activity indicator that stands
// in for it while the appliance's refresh runs. A swipe cell: the list gives it its buttons.

#include "Platform/Components/SwipeCell/SwipeTableCell.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <memory>

namespace vko {

class VKOListCell : public swipe::SwipeTableCell {
public:
    // Starts in the loading look.
    explicit VKOListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                         std::string reuseIdentifier = {});

    // The loading look: the arrow and the three counters hidden, their indicators spinning.
    void startAnimating();
    // The loaded look: the indicators stopped, the arrow and the three counters shown.
    void stopAnimating();

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> versionLabel;
    std::shared_ptr<ui::Label> addressLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> attentionLabel;
    std::shared_ptr<ui::Label> eventsLabel;
    std::shared_ptr<ui::ImageView> selectionArrow;
    std::shared_ptr<ui::ActivityIndicatorView> statusActivityIndicator;
    std::shared_ptr<ui::ActivityIndicatorView> attentionActivityIndicator;
    std::shared_ptr<ui::ActivityIndicatorView> eventsActivityIndicator;

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> statusCaption_, attentionCaption_, eventsCaption_;
};

}  // namespace vko
