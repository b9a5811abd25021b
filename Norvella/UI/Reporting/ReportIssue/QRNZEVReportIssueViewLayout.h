#pragma once
// The edition's layout of the report-issue view (the theme's layoutForReportIssueView); it lives
// beside the plain one.

#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewLayout.h"
