/*
 * Fills a user from a dictionary and orders users by name, keeping a missing name distinct from an
 * empty one.
 */
#include "Norvella/Model/Session/QRNUserDataModel.h"

#include "Platform/Foundation/Format.h"

namespace qrn {

QRNUserDataModel::QRNUserDataModel() : userName("anonymous") {}

QRNUserDataModel::QRNUserDataModel(const base::Value& dictionary) : QRNUserDataModel() {
    // Replaces the "anonymous" that the delegated constructor has just set.
    userName = base::stringFor(dictionary, "name");
    userPhotoUrl = base::stringFor(dictionary, "avatar");
    userEmail = base::stringFor(dictionary, "email");
}

int QRNUserDataModel::compareUserNames(const QRNUserDataModel& other) const {
    const std::string mine = userName.value_or("");
    const std::string theirs = other.userName.value_or("");
    // Both names read as "" above, so presence is decided first; two missing names fall through
    // and compare equal.
    if (!userName && other.userName) return -1;
    if (userName && !other.userName) return 1;
    return mine.compare(theirs) < 0 ? -1 : (mine == theirs ? 0 : 1);
}

std::string QRNUserDataModel::description() const {
    return base::format("<%@: %p> %@ <%@>", className(), static_cast<const void*>(this), userName, userEmail);
}

}  // namespace qrn
