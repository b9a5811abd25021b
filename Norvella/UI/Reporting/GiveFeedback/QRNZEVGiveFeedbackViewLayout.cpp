#include "Norvella/UI/Reporting/GiveFeedback/QRNZEVGiveFeedbackViewLayout.h"

#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNDescriptionContainerView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludeScreenShotRowView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingRowView.h"
#include "Norvella/Utility/QRNUtilities+UI.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {
// The view's whole-point size, the keyboard's margin and the separator width.
struct QRNZEVFeedbackMetrics {
    double W, H, m, sw;
};
QRNZEVFeedbackMetrics qrnZEVFeedbackMetrics(const QRNGiveFeedbackView& view) {
    return {std::trunc(view.bounds().size.width), std::trunc(view.bounds().size.height), view.containerBottomMargin(),
            QRNViewFactory::separatorWidth()};
}

// The description ends at the line above the rows, or above the keyboard when that is higher.
double qrnZEVDescriptionHeight(double separatorTop, double height, double margin) {
    return separatorTop < height - margin ? separatorTop : height - margin;
}

// A row from top, high h, that a keyboard rising m into a view high H covers only in part.
bool qrnZEVCutByKeyboard(double top, double h, double H, double m) {
    const double keyboardTop = H - m;
    return m > 0 && top < keyboardTop && top + h > keyboardTop;
}
}  // namespace

void QRNZEVGiveFeedbackViewLayout::layoutSubviewsHorizontally() {
    auto view = feedbackView();
    if (!view) return;
    const auto [W, H, m, sw] = qrnZEVFeedbackMetrics(*view);
    auto& line = *view->horizontalSeparatorView();
    line.setAlpha(1);
    view->verticalSeparatorView()->setAlpha(0);

    auto& rating = *view->ratingRowView();
    rating.setStyle(1);
    const double rw = rating.sizeThatFits({}).width;
    double y = QRNDeviceIsIPad() ? std::trunc(H - BandHeight - m) : H - BandHeight;
    // A phone's keyboard covers the band whole; one that would leave its top showing, cut, lifts it.
    if (qrnZEVCutByKeyboard(y, BandHeight, H, m)) y = std::trunc(H - BandHeight - m);
    rating.setFrame({0, y, rw, BandHeight});
    line.setFrame({rw, y, sw, BandHeight});
    const double includeX = rw + sw;
    view->includeScreenShotRowView()->setFrame({includeX, y, std::max(0.0, W - includeX), BandHeight});
    view->firstSeparatorView()->setFrame({0, y - sw, W, sw});
    view->descriptionContainerView()->setFrame({0, 0, W, std::max(0.0, qrnZEVDescriptionHeight(y - sw, H, m))});
}

void QRNZEVGiveFeedbackViewLayout::layoutSubviewsVertically() {
    auto view = feedbackView();
    if (!view) return;
    const auto [W, H, m, sw] = qrnZEVFeedbackMetrics(*view);
    view->horizontalSeparatorView()->setAlpha(0);
    auto& line = *view->verticalSeparatorView();
    line.setAlpha(1);

    auto& include = *view->includeScreenShotRowView();
    const double ih = include.sizeThatFits({}).height;
    double y = QRNDeviceIsIPad() ? H - ih - m : H - ih;
    // On a phone the keyboard covers the rows; a row it would only cut is lifted to sit on it
    // instead: the include row with the rating row above it, or the rating row alone.
    const bool includeCut = qrnZEVCutByKeyboard(y, ih, H, m);
    if (includeCut) y = H - ih - m;
    include.setFrame({0, y, W, ih});
    line.setFrame({0, y - sw, W, sw});

    auto& rating = *view->ratingRowView();
    rating.setStyle(0);
    const double rh = rating.sizeThatFits({W, 0}).height;
    double ratingTop = y - sw - rh;
    if (!includeCut && qrnZEVCutByKeyboard(ratingTop, rh, H, m)) ratingTop = H - m - rh;
    rating.setFrame({0, ratingTop, W, rh});
    const double firstTop = ratingTop - sw;
    view->firstSeparatorView()->setFrame({0, firstTop, W, sw});
    view->descriptionContainerView()->setFrame(
        {0, 0, W, std::max(0.0, std::trunc(qrnZEVDescriptionHeight(firstTop, H, m)))});
}

}  // namespace qrn
