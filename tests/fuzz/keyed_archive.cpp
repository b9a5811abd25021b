// Keyed archives as the SDK keeps them in its folder: any bytes read as an object of a registered
// class, a plain value or nothing, and what reads archives again.
#include "Norvella/Model/Conditions/QRNBuildVersionInfo.h"
#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::home();
    qrn::QRNFileManagerService registersItsClasses;
    qrn::QRNBuildVersionInfo::registerArchiveClass();
    qrn::QRNRegisterTestCycleArchiveClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = fuzzing::text(data, size);
    if (auto object = base::KeyedUnarchiver::unarchiveObjectWithData(bytes)) {
        (void)object->description();
        if (auto again = base::KeyedArchiver::archivedDataWithRootObject(object)) {
            if (!base::KeyedUnarchiver::unarchiveObjectWithData(*again)) std::abort();
        }
    }
    (void)base::KeyedUnarchiver::unarchiveValueWithData(bytes);
    return 0;
}
