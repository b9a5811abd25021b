#pragma once
// The pull-to-refresh control of a table: it sits above the table's content, and a drag that pulls
// the content down past the threshold starts refreshing and sends value-changed once the finger
// lifts. While refreshing, its spinner turns and the table's top inset keeps it in view; a call to
// endRefreshing gives the room back. Added to a table as a subview (or through its controller).

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/Label.h"

#include <memory>
#include <optional>

namespace ui {

class RefreshControl : public Control {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double Height = 60;

    RefreshControl(Private);
    static std::shared_ptr<RefreshControl> make();

    bool isRefreshing() const { return refreshing_; }
    // Start and end without sending an action; beginning shows the control.
    void beginRefreshing();
    void endRefreshing();
    const std::optional<gfx::AttributedString>& attributedTitle() const { return title_; }
    void setAttributedTitle(std::optional<gfx::AttributedString> title);

    // Told by its table at the end of a drag that pulled the content this far above its top.
    void dragEnded(double pulledDistance);

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    void build();
    void setTopInsetShown(bool shown);

    bool refreshing_ = false;
    bool insetAdded_ = false;
    std::optional<gfx::AttributedString> title_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<Label> titleLabel_;
};

}  // namespace ui
