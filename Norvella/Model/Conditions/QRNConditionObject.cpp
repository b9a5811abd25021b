/*
 * Builds the log entry of a conditions record by adding its data to the base class's dictionary.
 */
#include "Norvella/Model/Conditions/QRNConditionObject.h"

namespace qrn {

// Anything but an object becomes an empty one, so "user" can later be added by key.
QRNConditionObject::QRNConditionObject(base::Value conditions, std::optional<base::Value> userInfo)
    : conditions_(conditions.is_object() ? std::move(conditions) : base::Value::object()),
      userInfoDict_(std::move(userInfo)) {}

// "user" goes into a copy and replaces a condition of that name; conditions_ itself stays
// unchanged.
base::Value QRNConditionObject::dictionaryRepresentation() const {
    base::Value dictionary = QRNDataObject::dictionaryRepresentation();
    base::Value data = conditions_;
    if (userInfoDict_) data["user"] = *userInfoDict_;
    dictionary["data"] = std::move(data);
    return dictionary;
}

}  // namespace qrn
