/*
 * Passes the inset on only from version 70000; below that the table stays unchanged.
 */
#include "Norvella/Utility/Categories/UITableView+QRNAdditions.h"

#include "Norvella/Utility/QRNUtilities.h"

namespace qrn {

void qrn_setSeparatorInset(ui::TableView& table, const gfx::EdgeInsets& inset) {
    if (QRNUtilities::systemVersion() >= 70000) table.setSeparatorInset(inset);
}

}  // namespace qrn
