/*
 * Each answer is worked out from the key text on demand; no split or checksum is cached. Checksum,
 * validity, version and metadata all test for a standard key first, because such a key has no
 * separators to cut at. The version and the metadata of any other key are read only after
 * isValid() has matched its checksum.
 */
#include "Norvella/Services/AppKey/QRNAppKey.h"

#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"

namespace qrn {

QRNAppKey::QRNAppKey(std::string appKeyString)
    : appKeyString_(std::move(appKeyString)),
      appKeyMetadataSeparators_("ghijklmnopqrstuvwxyz"),
      adler32_(std::make_shared<QRNAdler32>()) {}

bool QRNAppKey::isStandardAppKey() const {
    return appKeyString_.find_first_not_of(standardAppKeyAllowedChars) == std::string::npos;
}

std::vector<std::string> QRNAppKey::components() const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        // "1gabh0i5" becomes "1", "ab", "0", "5". Adjacent separators give an empty component, and
        // a trailing one gives an empty last component.
        std::size_t separator = appKeyString_.find_first_of(appKeyMetadataSeparators_, start);
        if (separator == std::string::npos) {
            parts.push_back(appKeyString_.substr(start));
            return parts;
        }
        parts.push_back(appKeyString_.substr(start, separator - start));
        start = separator + 1;
    }
}

std::optional<std::string> QRNAppKey::checksum() const {
    if (isStandardAppKey()) return std::nullopt;
    return components().back();
}

std::string QRNAppKey::appKeyWithoutChecksum() const {
    if (isStandardAppKey()) return appKeyString_;
    std::size_t last = appKeyString_.find_last_of(appKeyMetadataSeparators_);
    if (last == std::string::npos) return appKeyString_;
    // The last separator stays, as the checksum covers it: "1gabh0i5" gives "1gabh0i".
    return appKeyString_.substr(0, last + 1);
}

bool QRNAppKey::isValid() const {
    if (isStandardAppKey()) return true;
    // Four parts leave metadata() at least one component between the second and the last.
    if (components().size() < 4) return false;
    return checksum() == adler32_->hexadecimalChecksumForString(appKeyWithoutChecksum());
}

std::optional<std::uint32_t> QRNAppKey::version() const {
    if (isStandardAppKey()) return 0;
    if (!isValid()) return std::nullopt;
    return qrn_hexNumberValue(components().front());
}

std::optional<std::vector<std::string>> QRNAppKey::metadata() const {
    if (isStandardAppKey() || !isValid()) return std::nullopt;
    auto parts = components();
    return std::vector<std::string>(parts.begin() + 2, parts.end() - 1);
}

}  // namespace qrn
