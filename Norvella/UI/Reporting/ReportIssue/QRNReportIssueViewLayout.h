#pragma once
// The two layouts of the report-issue view. The plain one (the base theme's): a column of strip,
// info box and description (moved up off the top when the keyboard leaves too little room), or,
// on a phone held sideways, the strip and info box on the left half and the description on the
// right. The edition's (the one in use): the info box at the top, the strip at the bottom, the
// description between them ending where a keyboard taller than the strip begins.

#include "Norvella/UI/Presentation/QRNViewLayout.h"

#include <memory>

namespace qrn {

class QRNIssueDescriptionView;
class QRNIssueInfoView;
class QRNReportIssueView;
class QRNScreenshotListView;

class QRNReportIssueViewLayout : public QRNViewLayout {
public:
    static constexpr double StripHeight = 150;
    static constexpr double MinimumDescriptionHeight = 50;

    // Shows the vertical separator.
    void configureView(ui::View& view) override;
    void layoutSubviewsVertically() override;
    // A pad keeps the column.
    void layoutSubviewsHorizontally() override;
    void verticalLayout();
    void doubleSidedLayout();
    double calculateInitialVerticalPosition() const;
    double calculateHeightForIssueDescription() const;
    double availableContainerHeight() const;

    std::shared_ptr<QRNReportIssueView> issueView() const;
};

class QRNZEVReportIssueViewLayout : public QRNViewLayout {
public:
    // One arrangement in both orientations.
    void layoutSubviews() override;

    std::shared_ptr<QRNReportIssueView> issueView() const;
};

}  // namespace qrn
