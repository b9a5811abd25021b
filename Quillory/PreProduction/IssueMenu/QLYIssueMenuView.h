#pragma once
// The issue menu drawn under the tester's two fingers: a strip along the bottom edge and, per side,
// a bug picture, an arrow and a drag area that follow the finger sideways. A side is in bug state
// once its drag area has been pulled above its bug (the bug then shows its on picture). The
// subviews stay hidden until the first positions arrive and keep their places and pictures from
// one slide to the next.

#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qly {

class QLYIssueMenuView : public ui::View {
    struct Private {
        explicit Private() = default;
    };

public:
    // How far above the bottom edge the bugs stand.
    static constexpr double BugHeightAboveBottom = 200;

    explicit QLYIssueMenuView(Private) {}
    std::string className() const override { return "QLYIssueMenuView"; }
    // A new menu view with its pictures and subviews (hidden).
    static std::shared_ptr<QLYIssueMenuView> view();

    void layoutSubviews() override;
    void hideAllSubviews();
    void showAllSubviews();
    // Whether the first subview, the background strip, is hidden.
    bool areSubviewsHidden() const;
    // The left finger's and the right finger's positions in this view; (0, 0) twice is no news.
    void configureForFirstPoint(gfx::Point first, gfx::Point second);
    bool isLeftInBugState() const;
    bool isRightInBugState() const;

    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<ui::ImageView>& leftBugImageView() const { return leftBugImageView_; }
    const std::shared_ptr<ui::ImageView>& rightBugImageView() const { return rightBugImageView_; }
    const std::shared_ptr<ui::ImageView>& leftArrowImageView() const { return leftArrowImageView_; }
    const std::shared_ptr<ui::ImageView>& rightArrowImageView() const { return rightArrowImageView_; }
    const std::shared_ptr<ui::ImageView>& leftDragAreaImageView() const { return leftDragAreaImageView_; }
    const std::shared_ptr<ui::ImageView>& rightDragAreaImageView() const { return rightDragAreaImageView_; }
    const gfx::ImagePtr& bugImage() const { return bugImage_; }
    const gfx::ImagePtr& bugOnImage() const { return bugOnImage_; }
    bool leftBugOn() const { return leftBugOn_; }
    bool rightBugOn() const { return rightBugOn_; }

private:
    // init: the pictures and the seven image views, hidden.
    void setUp();

    struct Side {
        ui::ImageView& bug;
        ui::ImageView& arrow;
        ui::ImageView& dragArea;
        bool& bugOn;
    };
    void configureSide(const Side& side, gfx::Point finger);

    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::ImageView> leftBugImageView_;
    std::shared_ptr<ui::ImageView> rightBugImageView_;
    std::shared_ptr<ui::ImageView> leftArrowImageView_;
    std::shared_ptr<ui::ImageView> rightArrowImageView_;
    std::shared_ptr<ui::ImageView> leftDragAreaImageView_;
    std::shared_ptr<ui::ImageView> rightDragAreaImageView_;
    gfx::ImagePtr bugImage_;
    gfx::ImagePtr bugOnImage_;
    bool leftBugOn_ = false;
    bool rightBugOn_ = false;
};

}  // namespace qly
