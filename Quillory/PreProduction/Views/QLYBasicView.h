#pragma once
// The base of the SDK's plain views, and the card container: a grey gradient background with a
// white rounded card inset by 10 points, its content 14 points in from every edge, and an optional
// hairline along the bottom. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/UIKit/View.h"

#include <memory>

namespace qly {

class QLYBasicView : public ui::View {
public:
    using ui::View::View;
};

class QLYBasicContainerView : public QLYBasicView {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double CardInset = 10;
    static constexpr double ContentInset = 14;

    explicit QLYBasicContainerView(Private, const gfx::Rect& frame = {}) : QLYBasicView(frame) {}
    // basicContainerViewWithView: a zero frame and that content.
    static std::shared_ptr<QLYBasicContainerView> make(const ui::ViewPtr& contentView);

    const ui::ViewPtr& contentView() const { return contentView_; }
    // The old content leaves the container; nothing when it is the current one.
    void setContentView(const ui::ViewPtr& view);
    bool shouldDrawBottomSeparator() const { return shouldDrawBottomSeparator_; }
    void setShouldDrawBottomSeparator(bool draw);

    void drawRect(const gfx::Rect& rect) override;
    void layoutSubviews() override;
    // The offered width; the content's fitting height plus the insets.
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    ui::ViewPtr contentView_;
    bool shouldDrawBottomSeparator_ = false;
};

}  // namespace qly
