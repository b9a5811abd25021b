#pragma once
// The red banner the login screens hang below the top of their view to report a failure: an
// exclamation mark, a bold one-line title and a wrapped description, centred and at most 400
// points wide, faded in and, on request, out again after a given time. Several may lie in one
// view; hideInView takes them all away and cancels their pending hides. While it is in the SDK's overlay
// window the SDK's toasts wait, so that none covers it. Main thread only (ui::View's setters, which it changes its
// views through, check it).

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNErrorPopupView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double MaximumWidth = 400;
    // Between the title and the description.
    static constexpr double LineGap = 5;
    // Between the mark and the texts.
    static constexpr double MarkGap = 10;

    QRNErrorPopupView(Private, const gfx::Rect& frame) : ui::View(frame) {}
    // initWithFrame:
    static std::shared_ptr<QRNErrorPopupView> make(const gfx::Rect& frame);
    ~QRNErrorPopupView() override;

    // Stays until hidden.
    static std::shared_ptr<QRNErrorPopupView> showInView(const ui::ViewPtr& view,
                                                         const std::optional<std::string>& title,
                                                         const std::optional<std::string>& info);
    // Hides itself after `duration` seconds when that is above 0 (-1: stays).
    static std::shared_ptr<QRNErrorPopupView> showInView(const ui::ViewPtr& view,
                                                         const std::optional<std::string>& title,
                                                         const std::optional<std::string>& info, double duration);
    static void showErrorPopupView(const std::shared_ptr<QRNErrorPopupView>& popup);
    // Fades out every popup of the view; cancels every pending hide for that view.
    static void hideInView(const ui::ViewPtr& view);
    static void hideErrorPopupView(const std::shared_ptr<QRNErrorPopupView>& popup);
    // The popup's margins inside the view it is shown in.
    static gfx::EdgeInsets containerEdgeInsets() { return {17, 17, 0, 17}; }

    const std::shared_ptr<ui::ImageView>& exclamationMark() const { return exclamationMark_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    gfx::EdgeInsets edgeInsets() const { return {10, 10, 10, 10}; }
    const std::optional<std::string>& title() const { return titleLabel_->text(); }
    void setTitle(std::optional<std::string> title);
    const std::optional<std::string>& info() const { return descriptionLabel_->text(); }
    void setInfo(std::optional<std::string> info);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void didMoveToWindow() override;
    void positionInSuperview();
    void deviceOrientationDidChangeNotification(const base::Notification& notification);

private:
    void addParts();
    // The description's size within the width the texts have in a popup that wide.
    gfx::Size descriptionSizeForWidth(double popupWidth) const;

    std::shared_ptr<ui::ImageView> exclamationMark_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<void> toastHold_;
};

}  // namespace qrn
