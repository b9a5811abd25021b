#pragma once
// The report-type chooser's view over the host's screen: the two report-kind buttons side by side
// in a centred box, an info button in the top right corner (only when the theme shows it) and a
// bordered Cancel button along the bottom. The kind buttons start hidden and pop in.

#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeButtons.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <string>

namespace qrn {

class QRNReportTypeChooserView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    // The image is taken and not shown.
    QRNReportTypeChooserView(Private, const gfx::Rect& frame, gfx::ImagePtr backgroundImage);
    // With its subviews in place.
    static std::shared_ptr<QRNReportTypeChooserView> make(const gfx::Rect& frame = {},
                                                          gfx::ImagePtr backgroundImage = nullptr);

    const std::shared_ptr<QRNReportTypeButton>& bugButton() const { return bugButton_; }
    const std::shared_ptr<QRNReportTypeButton>& feedbackButton() const { return feedbackButton_; }
    // None when the theme hides it.
    const std::shared_ptr<ui::Button>& infoButton() const { return infoButton_; }
    const std::shared_ptr<QRNBorderedButton>& cancelButton() const { return cancelButton_; }

    // Animated: each hidden kind button grows from nothing past its size and settles, the second
    // 0.1 s after the first. Otherwise they only appear.
    void showButtonsWithAnimation(bool animated);
    void layoutSubviews() override;
    // The view's width less 40, at most 470; 44 high.
    gfx::Size cancelButtonSize() const;

    static constexpr double BoxWidth = 260;
    static constexpr double BoxHeight = 194;
    static constexpr double KindButtonSide = 130;

private:
    void build();
    std::shared_ptr<QRNReportTypeButton> buttonWithPosition(int position, const std::string& imageName,
                                                            const std::string& title, const std::string& hint);
    void setupInfoButton();
    void setupCancelButton();
    void applyParallax();

    std::shared_ptr<ui::View> box_;
    std::shared_ptr<QRNReportTypeButton> bugButton_;
    std::shared_ptr<QRNReportTypeButton> feedbackButton_;
    std::shared_ptr<ui::Button> infoButton_;
    std::shared_ptr<QRNBorderedButton> cancelButton_;
};

}  // namespace qrn
