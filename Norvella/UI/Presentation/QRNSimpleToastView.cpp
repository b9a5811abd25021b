/*
 * Shows a message in a dark rounded bubble that fades in, waits and fades out. showInView takes
 * away an earlier toast and adds this one. The move to the superview starts the fade-in, its
 * completion starts the hide timer, the timer starts the fade-out, and that completion removes the
 * view; a tap can cut the wait short. Changes of text, font, margins or position ask for a layout,
 * and layoutSubviews works out the frame from the parent's bounds.
 */
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"

#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Device.h"

#include <cmath>

namespace qrn {

namespace {
// Names the delayed request, so that a tap can cancel just that one.
constexpr const char* StartHideAnimationSelector = "startHideAnimation";

// Rounds to a whole point, halves away from zero: 37.5 gives 38.
double roundedHalf(double value) { return std::round(static_cast<float>(value)); }
}  // namespace

QRNSimpleToastView::QRNSimpleToastView(Private, std::string message, int position)
    : position_(position), message_(std::move(message)) {}

// Has to run before the message, font and sizing methods, which use the label without a check;
// make sees to that.
void QRNSimpleToastView::addParts() {
    setBackgroundColor(gfx::Color::blackColor().withAlpha(0.8));
    setCornerRadius(5);
    setShadowVisible(true);
    messageLabel_ = std::make_shared<ui::Label>();
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextAlignment(gfx::TextAlignment::Center);
    messageLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    messageLabel_->setTextColor(gfx::Color::whiteColor());
    messageLabel_->setBackgroundColor(gfx::Color::clearColor());
    messageLabel_->setFont(gfx::Font::boldSystemFont(16));
    messageLabel_->sizeToFit();
    addSubview(messageLabel_);
    setUserInteractionEnabled(true);
    tapGestureRecognizer_ = std::make_shared<ui::TapGestureRecognizer>();
    // The recogniser belongs to this view and never outlives it.
    tapGestureRecognizer_->addTarget(nullptr, [this](ui::GestureRecognizer& recognizer) {
        didReceiveTap(static_cast<ui::TapGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(tapGestureRecognizer_);
    messageLabel_->setText(message_);
    messageLabel_->sizeToFit();
    setTag(QRNSimpleToastViewTag);
}

std::shared_ptr<QRNSimpleToastView> QRNSimpleToastView::make(const std::string& message, int position) {
    auto toast = std::make_shared<QRNSimpleToastView>(Private{}, message, position);
    toast->addParts();
    // Registered here and not in the constructor because the observer is passed as a shared_ptr,
    // which exists only after make_shared returns.
    base::NotificationCenter::defaultCenter().addObserver(toast, &QRNSimpleToastView::didChangedOrientation,
                                                          ui::DeviceOrientationDidChangeNotification);
    return toast;
}

QRNSimpleToastView::~QRNSimpleToastView() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    removeGestureRecognizer(tapGestureRecognizer_);
    layer()->removeAllAnimations();
    base::cancelPreviousPerformRequests(this);
}

void QRNSimpleToastView::showInViewBelowBar(const ui::ViewPtr& view, const ui::ViewPtr& bar) {
    if (view && bar && !bar->isHidden()) {
        // Converting the bar's bounds lets the bar sit elsewhere in the view tree. A bar that ends
        // at y 64 of the view adds 64 to the top margin; one that ends above the view adds 0.
        const gfx::Rect barInView = bar->convertRectToView(bar->bounds(), view.get());
        auto margins = toastMargins();
        margins.top += std::max(0.0, barInView.maxY());
        setToastMargins(margins);
    }
    showInView(view);
}

void QRNSimpleToastView::showInView(const ui::ViewPtr& view) {
    if (!view) return;
    // Walks a copy, because removeFromSuperview changes the view's own list.
    for (const auto& subview : std::vector<ui::ViewPtr>(view->subviews())) {
        // The tag is a quick filter; the cast keeps another kind of view with the same tag from
        // being removed.
        if (subview->tag() == QRNSimpleToastViewTag && std::dynamic_pointer_cast<QRNSimpleToastView>(subview)) {
            subview->removeFromSuperview();
            break;
        }
    }
    view->addSubview(sharedAs<ui::View>());
}

void QRNSimpleToastView::setPosition(int position) {
    if (position == position_) return;
    position_ = position;
    setNeedsLayout();
}

void QRNSimpleToastView::setMessage(const std::string& message) {
    if (message == message_) return;
    message_ = message;
    messageLabel_->setText(message);
    messageLabel_->sizeToFit();
    setNeedsLayout();
}

void QRNSimpleToastView::setToastMargins(gfx::EdgeInsets margins) {
    if (margins == toastMargins_) return;
    toastMargins_ = margins;
    setNeedsLayout();
}

void QRNSimpleToastView::setShadowVisible(bool visible) {
    layer()->setShadowColor(gfx::Color::blackColor());
    layer()->setShadowOpacity(visible ? 0.8 : 0);
    layer()->setShadowRadius(visible ? 6 : 0);
    layer()->setShadowOffset(visible ? gfx::Size{4, 4} : gfx::Size{0, 0});
}

void QRNSimpleToastView::setMessageFont(gfx::FontPtr font) {
    messageLabel_->setFont(std::move(font));
    messageLabel_->sizeToFit();
    setNeedsLayout();
}

// The text gets the size less margins and paddings, and the result has the paddings added back but
// not the margins. With 10 for each of them, a width of 300 leaves 260 for the text, and a text
// 100 wide gives 120.
gfx::Size QRNSimpleToastView::sizeThatFits(gfx::Size size) const {
    const auto& m = toastMargins_;
    const auto& p = toastMessagePaddings_;
    gfx::Size limit{size.width - m.left - m.right - p.left - p.right,
                    size.height - m.top - m.bottom - p.top - p.bottom};
    gfx::Size text = qrn_SizeWithFont(message_, messageLabel_->font(), limit, messageLabel_->lineBreakMode());
    return {text.width + p.left + p.right, text.height + p.top + p.bottom};
}

void QRNSimpleToastView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto parent = superview();
    if (!parent) return;
    gfx::Size area = parent->bounds().size;
    const auto& m = toastMargins_;
    // Fitted within the size less the margins, so the margins are taken off twice. Placed in one
    // step, so that an unchanged bubble does not ask for another layout.
    placeInView(*parent, sizeThatFits({area.width - m.left - m.right, area.height - m.top - m.bottom}));
    gfx::Size size = bounds().size;
    const auto& p = toastMessagePaddings_;
    messageLabel_->setFrame({p.left, p.top, size.width - p.left - p.right, size.height - p.top - p.bottom});
}

// Places the toast again at its present size, without measuring the text as layoutSubviews does.
void QRNSimpleToastView::configureFrameForView(const ui::View& superview) { placeInView(superview, bounds().size); }

void QRNSimpleToastView::placeInView(const ui::View& superview, gfx::Size toast) {
    gfx::Size area = superview.bounds().size;
    const auto& m = toastMargins_;
    // Centred, but not left of the left margin and cut off at the right one. In an area 320 wide,
    // a toast 101 wide gets 109.5, rounded to 110, and ends at 211.
    double cx = roundedHalf((area.width - toast.width) / 2);
    double left = m.left > cx ? m.left : cx;
    double right = area.width - m.right >= left + toast.width ? left + toast.width : area.width - m.right;
    double top = 0, bottom = 0;
    switch (position_) {
        case QRNSimpleToastViewPositionTop:
        case QRNSimpleToastViewPositionCenter: {
            top = m.top;
            if (position_ == QRNSimpleToastViewPositionCenter) {
                double cy = roundedHalf((area.height - toast.height) / 2);
                top = cy > m.top ? cy : m.top;
            }
            bottom = top + toast.height < area.height - m.bottom ? top + toast.height : area.height - m.bottom;
            break;
        }
        case QRNSimpleToastViewPositionBottom:
            // Grows upwards from the bottom margin and is cut at the top one. With an area 480
            // high and margins of 10, a toast 50 high spans 420 to 470, and one 500 high spans 10
            // to 470.
            bottom = area.height - m.bottom;
            top = bottom - toast.height > m.top ? bottom - toast.height : m.top;
            break;
        default:
            // The constructor and setPosition take any number, so a wrong one surfaces only here,
            // at layout.
            throw base::Exception(QRNSimpleToastViewIncorrectConfiguration,
                                  "Incorrect position for QRNSimpleToastView.");
    }
    setFrame({left, top, right - left, bottom - top});
}

void QRNSimpleToastView::willMoveToSuperview(ui::View* newSuperview) {
    startShowAnimation();
    ui::View::willMoveToSuperview(newSuperview);
}

void QRNSimpleToastView::startShowAnimation() {
    // Touches stay off until the fade-in completes, so a tap cannot start the hiding while the
    // toast is still appearing.
    setUserInteractionEnabled(false);
    setAlpha(0);
    layer()->removeAllAnimations();
    // The blocks hold the toast weakly, so an animation does not keep it alive once its owners
    // have let go.
    auto weak = weakAs<QRNSimpleToastView>();
    double alpha = visibleAlpha_;
    ui::View::animateWithDuration(
        animationDuration_, 0, 0,
        [weak, alpha] {
            if (auto self = weak.lock()) self->setAlpha(alpha);
        },
        [weak](bool finished) {
            auto self = weak.lock();
            // A fade that was cut short reports false and must not start the timer.
            if (!self || !finished) return;
            self->setUserInteractionEnabled(true);
            self->startHideAnimationTimer();
        });
}

void QRNSimpleToastView::startHideAnimationTimer() {
    auto weak = weakAs<QRNSimpleToastView>();
    // The wait counts from the end of the fade-in. With a fade of 0.3 seconds and a duration of 2,
    // the toast is gone after about 0.3 + 2 + 0.3 = 2.6 seconds.
    base::performAfterDelay(
        shared_from_this(), StartHideAnimationSelector,
        [weak] {
            if (auto self = weak.lock()) self->startHideAnimation();
        },
        duration_);
}

void QRNSimpleToastView::startHideAnimation() {
    setUserInteractionEnabled(false);
    // Starts the fade-out from the full visible alpha, with earlier animations cleared away.
    setAlpha(visibleAlpha_);
    layer()->removeAllAnimations();
    auto weak = weakAs<QRNSimpleToastView>();
    ui::View::animateWithDuration(
        animationDuration_, 0, 0,
        [weak] {
            if (auto self = weak.lock()) self->setAlpha(0);
        },
        [weak](bool finished) {
            auto self = weak.lock();
            if (self && finished) self->removeFromSuperview();
        });
}

void QRNSimpleToastView::didReceiveTap(ui::TapGestureRecognizer& /*recognizer*/) {
    if (!hideOnTouch_) return;
    // Without this the timer could still fire during the fade-out and start it over from full
    // alpha.
    base::cancelPreviousPerformRequests(this, StartHideAnimationSelector, nullptr);
    startHideAnimation();
}

// The next layout reads the parent's bounds again, so the toast is measured and placed anew for
// the turned screen.
void QRNSimpleToastView::didChangedOrientation(const base::Notification& /*notification*/) { setNeedsLayout(); }

}  // namespace qrn
