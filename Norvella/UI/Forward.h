#pragma once
// The SDK's screen controllers and their delegates, for a header that only names them.

namespace qrn {

class QRNCredentialsLoginViewController;
class QRNFeedbackViewController;
class QRNGiveFeedbackViewController;
class QRNOfflineTestCycleViewController;
class QRNOfflineTestCycleViewControllerDelegate;
class QRNQuickLoginViewController;
class QRNReportControllerContainer;
class QRNReportIssueViewController;
class QRNReportTypeChooserViewController;
class QRNTestCyclesViewController;
class QRNTestCyclesViewControllerDelegate;
class QRNTutorialViewController;
class QRNWelcomeMessageViewController;

}  // namespace qrn
