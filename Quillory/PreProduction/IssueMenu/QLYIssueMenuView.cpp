/*
 * Draws the pictures that follow two fingers and works out from them whether a side has been
 * pulled far enough. Layout fixes the height of the strip, the bugs and the arrows from the view's
 * bounds; finger points then move a side's three pictures sideways and its drag area up or down.
 * The frames themselves are the state: fading, the picture swap and the bug-state queries all
 * compare the drag area's top with the bug's top, so layout has to run before those comparisons
 * mean much.
 */
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuView.h"

#include "Quillory/PreProduction/Theme/QLYImageFactory.h"

#include <algorithm>

namespace qly {

namespace {

std::shared_ptr<ui::ImageView> menuImageView(const gfx::ImagePtr& image) {
    auto view = std::make_shared<ui::ImageView>();
    view->setImage(image);
    return view;
}

void sizeToPicture(ui::ImageView& view) { view.sizeToFit(); }

}  // namespace

std::shared_ptr<QLYIssueMenuView> QLYIssueMenuView::view() {
    auto view = std::make_shared<QLYIssueMenuView>(Private{});
    view->setUp();
    return view;
}

void QLYIssueMenuView::setUp() {
    auto background = QLYImageFactory::imageNamed("dragBackgroundImage.png");
    if (background) background = background->stretchableImage(0, 0);
    auto arrow = QLYImageFactory::imageNamed("dragArrowImage.png");
    auto dragArea = QLYImageFactory::imageNamed("dragAreaImage.png");
    bugImage_ = QLYImageFactory::imageNamed("bugOffImage.png");
    bugOnImage_ = QLYImageFactory::imageNamed("bugOnImage.png");

    backgroundImageView_ = menuImageView(background);
    leftBugImageView_ = menuImageView(bugImage_);
    rightBugImageView_ = menuImageView(bugImage_);
    leftArrowImageView_ = menuImageView(arrow);
    rightArrowImageView_ = menuImageView(arrow);
    leftDragAreaImageView_ = menuImageView(dragArea);
    rightDragAreaImageView_ = menuImageView(dragArea);
    // The strip goes in first, which puts it behind the other pictures and makes it the one
    // areSubviewsHidden looks at.
    for (const auto& subview : {backgroundImageView_, leftBugImageView_, rightBugImageView_, leftArrowImageView_,
                                rightArrowImageView_, leftDragAreaImageView_, rightDragAreaImageView_})
        addSubview(subview);
    // Comes after the loop because it walks the subviews already added.
    hideAllSubviews();
}

void QLYIssueMenuView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = bounds().size.width;
    const double height = bounds().size.height;

    sizeToPicture(*backgroundImageView_);
    gfx::Rect strip = backgroundImageView_->frame();
    backgroundImageView_->setFrame({strip.origin.x, height - strip.size.height, width, strip.size.height});

    // Sets only the vertical places; x is left to configureSide. With a height of 480 and a bug 60
    // high, the bug's top lands at 280 and the arrow's at 350.
    for (const auto& [bug, arrow] :
         {std::pair{leftBugImageView_, leftArrowImageView_}, std::pair{rightBugImageView_, rightArrowImageView_}}) {
        sizeToPicture(*bug);
        gfx::Rect bugFrame = bug->frame();
        bugFrame.origin.y = height - BugHeightAboveBottom;
        bug->setFrame(bugFrame);
        sizeToPicture(*arrow);
        gfx::Rect arrowFrame = arrow->frame();
        arrowFrame.origin.y = bugFrame.origin.y + bugFrame.size.height + 10;
        arrow->setFrame(arrowFrame);
    }
    sizeToPicture(*leftDragAreaImageView_);
    sizeToPicture(*rightDragAreaImageView_);
}

void QLYIssueMenuView::hideAllSubviews() {
    for (const auto& subview : subviews()) subview->setHidden(true);
}

void QLYIssueMenuView::showAllSubviews() {
    for (const auto& subview : subviews()) subview->setHidden(false);
}

bool QLYIssueMenuView::areSubviewsHidden() const {
    const auto& all = subviews();
    return !all.empty() && all.front()->isHidden();
}

void QLYIssueMenuView::configureForFirstPoint(gfx::Point first, gfx::Point second) {
    // Without this return a pair of zero points would move both sides to the left edge and, as y =
    // 0 counts as pulled all the way up, put them in bug state.
    if (first.x == 0 && first.y == 0 && second.x == 0 && second.y == 0) return;
    if (areSubviewsHidden()) showAllSubviews();
    configureSide({*leftBugImageView_, *leftArrowImageView_, *leftDragAreaImageView_, leftBugOn_}, first);
    configureSide({*rightBugImageView_, *rightArrowImageView_, *rightDragAreaImageView_, rightBugOn_}, second);
}

void QLYIssueMenuView::configureSide(const Side& side, gfx::Point finger) {
    const double height = bounds().size.height;
    gfx::Rect bug = side.bug.frame();
    bug.origin.x = finger.x - bug.size.width * 0.5;
    side.bug.setFrame(bug);
    const double bugY = bug.origin.y;

    gfx::Rect drag = side.dragArea.frame();
    drag.origin.x = finger.x - drag.size.width * 0.5;
    // The drag area's top sits 60 above the finger but stops 30 above the bug's top. With height
    // 480 and the bug at 280, a finger at 460 gives 400, one at 340 gives 280 (level, not yet bug
    // state), and from 310 upwards it stays at 250.
    drag.origin.y = std::max(finger.y - 30, bugY) - 30;
    side.dragArea.setFrame(drag);

    gfx::Rect arrow = side.arrow.frame();
    arrow.origin.x = finger.x - arrow.size.width * 0.5;
    side.arrow.setFrame(arrow);

    // Before the first layout there is no height to pull through.
    const double room = height - bugY;
    const double progress = room != 0 ? (drag.origin.y - bugY) / room : 1.0;
    // The arrow fades out as the bug and drag area fade in: in a height of 480, a drag top of 400
    // is (400 - 280) / 200 = 0.6 for the arrow and 0.4 for the others.
    side.arrow.setAlpha(progress);
    side.bug.setAlpha(1 - progress);
    side.dragArea.setAlpha(1 - progress);

    const bool inBugState = bug.origin.y > drag.origin.y;
    // bugOn refers to the view's own flag for this side, so the picture is swapped only when the
    // state flips, not on every move.
    if (inBugState && !side.bugOn) {
        side.bug.setImage(bugOnImage_);
        side.bugOn = true;
    } else if (!inBugState && side.bugOn) {
        side.bug.setImage(bugImage_);
        side.bugOn = false;
    }
}

// Reads the frames rather than the flag; they stay put after the fingers lift, so the answer still
// holds when the slide has ended. Equal tops count as not pulled.
bool QLYIssueMenuView::isLeftInBugState() const {
    return leftBugImageView_->frame().origin.y > leftDragAreaImageView_->frame().origin.y;
}

bool QLYIssueMenuView::isRightInBugState() const {
    return rightBugImageView_->frame().origin.y > rightDragAreaImageView_->frame().origin.y;
}

}  // namespace qly
