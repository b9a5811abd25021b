#pragma once
// The BETA variant of the credentials login view: a title, an explanation, the e-mail and passcode
// box, the "Log in" button, the "I forgot my passcode" link and the version text at the bottom,
// in one column laid out by QRNPasscodeLoginViewLayout. A theme may name it; the system's themes
// name the password views. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Norvella/UI/Presentation/CredentialsLogin/QRNBaseCredentialsView.h"
#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/UIKit/Label.h"

#include <memory>

namespace qrn {

class QRNPasscodeLoginView : public QRNBaseCredentialsView, public QRNViewWithPasscodeRecovery {
    // Only make() builds one: the layout builds the subviews once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNPasscodeLoginView(Private, const gfx::Rect& frame = {}) : QRNBaseCredentialsView(frame) {}
    static std::shared_ptr<QRNPasscodeLoginView> make(std::shared_ptr<QRNViewLayout> layout);
    void initWithLayout(std::shared_ptr<QRNViewLayout> layout) override;

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitleLabel_; }
    std::shared_ptr<ui::Button> passcodeRecoveryButton() const override { return passcodeRecoveryButton_; }
    const ui::ViewPtr& versionSeparatorView() const { return versionSeparatorView_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> subtitleLabel_;
    std::shared_ptr<ui::Button> passcodeRecoveryButton_;
    ui::ViewPtr versionSeparatorView_;
};

// The insets of a view's size by fractions of it (top and bottom of its height, left and right of
// its width), each worked out in single precision and rounded to whole points.
gfx::EdgeInsets QRNInsetsForViewSizeFromRelativeInsets(gfx::Size size, float top, float left, float bottom,
                                                       float right);

class QRNPasscodeLoginViewLayout : public QRNViewLayout {
public:
    void layoutSubviewsVertically() override;
    void layoutSubviewsHorizontally() override;
    void layoutWithInsets(const gfx::EdgeInsets& insets, double interItemSpacing);

    // The configured view when it is a passcode login view; a layout given another view moves nothing.
    std::shared_ptr<QRNPasscodeLoginView> loginView() const;

private:
    void updateSubviewsSizesForInsets(QRNPasscodeLoginView& view, const gfx::EdgeInsets& insets);
    double initialOffset(QRNPasscodeLoginView& view, const gfx::EdgeInsets& insets, double spacing) const;
};

}  // namespace qrn
