#pragma once
// The table's separator inset where the system has one (from 7.0).

#include "Platform/UIKit/TableView.h"

namespace qrn {

// Does nothing before 7.0.
void qrn_setSeparatorInset(ui::TableView& table, const gfx::EdgeInsets& inset);

}  // namespace qrn
