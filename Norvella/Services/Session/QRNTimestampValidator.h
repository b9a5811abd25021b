#pragma once
// Whether a folder name is a session folder: the "%f" form of the seconds since 1970 that names
// every run's folder (ten digits, a point, six).

#include "Norvella/Services/Setup/QRNRegularExpressionValidator.h"

#include <optional>
#include <string>

namespace qrn {

class QRNTimestampValidator : public QRNRegularExpressionValidator {
public:
    static constexpr const char* timestampPattern = R"(^\d{10}\.\d{6}$)";

    QRNTimestampValidator() : QRNRegularExpressionValidator(timestampPattern) {}
    bool validateTimestampString(const std::optional<std::string>& text) const { return validate(text); }
    // The pattern's answer: read off the characters for ASCII names, which are all the SDK ever
    // makes (compiling the pattern at start costs milliseconds); any other name asks the pattern,
    // whose \d takes the digits of every script.
    bool validate(const std::optional<std::string>& text) const override;
};

}  // namespace qrn
