#pragma once
// The plain layout of the report-issue view (the base theme's layoutForReportIssueView).

#include "Norvella/UI/Presentation/QRNViewLayout.h"

namespace qrn {

class QRNReportIssueViewLayout : public QRNViewLayout {};

}  // namespace qrn
