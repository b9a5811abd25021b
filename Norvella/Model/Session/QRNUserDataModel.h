#pragma once
// A user of the quick-login list: e-mail address, avatar URL, name and, once downloaded, photo.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNUserDataModel : public base::Object {
public:
    // init: the anonymous user.
    QRNUserDataModel();
    // initWithDataDictionary: "name", "avatar" and "email" as they come; a missing key (or one that
    // is not a text) leaves its field empty, the name included.
    explicit QRNUserDataModel(const base::Value& dictionary);

    std::optional<std::string> userEmail;
    std::optional<std::string> userPhotoUrl;
    std::optional<std::string> userName;
    // The rounded avatar image (an image object of the UI layer).
    base::ObjectPtr userPhoto;

    // The order of the two names by plain string comparison (a missing name sorts first):
    // negative, 0 or positive.
    int compareUserNames(const QRNUserDataModel& other) const;

    std::string description() const override;
};

}  // namespace qrn
