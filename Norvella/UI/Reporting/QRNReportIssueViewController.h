#pragma once
// The Report Problem screen and its testing-service variant, which the testing-service module
// answers whenever the screen's class is asked for. The screens come with the report screens' work.

#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNReportIssueViewController : public base::Object {};
class QRNRovikReportIssueViewController : public QRNReportIssueViewController {};

}  // namespace qrn
