#include "Norvella/Services/Setup/QRNRegularExpressionValidator.h"

#include "Platform/Foundation/Text.h"

namespace qrn {

QRNRegularExpressionValidator::QRNRegularExpressionValidator() : QRNRegularExpressionValidator("^$") {}

QRNRegularExpressionValidator::QRNRegularExpressionValidator(std::string pattern)
    : regularExpression_(std::move(pattern)), regex_(base::RegularExpression::make(regularExpression_, 0)) {}

bool QRNRegularExpressionValidator::validate(const std::optional<std::string>& text) const {
    if (!text || !regex_) return false;
    auto match = regex_->firstMatch(*text);
    if (!match) return false;
    base::TextRange range = match->range();
    return range.location == 0 && range.length == base::utf16Length(*text);
}

QRNServerURLValidator::QRNServerURLValidator() : QRNRegularExpressionValidator(serverURLPattern) {}

}  // namespace qrn
