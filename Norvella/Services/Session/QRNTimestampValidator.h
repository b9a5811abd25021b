#pragma once
// Whether a folder name is a session folder: the "%f" form of the seconds since 1970 that names
// every run's folder (ten ASCII digits, a point, six; ICU's \d would take any script's digits).

#include "Norvella/Services/Setup/QRNRegularExpressionValidator.h"

#include <optional>
#include <string>

namespace qrn {

class QRNTimestampValidator : public QRNRegularExpressionValidator {
public:
    static constexpr const char* timestampPattern = R"(^[0-9]{10}\.[0-9]{6}$)";

    QRNTimestampValidator() : QRNRegularExpressionValidator(timestampPattern) {}
    bool validateTimestampString(const std::optional<std::string>& text) const { return validate(text); }
    // The pattern's answer, read off the characters: the SDK asks it of every folder as it starts,
    // where compiling the pattern (and the regular expressions' first set-up) cost milliseconds.
    bool validate(const std::optional<std::string>& text) const override;
};

}  // namespace qrn
