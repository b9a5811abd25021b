#pragma once
// Whether a folder name is a session folder: the "%f" form of the seconds since 1970 that names
// every run's folder (ten digits, a point, six digits).

#include "Norvella/Services/Setup/QRNRegularExpressionValidator.h"

#include <optional>
#include <string>

namespace qrn {

class QRNTimestampValidator : public QRNRegularExpressionValidator {
public:
    static constexpr const char* timestampPattern = R"(^\d{10}\.\d{6}$)";

    QRNTimestampValidator() : QRNRegularExpressionValidator(timestampPattern) {}
    bool validateTimestampString(const std::optional<std::string>& text) const { return validate(text); }
};

}  // namespace qrn
