/*
 * Builds, archives and prints a named cycle whose name and identifier may each be absent, and
 * enters the class in the shared archiver registry under "QRNTestCycle".
 */
#include "Norvella/Model/Session/QRNTestCycle.h"

#include "Platform/Foundation/Format.h"

#include <mutex>

namespace qrn {

QRNTestCycle::QRNTestCycle() { QRNRegisterTestCycleArchiveClass(); }

QRNTestCycle::QRNTestCycle(std::optional<std::string> name, std::optional<base::Value> cycleId)
    : name(std::move(name)), cycleId(std::move(cycleId)) {
    QRNRegisterTestCycleArchiveClass();
}

std::shared_ptr<QRNTestCycle> QRNTestCycle::testCycleWithName(std::optional<std::string> name,
                                                              std::optional<base::Value> cycleId) {
    return std::make_shared<QRNTestCycle>(std::move(name), std::move(cycleId));
}

void QRNTestCycle::encodeWithCoder(base::Coder& coder) const {
    if (name) coder.encodeString(*name, "name");
    if (cycleId) coder.encodeValue(*cycleId, "id");
}

bool QRNTestCycle::initWithCoder(base::Coder& coder) {
    name = coder.decodeStringForKey("name");
    cycleId = coder.decodeValueForKey("id");
    // An archive can hold another kind of value under "id": the text "7" is dropped and leaves no
    // identifier, while the number 7 is kept.
    if (cycleId && !cycleId->is_number()) cycleId.reset();
    return true;
}

std::string QRNTestCycle::description() const {
    return base::format("<%@: %p> name: %@, id: %@", className(), static_cast<const void*>(this), name,
                        cycleId ? base::toJSONString(*cycleId) : std::optional<std::string>());
}

void QRNRegisterTestCycleArchiveClass() {
    static std::once_flag once;
    // Both constructors and the initializer below come through here; call_once lets just the first
    // of them register.
    std::call_once(once, [] { base::ArchiverRegistry::shared().registerClass<QRNTestCycle>("QRNTestCycle"); });
}

namespace {
// Runs during static initialization, so an archive can be read before a cycle has been
// constructed.
[[maybe_unused]] const bool testCycleRegistered = (QRNRegisterTestCycleArchiveClass(), true);
}

}  // namespace qrn
