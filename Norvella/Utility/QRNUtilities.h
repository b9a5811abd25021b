#pragma once
// The SDK's class-method utilities: timestamps, environment variables, MD5 text, the system
// version, method exchange on the SDK's method slots, bundle versions, the executable's UUID and
// the processor architecture.

#include "Norvella/Utility/QRNMethodTable.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace base {
class Date;
}

namespace qrn {

class QRNUtilities {
public:
    // Seconds since 1970, "%f" (six decimals).
    static std::string getUTCTimestamp();
    static std::string getUTCTimestamp(const base::Date& date);

    static void setEnviromentVariableToStringValue(const std::string& name, const std::string& value);
    // "YES" or "NO".
    static void setEnviromentVariableToBool(const std::string& name, bool value);

    // MD5 of the text's UTF-8 bytes up to a terminating zero, 32 lower-case hex digits.
    static std::string md5HexDigest(const std::string& text);

    // This is never a build for the platform's simulator.
    static bool applicationRunsOnSimulator() { return false; }

    // The system version as major × 10000 + minor × 100 + patch (further parts ignored).
    static unsigned int systemVersion();
    // The first system version (in systemVersion()'s form) whose labels and texts take attributed text.
    static constexpr unsigned int attributedTextVersion = 60000;
    // The device profile's version text: the one source, as the device conditions report it.
    static std::string systemVersionText();

    // Method exchange on the SDK's method slots (QRNMethodTable); classes and selectors by name.
    // True when the first class's method for the first selector is the same function as the
    // second class's for the second selector (inherited methods included).
    static bool methodImplementation(const std::string& selector, const std::string& className,
                                     const std::string& otherSelector, const std::string& otherClassName);
    // Adds the source class's method to the target class; false when the target implements it itself.
    static bool addMethodFromClass(const std::string& sourceClassName, const std::string& selector,
                                   const std::string& targetClassName);
    // Exchanges two methods inside the class only; a method it only inherits is first added to it.
    static bool swizzleMethodsFromClass(const std::string& className, const std::string& originalSelector,
                                        const std::string& newSelector);
    // Replaces the class's method by the closure, keeping the old one as "__original_" + selector.
    // Nothing happens when the class has no such method or it has another signature.
    template <typename Signature>
    static void replaceMethodWithSelector(const std::string& selector, std::function<Signature> block,
                                          const std::string& className) {
        replaceMethod(selector, QRNMakeMethod(std::move(block)), className);
    }
    // Puts back the method kept by replaceMethodWithSelector.
    static void revertOriginalImplementationOfMethod(const std::string& selector, const std::string& className);
    static std::string originalSelectorName(const std::string& selector) { return "__original_" + selector; }

    // The GNU build-id of the main executable: 32 lower-case hex digits for a 16-byte id, else the
    // id's hex; empty when there is none. Cached.
    static std::string applicationImageUUID();
    // "x86_64", "arm64", ...: the machine name of the running system. Cached.
    static std::string architectureName();

    // The main bundle's "CFBundleVersion".
    static std::optional<std::string> applicationVersionCode();
    // "CFBundleShortVersionString", or applicationVersionCode when that is missing.
    static std::optional<std::string> applicationVersionName();

private:
    static void replaceMethod(const std::string& selector, const QRNMethod& method, const std::string& className);
};

// The build id in a block of ELF notes (as the loader maps them): hex text as applicationImageUUID
// gives it; empty when no GNU build-id note is there.
std::string QRNBuildIdFromNotes(const void* notes, std::size_t size);

}  // namespace qrn
