#pragma once
// The self-dismissing message bubble a screen puts over its own view (mostly why a form cannot be
// sent): it fades in, stays `duration` seconds, fades out and removes itself; a tap dismisses it
// early. One bubble per view: a newer one replaces a bubble still shown, at once. Placed at the
// top, the centre or the bottom of its superview, never beyond the margins. Main thread only (ui::View's setters, which
// it changes its views through, check it).

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qrn {

enum QRNSimpleToastViewPosition : int {
    QRNSimpleToastViewPositionTop = 0,
    QRNSimpleToastViewPositionCenter = 1,
    QRNSimpleToastViewPositionBottom = 2,
};

// Raised at layout for a position other than the three.
inline constexpr const char* QRNSimpleToastViewIncorrectConfiguration = "QRNSimpleToastViewIncorrectConfiguration";

// 32-bit FNV-1a of the text: the same tag wherever a bubble is tagged and sought.
constexpr std::int32_t qrnTextHash32(const char* text) {
    std::uint32_t hash = 2166136261u;
    for (; *text; ++text) hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619u;
    return static_cast<std::int32_t>(hash);
}
inline constexpr std::int32_t QRNSimpleToastViewTag = qrnTextHash32("QRNSimpleToastViewTag");

class QRNSimpleToastView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    QRNSimpleToastView(Private, std::string message, int position);
    // initWithMessage:position: (the top by default).
    static std::shared_ptr<QRNSimpleToastView> make(const std::string& message = {},
                                                    int position = QRNSimpleToastViewPositionTop);
    ~QRNSimpleToastView() override;

    // Replaces an earlier bubble of the view at once, then fades in over it.
    void showInView(const ui::ViewPtr& view);
    // As showInView, with the top margin below the bar (a view over the top of `view`): a tap on
    // the bar's buttons must reach them, not the bubble.
    void showInViewBelowBar(const ui::ViewPtr& view, const ui::ViewPtr& bar);

    int position() const { return position_; }
    void setPosition(int position);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    gfx::EdgeInsets toastMargins() const { return toastMargins_; }
    void setToastMargins(gfx::EdgeInsets margins);
    gfx::EdgeInsets toastMessagePaddings() const { return toastMessagePaddings_; }
    void setToastMessagePaddings(gfx::EdgeInsets paddings) { toastMessagePaddings_ = paddings; }
    double cornerRadius() const { return layer()->cornerRadius(); }
    void setCornerRadius(double radius) { layer()->setCornerRadius(radius); }
    bool shadowVisible() const { return layer()->shadowRadius() != 0; }
    void setShadowVisible(bool visible);
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    bool hideOnTouch() const { return hideOnTouch_; }
    void setHideOnTouch(bool hide) { hideOnTouch_ = hide; }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    double visibleAlpha() const { return visibleAlpha_; }
    void setVisibleAlpha(double alpha) { visibleAlpha_ = alpha; }
    const gfx::FontPtr& messageFont() const { return messageLabel_->font(); }
    void setMessageFont(gfx::FontPtr font);
    const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGestureRecognizer() const { return tapGestureRecognizer_; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void configureFrameForView(const ui::View& superview);
    // Every move, also out of a superview, starts the fade-in.
    void willMoveToSuperview(ui::View* newSuperview) override;

    void startShowAnimation();
    void startHideAnimationTimer();
    void startHideAnimation();
    void didReceiveTap(ui::TapGestureRecognizer& recognizer);
    void didChangedOrientation(const base::Notification& notification);

private:
    void addParts();
    void placeInView(const ui::View& superview, gfx::Size toast);

    int position_;
    std::string message_;
    gfx::EdgeInsets toastMargins_{10, 10, 10, 10};
    gfx::EdgeInsets toastMessagePaddings_{10, 10, 10, 10};
    double duration_ = 2.0;
    bool hideOnTouch_ = true;
    double animationDuration_ = 0.2;
    double visibleAlpha_ = 1.0;
    std::shared_ptr<ui::Label> messageLabel_;
    std::shared_ptr<ui::TapGestureRecognizer> tapGestureRecognizer_;
};

}  // namespace qrn
