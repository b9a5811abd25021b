/*
 * Gives the rows, separators and description their frames in both orientations. Each pass runs in
 * the same order: updateSubviewSizesForAvailableRect sizes the rows, the pass sets their y, and
 * baseLayoutSubview then hangs the separators on the rows' bottom edges. The order matters because
 * each step reads frames that an earlier one wrote. The frames live in the view, not in this
 * class, and a view of another type is left untouched.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewLayout.h"

#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNDescriptionContainerView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludeScreenShotRowView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingRowView.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"

#include <algorithm>
#include <cmath>

namespace qrn {

std::shared_ptr<QRNGiveFeedbackView> QRNGiveFeedbackViewLayout::feedbackView() const {
    return std::dynamic_pointer_cast<QRNGiveFeedbackView>(view());
}

void QRNGiveFeedbackViewLayout::updateSubviewSizesForAvailableRect(const gfx::Rect& rect) {
    auto view = feedbackView();
    if (!view) return;
    const double sw = QRNViewFactory::separatorWidth();
    auto& rating = *view->ratingRowView();
    // Set before measuring: sizeThatFits adds the heights of title and stars in this style, but
    // takes the taller of the two in style 0.
    rating.setStyle(1);
    qrn_setSize(rating, {rect.size.width, rating.sizeThatFits(rect.size).height});
    qrn_setSize(*view->firstSeparatorView(), {rect.size.width, sw});
    qrn_setSize(*view->horizontalSeparatorView(), {rect.size.width, sw});
    qrn_setSize(*view->includeScreenShotRowView(), view->includeScreenShotRowView()->sizeThatFits(rect.size));
}

// Needs the rows' sizes and y already set, since both separators take their y from a row's bottom
// edge.
void QRNGiveFeedbackViewLayout::baseLayoutSubview() {
    auto view = feedbackView();
    if (!view) return;
    auto& rating = *view->ratingRowView();
    auto& include = *view->includeScreenShotRowView();
    qrn_setX(rating, 0);
    qrn_setX(include, 0);
    qrn_setOrigin(*view->firstSeparatorView(), {0, qrn_bottomEdge(rating)});
    qrn_setOrigin(*view->horizontalSeparatorView(), {0, qrn_bottomEdge(include)});
}

double QRNGiveFeedbackViewLayout::calculatePortraitInitialPositionY() const {
    auto view = feedbackView();
    if (!view) return 0;
    const double rows = qrn_height(*view->ratingRowView()) + qrn_height(*view->includeScreenShotRowView());
    // Needs the rows sized first. In a view 568 high with rows of 250 in total, a keyboard of 216
    // leaves 2 points to spare, so y is 0; one of 253 gives 568 - 253 - 250 - 100 = -35.
    return std::min(0.0, qrn_height(*view) - view->keyboardHeight() - rows - 100);
}

void QRNGiveFeedbackViewLayout::layoutSubviewsVertically() {
    auto view = feedbackView();
    if (!view) return;
    updateSubviewSizesForAvailableRect(view->bounds());
    auto& rating = *view->ratingRowView();
    auto& include = *view->includeScreenShotRowView();
    qrn_setY(rating, calculatePortraitInitialPositionY());
    qrn_setY(include, qrn_bottomEdge(rating));
    baseLayoutSubview();
    auto& description = *view->descriptionContainerView();
    // With the rows moved to -35 their bottom is at 215, so the description gets 568 - 253 - 215 =
    // 100. The floor of 0 keeps a short view from producing a negative height.
    qrn_setSize(description, {qrn_width(*view),
                              std::max(0.0, qrn_height(*view) - view->keyboardHeight() - qrn_bottomEdge(include))});
    qrn_setOrigin(description, {0, qrn_bottomEdge(include)});
}

void QRNGiveFeedbackViewLayout::layoutSubviewsHorizontally() {
    auto view = feedbackView();
    if (!view) return;
    const gfx::Rect bounds = view->bounds();
    // Rounded so that the edge between the columns falls on a whole point: a width of 667 gives
    // 334.
    const double half = std::round(static_cast<float>(bounds.size.width * 0.5));
    updateSubviewSizesForAvailableRect({bounds.origin.x, bounds.origin.y, half, bounds.size.height});
    auto& rating = *view->ratingRowView();
    auto& include = *view->includeScreenShotRowView();
    auto& description = *view->descriptionContainerView();
    qrn_setSize(description, {half, bounds.size.height});
    // Replaces the height measured above so that the row reaches the bottom: in a view 320 high
    // with a rating row of 110 it becomes 210. Done any earlier,
    // updateSubviewSizesForAvailableRect would overwrite it.
    qrn_setSize(include, {qrn_width(include), std::max(0.0, bounds.size.height - qrn_height(rating))});
    qrn_setY(rating, 0);
    qrn_setY(include, qrn_bottomEdge(rating));
    baseLayoutSubview();
    qrn_setOrigin(description, {qrn_rightEdge(rating), 0});
}

}  // namespace qrn
