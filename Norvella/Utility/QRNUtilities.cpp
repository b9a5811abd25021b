#include "Norvella/Utility/QRNUtilities.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Services/DeviceProfile.h"

#include <elf.h>
#include <link.h>
#include <sys/utsname.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qrn {

namespace {

std::string hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

std::size_t alignUp(std::size_t value, std::size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

std::string buildIdFromNotes(const void* notes, std::size_t size, std::size_t alignment) {
    const auto* bytes = static_cast<const unsigned char*>(notes);
    std::size_t offset = 0;
    while (bytes && offset + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) header;
        std::memcpy(&header, bytes + offset, sizeof header);
        std::size_t nameOffset = offset + sizeof header;
        std::size_t descOffset = nameOffset + alignUp(header.n_namesz, alignment);
        std::size_t next = descOffset + alignUp(header.n_descsz, alignment);
        if (descOffset > size || header.n_descsz > size - descOffset) break;  // a cut note ends the walk
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
            std::memcmp(bytes + nameOffset, "GNU", 4) == 0) {
            return hex(bytes + descOffset, header.n_descsz);
        }
        offset = next;
    }
    return {};
}

int findMainBuildId(struct dl_phdr_info* info, size_t, void* data) {
    auto* result = static_cast<std::string*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        std::size_t alignment = segment.p_align == 8 ? 8 : 4;
        *result = buildIdFromNotes(reinterpret_cast<const void*>(info->dlpi_addr + segment.p_vaddr),
                                   segment.p_memsz, alignment);
        if (!result->empty()) break;
    }
    return 1;  // the first object the loader reports is the main executable
}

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

unsigned int QRNUtilities::systemVersion() {
    const std::string text = systemVersionText();
    float sum = 0;
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        int component = base::intValue(std::string_view(text).substr(start, end - start));
        sum += static_cast<float>(component) * std::pow(10.0f, static_cast<float>(4 - 2 * i));
        start = end + 1;
    }
    return sum > 0 ? static_cast<unsigned int>(sum) : 0;
}

bool QRNUtilities::methodImplementation(const std::string& selector, const std::string& className,
                                        const std::string& otherSelector, const std::string& otherClassName) {
    auto& table = QRNMethodTable::shared();
    auto first = table.lookUp(className, selector);
    auto second = table.lookUp(otherClassName, otherSelector);
    return first && second && first->implementation == second->implementation;
}

bool QRNUtilities::addMethodFromClass(const std::string& sourceClassName, const std::string& selector,
                                      const std::string& targetClassName) {
    auto& table = QRNMethodTable::shared();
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
    QRNMethod original = *table.ownMethod(*originalOwner, originalSelector);
    QRNMethod replacement = *table.ownMethod(*newOwner, newSelector);

    if (table.addMethod(className, originalSelector, replacement)) {
        table.setMethod(className, newSelector, original);
    } else if (table.addMethod(className, newSelector, original)) {
        table.setMethod(className, originalSelector, replacement);
    } else {
        table.exchange(className, originalSelector, newSelector);
    }
    // Read through the methods found first: only an exchange in place changes both of them.
    auto originalNow = table.ownMethod(*originalOwner, originalSelector);
    auto newNow = table.ownMethod(*newOwner, newSelector);
    return originalNow && newNow && originalNow->implementation == replacement.implementation &&
           newNow->implementation == original.implementation;
}

void QRNUtilities::replaceMethod(const std::string& selector, const QRNMethod& method, const std::string& className) {
    auto& table = QRNMethodTable::shared();
    auto kept = table.lookUp(className, selector);
    if (!kept || kept->typeEncoding != method.typeEncoding) return;
    table.setMethod(className, selector, method);
    table.addMethod(className, originalSelectorName(selector), *kept);
}

void QRNUtilities::revertOriginalImplementationOfMethod(const std::string& selector, const std::string& className) {
    auto& table = QRNMethodTable::shared();
    auto original = table.lookUp(className, originalSelectorName(selector));
    if (!original) return;
    table.setMethod(className, selector, *original);
}

std::string QRNUtilities::applicationImageUUID() {
    static const std::string uuid = [] {
        std::string found;
        dl_iterate_phdr(findMainBuildId, &found);
        return found;
    }();
    return uuid;
}

std::string QRNUtilities::architectureName() {
    static const std::string name = [] {
        struct utsname system {};
        if (uname(&system) != 0) return std::string();
        std::string machine = system.machine;
        return machine == "aarch64" ? std::string("arm64") : machine;
    }();
    return name;
}

std::optional<std::string> QRNUtilities::applicationVersionCode() { return infoText(base::BundleVersionKey); }

std::optional<std::string> QRNUtilities::applicationVersionName() {
    if (auto name = infoText(base::BundleShortVersionStringKey)) return name;
    return applicationVersionCode();
}

std::string QRNBuildIdFromNotes(const void* notes, std::size_t size) { return buildIdFromNotes(notes, size, 4); }

}  // namespace qrn
