/*
 * Prepares request and answer bodies for console lines without showing keys. A body is first
 * tested for UTF-8, then parsed and masked member by member; text that does not parse is searched
 * for the key names instead. Whatever fails these steps is reduced to its byte count.
 */
#include "Norvella/Services/Network/QRNNetworkLogText.h"

#include "Norvella/Model/Settings/QRNSettingsRedaction.h"
#include "Platform/Foundation/Format.h"

#include <utility>

namespace qrn {

namespace {

// Names are compared exactly, including case. A name added here must also be added to the text
// search in QRNBodyTextForLog, which keeps its own list.
constexpr const char* SecretKeys[] = {"session_key"};
constexpr const char* Mask = "<hidden>";

bool isSecretKey(const std::string& key) {
    for (const char* secret : SecretKeys) {
        if (key == secret) return true;
    }
    return false;
}

}  // namespace

// Works on its own copy, so the caller's value keeps its keys. A session key is replaced whatever
// its type; an application key only when it is a string.
base::Value QRNMaskedForLog(base::Value value) {
    base::visitMembers(value, [](const std::string& key, base::Value& member) {
        if (isSecretKey(key)) {
            member = Mask;
        } else if (key == "application_key" && member.is_string()) {
            member =
                QRNRedactedApplicationKey(member.get<std::string>()).value_or("");  // as the settings lines show it
        } else {
            return true;
        }
        return false;
    });
    return value;
}

// Decodes each sequence to its code point: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, which is
// accepted. An empty string passes.
bool QRNIsUTF8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        unsigned long point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + extra >= bytes.size()) return false;  // cut short
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by the number of following bytes, this refuses overlong forms: C0 80 decodes to
        // 0, below 0x80. Surrogates and points above 0x10FFFF are refused too.
        static const unsigned long smallest[] = {0, 0x80, 0x800, 0x10000};
        if (point < smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string QRNBodyTextForLog(const std::string& body) {
    if (!QRNIsUTF8(body)) return base::format("<%ld bytes>", static_cast<long>(body.size()));
    if (auto json = base::parseJSON(body)) return base::toJSONString(QRNMaskedForLog(std::move(*json)));
    // Text that is no document (an answer cut short, a proxy's page) cannot be masked: it is shown
    // only when it names no key that may hold a secret.
    if (body.find("session_key") != std::string::npos || body.find("application_key") != std::string::npos)
        return base::format("<%ld bytes>", static_cast<long>(body.size()));
    return body;
}

}  // namespace qrn
