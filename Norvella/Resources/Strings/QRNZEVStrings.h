#pragma once
// The edition's strings: one English table, also the default table.

#include "Norvella/Resources/Strings/QRNStringsTable.h"

namespace qrn {

class QRNZEVStrings : public QRNStringsTable {
public:
    QRNZEVStrings();

    // The English table, built once per process.
    static QRNStringsDictionaryPtr english();
};

}  // namespace qrn
