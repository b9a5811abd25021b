// The application key as a host pastes it: any text leaves settings the SDK can use.
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/AppKey/QRNAPIKeyParser.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto injector = di::createInjector(nullptr);
    static auto parser = injector->getObject<qrn::QRNAPIKeyParser>();
    std::string key(fuzzing::text(data, size));
    auto settings = std::make_shared<qrn::QRNInternalSettings>();
    parser->parserPropertiesFromKey(key, *settings);
    if (settings->applicationId() != key) std::abort();
    qrn::QRNAPIKeyParser().parserPropertiesFromKey(key, *settings);
    return 0;
}
