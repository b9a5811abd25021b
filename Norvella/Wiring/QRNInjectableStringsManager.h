#pragma once
// The strings manager as the injectors build it: its strings table is injected (the edition's
// English table, through the module's binding of the table class).

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Platform/Components/Injection/Injectable.h"

namespace qrn {

class QRNInjectableStringsManager : public QRNStringsManager {
public:
    static di::Requirements injectionRequires() {
        return {di::property("stringsTable", &QRNStringsManager::setStringsTable)};
    }
};

}  // namespace qrn
