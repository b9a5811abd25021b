/*
 * Keeps a user's name and its search tokens in step by setting both in one setter; the constructor
 * goes through it too, so a new user already has the single token "anonymous".
 */
#include "Quillory/Shared/Model/QLYUserDataModel.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"

namespace qly {

QLYUserDataModel::QLYUserDataModel() { setUserName(std::string("anonymous")); }

void QLYUserDataModel::setUserName(std::optional<std::string> name) {
    userName_ = std::move(name);
    nameTokens_ = userName_ ? base::split(*userName_, " ") : std::vector<std::string>{};
}

int QLYUserDataModel::compareUserNames(const QLYUserDataModel& other) const {
    // compare may return a number of any size; only its sign is passed on.
    int order = userName_.value_or("").compare(other.userName_.value_or(""));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string QLYUserDataModel::description() const {
    return base::format("<%@: %p> %@ <%@>", className(), static_cast<const void*>(this), userName_, userEmail);
}

}  // namespace qly
