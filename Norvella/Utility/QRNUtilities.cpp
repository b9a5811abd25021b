/*
 * Thin static helpers over the platform for time, environment, digest, version and bundle facts,
 * together with method exchange built on the shared QRNMethodTable. The exchange helpers keep no
 * state of their own: a replaced body lives in the table under its "__original_" name, which is
 * where reverting finds it. Replacing must therefore come before reverting, and both must name the
 * same selector.
 */
#include "Norvella/Utility/QRNUtilities.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/Services/Executable.h"

#include <cstdlib>
#include <mutex>

namespace qrn {

namespace {

// Info dictionary entry as text: strings come back as they are, other values as their JSON, so a
// number 7 gives "7". A missing bundle, a missing key and a null value all give none.
std::optional<std::string> infoText(const char* key) {
    auto bundle = base::Bundle::mainBundle();
    const base::Value* value = bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
    if (!value || value->is_null()) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    return base::toJSONString(*value);
}

}  // namespace

std::string QRNUtilities::getUTCTimestamp() { return getUTCTimestamp(base::Date::now()); }

std::string QRNUtilities::getUTCTimestamp(const base::Date& date) {
    return base::format("%f", date.timeIntervalSince1970());
}

void QRNUtilities::setEnviromentVariableToStringValue(const std::string& name, const std::string& value) {
    base::setEnvironmentVariable(name, value, true);
}

void QRNUtilities::setEnviromentVariableToBool(const std::string& name, bool value) {
    setEnviromentVariableToStringValue(name, value ? "YES" : "NO");
}

std::string QRNUtilities::md5HexDigest(const std::string& text) {
    // The digest covers the text as a C string: up to its first zero byte.
    return base::md5Hex(std::string_view(text.c_str()));
}

std::string QRNUtilities::systemVersionText() { return sys::currentDeviceProfile().systemVersion; }

unsigned int QRNUtilities::systemVersion() { return sys::versionNumber(systemVersionText()); }

bool QRNUtilities::methodImplementation(const std::string& selector, const std::string& className,
                                        const std::string& otherSelector, const std::string& otherClassName) {
    auto& table = QRNMethodTable::shared();
    auto first = table.lookUp(className, selector);
    auto second = table.lookUp(otherClassName, otherSelector);
    // Compares the shared pointers, not the code behind them: two methods made separately from one
    // function count as different, while a method copied by addMethodFromClass counts as the same.
    return first && second && first->implementation == second->implementation;
}

bool QRNUtilities::addMethodFromClass(const std::string& sourceClassName, const std::string& selector,
                                      const std::string& targetClassName) {
    auto& table = QRNMethodTable::shared();
    // The lookup includes inherited methods, so the source class need not implement the selector
    // itself. The target then shares the same implementation object.
    auto method = table.lookUp(sourceClassName, selector);
    if (!method) return false;
    return table.addMethod(targetClassName, selector, *method);
}

bool QRNUtilities::swizzleMethodsFromClass(const std::string& className, const std::string& originalSelector,
                                           const std::string& newSelector) {
    auto& table = QRNMethodTable::shared();
    auto originalOwner = table.implementingClass(className, originalSelector);
    auto newOwner = table.implementingClass(className, newSelector);
    if (!originalOwner || !newOwner) return false;
    // The owner was just found through this very slot and the table has no way to remove one, so
    // the value is present.
    QRNMethod original = *table.ownMethod(*originalOwner, originalSelector);
    QRNMethod replacement = *table.ownMethod(*newOwner, newSelector);

    // The class inherits the original: it gets its own slot with the replacement, and the new
    // selector is then set to the original body. The superclass keeps its slots, so its other
    // subclasses see no change.
    if (table.addMethod(className, originalSelector, replacement)) {
        table.setMethod(className, newSelector, original);
    } else if (table.addMethod(className, newSelector, original)) {
        table.setMethod(className, originalSelector, replacement);
    } else {
        // Both slots are the class's own, so they can trade bodies in place.
        table.exchange(className, originalSelector, newSelector);
    }
    // Read through the methods found first: only an exchange in place changes both of them.
    auto originalNow = table.ownMethod(*originalOwner, originalSelector);
    auto newNow = table.ownMethod(*newOwner, newSelector);
    // After one of the adding branches an inherited slot still holds its old body, so the result
    // is false for two different bodies although the class now answers them exchanged.
    return originalNow && newNow && originalNow->implementation == replacement.implementation &&
           newNow->implementation == original.implementation;
}

void QRNUtilities::replaceMethod(const std::string& selector, const QRNMethod& method, const std::string& className) {
    auto& table = QRNMethodTable::shared();
    auto kept = table.lookUp(className, selector);
    // A slot is called by its signature, so a body of another type would no longer be found by its
    // callers.
    if (!kept || kept->typeEncoding != method.typeEncoding) return;
    table.setMethod(className, selector, method);
    // Adding rather than setting keeps the first body: with A replaced by B and then by C, the
    // kept name still holds A, and reverting goes back to A, not B. The body was looked up before
    // the slot was overwritten.
    table.addMethod(className, originalSelectorName(selector), *kept);
}

void QRNUtilities::revertOriginalImplementationOfMethod(const std::string& selector, const std::string& className) {
    auto& table = QRNMethodTable::shared();
    auto original = table.lookUp(className, originalSelectorName(selector));
    // Without a kept body there was no replacement to undo. The kept slot remains after reverting,
    // so reverting again has the same result.
    if (!original) return;
    table.setMethod(className, selector, *original);
}

std::string QRNUtilities::applicationImageUUID() { return sys::executableBuildId(); }

std::string QRNUtilities::architectureName() { return sys::architectureName(); }

std::optional<std::string> QRNUtilities::applicationVersionCode() { return infoText(base::BundleVersionKey); }

std::optional<std::string> QRNUtilities::applicationVersionName() {
    // Tests for presence only: an empty version name is returned as it is and does not fall back.
    if (auto name = infoText(base::BundleShortVersionStringKey)) return name;
    return applicationVersionCode();
}

std::string QRNBuildIdFromNotes(const void* notes, std::size_t size) { return sys::buildIdFromNotes(notes, size); }

}  // namespace qrn
