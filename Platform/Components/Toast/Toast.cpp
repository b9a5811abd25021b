/*
 * Builds a message bubble, sizes it to its wrapped text and runs it through fade in, wait and fade
 * out before taking it off the view. showToast does the work in order: check the input, remove an
 * earlier toast, measure, place, then animate. No state is kept outside the view tree: toastInView
 * finds the current toast by looking through the view's direct subviews. The label's insets in
 * layoutSubviews use the same padding that showToast adds around the measured text, so the two
 * must change together.
 */
#include "Platform/Components/Toast/Toast.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Graphics/Font.h"

#include <algorithm>
#include <cmath>

namespace toast {

namespace {
constexpr double HorizontalPadding = 12;
constexpr double VerticalPadding = 9;
}  // namespace

ToastView::ToastView() {
    setBackgroundColor(gfx::Color::withWhite(0.1, 0.85));
    layer()->setCornerRadius(10);
    setUserInteractionEnabled(false);
    // Only created here; showToast adds it to the toast.
    label_ = std::make_shared<ui::Label>();
    label_->setFont(gfx::Font::systemFont(15));
    label_->setTextColor(gfx::Color::whiteColor());
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
}

void ToastView::layoutSubviews() {
    label_->setFrame(bounds().inset({VerticalPadding, HorizontalPadding, VerticalPadding, HorizontalPadding}));
}

std::shared_ptr<ToastView> toastInView(const ui::ViewPtr& view) {
    base::assertMainThread();
    if (!view) return nullptr;
    // A toast that is fading out still counts until its removal.
    for (const auto& subview : view->subviews()) {
        if (auto toast = std::dynamic_pointer_cast<ToastView>(subview)) return toast;
    }
    return nullptr;
}

std::shared_ptr<ToastView> showToast(const ui::ViewPtr& view, const std::string& message, double duration,
                                     Position position, gfx::TextAlignment alignment) {
    base::assertMainThread();
    if (!view || view->bounds().isEmpty()) {
        base::log("Toast: no view to show it in, or the view has no area");
        return nullptr;
    }
    // The isfinite test also stops NaN, which would pass `duration <= 0`.
    if (message.empty() || !std::isfinite(duration) || duration <= 0) {
        base::log(base::format("Toast: nothing to show (message \"%@\", duration %g)", message, duration));
        return nullptr;
    }
    // Comes after the checks, so a refused call leaves the current toast up. The old one goes
    // without a fade.
    if (auto old = toastInView(view)) old->removeFromSuperview();

    auto toast = std::make_shared<ToastView>();
    toast->addSubview(toast->label_);
    toast->label_->setText(message);
    toast->label_->setTextAlignment(alignment);

    gfx::Rect area = view->bounds();
    // A view 320 wide leaves 320 - 40 - 24 = 256 for the text.
    double maxTextWidth = std::max(0.0, area.width() - 2 * EdgeMargin - 2 * HorizontalPadding);
    gfx::TextStyle style = toast->label_->textStyleForBounds({0, 0, maxTextWidth, 1e6});
    style.numberOfLines = 0;
    gfx::Size text = gfx::boundingSizeOfText(message, style, {maxTextWidth, 0});
    // Wrapped lines are evened out: the narrowest width that keeps as few lines, so no word is
    // left on a line of its own.
    if (text.height > gfx::sizeOfText(message, style.font).height * 1.5) {
        // Halving search: `high` keeps the line count, `low` is too narrow. From a width of 250.4,
        // high is 251 and mid 125; if that wraps taller, the next try is 188.
        double low = 0, high = std::ceil(text.width);
        while (high - low > 1) {
            double mid = std::floor((low + high) / 2);
            if (gfx::boundingSizeOfText(message, style, {mid, 0}).height > text.height) {
                low = mid;
            } else {
                high = mid;
            }
        }
        text = gfx::boundingSizeOfText(message, style, {high, 0});
    }
    double width = std::ceil(text.width) + 2 * HorizontalPadding;
    double height = std::ceil(text.height) + 2 * VerticalPadding;
    // A text aligned to a side keeps the full width, so the alignment shows.
    if (alignment != gfx::TextAlignment::Center) width = maxTextWidth + 2 * HorizontalPadding;
    // Must precede the centre and bottom positions, which use the height.
    height = std::min(height, std::max(0.0, area.height() - 2 * EdgeMargin));
    double x = area.minX() + (area.width() - width) / 2;
    double y = area.minY() + EdgeMargin;
    if (position == Position::Center) y = area.minY() + (area.height() - height) / 2;
    if (position == Position::Bottom) y = area.maxY() - EdgeMargin - height;
    toast->setFrame({std::round(x), std::round(y), width, height});
    toast->setAlpha(0);
    view->addSubview(toast);

    // The blocks hold the toast weakly, so pending animations don't keep a replaced one alive.
    std::weak_ptr<ToastView> weak = toast;
    ui::View::animateWithDuration(
        FadeDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
        [weak] {
            if (auto t = weak.lock()) t->setAlpha(1);
        },
        [weak, duration](bool) {
            if (!weak.lock()) return;
            // The wait is this animation's delay: a duration of 2 ends 2.4 seconds after the
            // start.
            ui::View::animateWithDuration(
                FadeDuration, duration, ui::ViewAnimationOptionCurveEaseIn,
                [weak] {
                    if (auto t = weak.lock()) t->setAlpha(0);
                },
                [weak](bool) {
                    if (auto t = weak.lock()) t->removeFromSuperview();
                });
        });
    return toast;
}

}  // namespace toast
