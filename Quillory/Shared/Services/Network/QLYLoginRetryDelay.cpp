/*
 * Decides by error text alone whether an attempt is repeated; an absent error gives false.
 */
#include "Quillory/Shared/Services/Network/QLYLoginRetryDelay.h"

#include "Quillory/Shared/Services/Network/QLYMAPIResponse.h"

namespace qly {

bool QLYLoginRetryDelay::isRetriedFailure(const std::optional<std::string>& error) {
    return error == QLYConnectionErrorMessage || error == QLYInternalServerError;
}

}  // namespace qly
