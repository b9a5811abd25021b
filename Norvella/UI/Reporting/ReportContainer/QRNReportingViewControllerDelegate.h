#pragma once
// What the report type chooser tells its container: the kind picked, a cancel or the info button.

namespace qrn {

class QRNReportTypeChooserViewController;

class QRNReportingViewControllerDelegate {
public:
    virtual ~QRNReportingViewControllerDelegate() = default;
    virtual void reportingViewControllerDidSelectBug(QRNReportTypeChooserViewController& controller) = 0;
    virtual void reportingViewControllerDidSelectFeedback(QRNReportTypeChooserViewController& controller) = 0;
    virtual void reportingViewControllerDidCancel(QRNReportTypeChooserViewController& controller) = 0;
    virtual void reportingViewControllerDidTapInfoButton(QRNReportTypeChooserViewController& controller) = 0;
};

}  // namespace qrn
