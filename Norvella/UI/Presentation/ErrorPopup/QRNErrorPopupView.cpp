/*
 * Shows an error banner at the top of a given view, fades it in and, on request, removes it after
 * a delay. Showing adds the popup to the view, sizes it to its text and animates its opacity;
 * hiding works by view, looking through the direct subviews for popups and fading each one out
 * before it is detached. Delayed hides are registered under a shared target, a selector name and
 * the view, so that a later hide can cancel them. The popup repositions itself when the device
 * orientation changes and keeps a hold on toasts while it is in a QRNWindow.
 */
#include "Norvella/UI/Presentation/ErrorPopup/QRNErrorPopupView.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/QRNWindow.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Device.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {
// Scheduling and cancelling must use this same name, or pending hides would not be found.
constexpr const char* HideInViewSelector = "hideInView:";

// What the delayed hides are addressed to: the class, one object for the process.
const base::ObjectPtr& errorPopupClassTarget() {
    // One lasting object is needed because requests are matched by target, and the functions that
    // schedule and cancel are static, with no popup of their own to offer.
    static const base::ObjectPtr target = std::make_shared<base::Object>();
    return target;
}

// Without a theme the duration is zero, so popups appear and vanish without a fade.
double popupFadeDuration() {
    auto theme = QRNThemeManager::currentTheme();
    return theme ? theme->overlayVisibilityAnimationDuration() : 0;
}
}  // namespace

std::shared_ptr<QRNErrorPopupView> QRNErrorPopupView::make(const gfx::Rect& frame) {
    auto popup = std::make_shared<QRNErrorPopupView>(Private{}, frame);
    popup->addParts();
    base::NotificationCenter::defaultCenter().addObserver(
        popup, &QRNErrorPopupView::deviceOrientationDidChangeNotification, ui::DeviceOrientationDidChangeNotification);
    return popup;
}

// The labels are painted in the same error colour as the popup. Without a theme there is no such
// colour, and the backgrounds are set to none.
void QRNErrorPopupView::addParts() {
    auto theme = QRNThemeManager::currentTheme();
    std::optional<gfx::Color> error;
    if (theme) error = theme->errorColor();
    exclamationMark_ = std::make_shared<ui::ImageView>(qrn_imageNamed("exclamarkImage"));
    exclamationMark_->sizeToFit();
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setTextColor(norvella_white());
    titleLabel_->setBackgroundColor(error);
    titleLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleBottomMargin);
    if (theme) titleLabel_->setFont(theme->boldFontWithSize(15));
    descriptionLabel_ = std::make_shared<ui::Label>();
    descriptionLabel_->setTextColor(norvella_white());
    descriptionLabel_->setBackgroundColor(error);
    descriptionLabel_->setNumberOfLines(0);
    if (theme) descriptionLabel_->setFont(theme->hintRegularFontWithSize(14));
    addSubview(exclamationMark_);
    addSubview(titleLabel_);
    addSubview(descriptionLabel_);
    setBackgroundColor(error);
    layer()->setCornerRadius(2);
}

// Passes the plain pointer, since a shared pointer to this object can no longer be obtained during
// destruction.
QRNErrorPopupView::~QRNErrorPopupView() { base::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<QRNErrorPopupView> QRNErrorPopupView::showInView(const ui::ViewPtr& view,
                                                                 const std::optional<std::string>& title,
                                                                 const std::optional<std::string>& info) {
    // A duration of -1 means no automatic hide; the popup then stays until it is hidden
    // explicitly.
    return showInView(view, title, info, -1);
}

std::shared_ptr<QRNErrorPopupView> QRNErrorPopupView::showInView(const ui::ViewPtr& view,
                                                                 const std::optional<std::string>& title,
                                                                 const std::optional<std::string>& info,
                                                                 double duration) {
    if (!view) return nullptr;
    // The frame given here is only provisional; positionInSuperview() replaces it once title and
    // info are known.
    auto popup = make(view->frame());
    popup->setTitle(title);
    popup->setInfo(info);
    popup->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleBottomMargin);
    // Must come before showErrorPopupView(), because positioning reads the superview's width and
    // does nothing without a superview.
    view->addSubview(popup);
    showErrorPopupView(popup);
    if (duration != -1 && duration > 0) {
        // The closure does not keep the view alive. The view is also passed as the request's
        // argument, which is what hideInView() matches when it cancels.
        std::weak_ptr<ui::View> weakView = view;
        base::performAfterDelay(
            errorPopupClassTarget(), HideInViewSelector,
            [weakView] {
                if (auto shownIn = weakView.lock()) hideInView(shownIn);
            },
            duration, view);
    }
    return popup;
}

void QRNErrorPopupView::showErrorPopupView(const std::shared_ptr<QRNErrorPopupView>& popup) {
    if (!popup) return;
    // Size and inner layout are settled before the animation starts, so only the opacity is
    // animated and the labels do not slide into place.
    popup->positionInSuperview();
    popup->setAlpha(0);
    popup->layoutIfNeeded();
    std::weak_ptr<QRNErrorPopupView> weak = popup;
    ui::View::animateWithDuration(popupFadeDuration(), [weak] {
        if (auto shown = weak.lock()) shown->setAlpha(1);
    });
}

// Cancels the view's pending hides first. Otherwise a popup shown for 5 seconds and hidden by hand
// after 2 would leave a request behind that takes down a popup shown at second 3 after only 2
// seconds. Since the view is the key, one call hides all popups directly inside it.
void QRNErrorPopupView::hideInView(const ui::ViewPtr& view) {
    if (!view) return;
    base::cancelPreviousPerformRequests(errorPopupClassTarget().get(), HideInViewSelector, view.get());
    // Walks over a copy, so a popup leaving the view cannot disturb the loop.
    for (const auto& subview : std::vector<ui::ViewPtr>(view->subviews())) {
        if (auto popup = std::dynamic_pointer_cast<QRNErrorPopupView>(subview)) hideErrorPopupView(popup);
    }
}

void QRNErrorPopupView::hideErrorPopupView(const std::shared_ptr<QRNErrorPopupView>& popup) {
    if (!popup) return;
    // Starts the fade from full opacity even when the popup was still fading in.
    popup->setAlpha(1);
    std::weak_ptr<QRNErrorPopupView> weak = popup;
    ui::View::animateWithDuration(
        popupFadeDuration(),
        [weak] {
            if (auto shown = weak.lock()) shown->setAlpha(0);
        },
        [weak](bool) {
            // Detached only when the fade has ended; removing it earlier would cut the animation
            // short.
            if (auto shown = weak.lock()) shown->removeFromSuperview();
        });
}

// The fitted title height goes into sizeThatFits(), but the popup's own frame is not changed here.
// It is recomputed in positionInSuperview().
void QRNErrorPopupView::setTitle(std::optional<std::string> title) {
    titleLabel_->setText(std::move(title));
    titleLabel_->sizeToFit();
    setNeedsLayout();
}

void QRNErrorPopupView::setInfo(std::optional<std::string> info) {
    descriptionLabel_->setText(std::move(info));
    descriptionLabel_->sizeToFit();
    setNeedsLayout();
}

// Wraps the info text in the space right of the mark. If the side insets were 10, the mark 20 wide
// and the gap 8, a popup 300 wide would leave 300 - 10 - 38 = 252 points. The zero height sets no
// limit on the number of lines.
gfx::Size QRNErrorPopupView::descriptionSizeForWidth(double popupWidth) const {
    auto insets = edgeInsets();
    double textX = insets.left + exclamationMark_->frame().size.width + MarkGap;
    double limit = std::trunc(popupWidth - insets.right - textX);
    const auto& text = descriptionLabel_->text();
    return qrn_SizeWithFont(text.value_or(""), descriptionLabel_->font(), {limit, 0},
                            descriptionLabel_->lineBreakMode());
}

// Only the offered width counts; the height follows from the texts. Needs title and info to be set
// beforehand.
gfx::Size QRNErrorPopupView::sizeThatFits(gfx::Size size) const {
    auto margins = containerEdgeInsets();
    auto insets = edgeInsets();
    double width = std::min(size.width - margins.left - margins.right, MaximumWidth);
    // Measured at the width the layout gives the description, so that it never needs more lines
    // than the height leaves room for.
    double descriptionHeight = descriptionSizeForWidth(width).height;
    double height =
        std::trunc(std::trunc(insets.top) + std::trunc(titleLabel_->frame().size.height) + LineGap + descriptionHeight);
    return {width, std::trunc(height + insets.bottom)};
}

// The title hangs from the top inset and the description stands on the bottom one, so a frame
// taller than the fitted size widens the gap between them. The mark is centred over the full
// height.
void QRNErrorPopupView::layoutSubviews() {
    ui::View::layoutSubviews();
    gfx::Size size = bounds().size;
    auto insets = edgeInsets();
    gfx::Size mark = exclamationMark_->frame().size;
    exclamationMark_->setFrame({insets.left, std::trunc(size.height / 2 - mark.height / 2), mark.width, mark.height});
    gfx::Size title = titleLabel_->frame().size;
    double textX = exclamationMark_->frame().maxX() + MarkGap;
    titleLabel_->setFrame({textX, insets.top, title.width, title.height});
    gfx::Size description = descriptionSizeForWidth(size.width);
    descriptionLabel_->setFrame(
        {textX, size.height - insets.bottom - description.height, description.width, description.height});
}

// Runs on entering, changing and leaving a window. The hold is taken once and kept while the popup
// stays in a QRNWindow; any other window, or none, drops it.
void QRNErrorPopupView::didMoveToWindow() {
    ui::View::didMoveToWindow();
    // The toasts slide in over the SDK's overlay window, where the login screens show.
    if (!dynamic_cast<QRNWindow*>(window().get()))
        toastHold_.reset();
    else if (!toastHold_)
        toastHold_ = QRNToastController::holdPresentation();
}

void QRNErrorPopupView::positionInSuperview() {
    auto parent = superview();
    if (!parent) return;
    double width = parent->bounds().size.width;
    gfx::Size size = sizeThatFits({width, 0});
    auto margins = containerEdgeInsets();
    double x = (width - size.width) / 2;
    // Keeps the left margin as a minimum. In a parent 320 wide with margins of 10 the popup is at
    // most 300 wide and starts at 10; where MaximumWidth makes it narrower, it is centred instead.
    if (!(x > margins.left)) x = margins.left;
    setFrame({x, margins.top, size.width, size.height});
}

// The parent's width may have changed, and with it the line breaks, so the height is computed anew
// too. A popup without a superview is left as it is.
void QRNErrorPopupView::deviceOrientationDidChangeNotification(const base::Notification& /*notification*/) {
    positionInSuperview();
}

}  // namespace qrn
