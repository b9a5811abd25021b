#pragma once
// The edition's layout of the report-issue view (the theme's layoutForReportIssueView).

#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewLayout.h"

namespace qrn {

class QRNZEVReportIssueViewLayout : public QRNReportIssueViewLayout {};

}  // namespace qrn
