#pragma once
// The report-type chooser: "Report a Bug", "Give Feedback", Cancel (and the info button when the
// theme shows one). It tells its delegate what was chosen.

#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserView.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportingViewControllerDelegate.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>

namespace qrn {

class QRNReportTypeChooserViewController;

class QRNReportTypeChooserViewController : public QRNBaseViewController, public QRNTutorialViewControllerDelegate {
public:
    static di::Requirements injectionRequires() {
        return di::Requirements::inherit<QRNBaseViewController>(
            {di::property("factory", &QRNReportTypeChooserViewController::factory)});
    }

    // The buttons appear this long after the chooser is on screen.
    static constexpr double ButtonsAppearanceDelay = 0.3;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return supportedInterfaceOrientationsMask; }

    std::shared_ptr<QRNReportTypeChooserView> reportTypeChooserView();

    void didTapBugButton(ui::Control& sender);
    void didTapFeedbackButton(ui::Control& sender);
    void didTapCancelButton(ui::Control& sender);
    // The info button takes no second tap until the tutorial it opened is gone.
    void didTapInfoButton(ui::Control& sender);
    // What the tutorial opened from the info button calls when it is gone.
    void tutorialDismissed();
    // The info button is free again; the modal tutorial, or on a pad its small window, goes.
    void tutorialViewControllerDismissed(const ui::ViewControllerPtr& tutorial) override;

    std::weak_ptr<QRNReportingViewControllerDelegate> delegate;
    std::shared_ptr<di::ObjectFactory> factory;
    gfx::ImagePtr backgroundImage;
    unsigned supportedInterfaceOrientationsMask = 0;
};

}  // namespace qrn
