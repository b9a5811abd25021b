// The QA service's login and identify answers: any JSON reads into a descriptor, with its update,
// welcome message and test cycles, and describes itself.
#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Platform/Foundation/Value.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

class FuzzWelcomeModule : public di::Module {
    void configure() override { registerSingleton<qrn::QRNWelcomeMessage>(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto injector = di::createInjector(std::make_shared<FuzzWelcomeModule>());
    static auto parser = injector->getObject<qrn::QRNSessionDescriptorParser>();
    auto answer = base::parseJSON(fuzzing::text(data, size));
    if (!answer) return 0;
    auto descriptor = parser->sessionDescriptorWithRawData(answer);
    (void)descriptor->description();
    for (const char* name : {"upload", "login", ""}) (void)descriptor->endpointForName(name);
    if (descriptor->updateDescriptor) (void)descriptor->updateDescriptor->description();
    for (const auto& cycle : descriptor->testCycles) (void)cycle->description();
    if (const base::Value* message = base::find(*answer, "message")) {
        (void)parser->welcomeMessageParser->welcomeMessageWithRawData(message);
    }
    return 0;
}
