#pragma once
// A user of the server's users list: name (split into tokens for the search), e-mail, photo
// address and, once fetched, the photo.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace qly {

class QLYUserDataModel : public base::Object {
public:
    // init: the name "anonymous", nothing else.
    QLYUserDataModel();

    const std::optional<std::string>& userName() const { return userName_; }
    // Also splits the name at every single space into nameTokens.
    void setUserName(std::optional<std::string> name);
    const std::vector<std::string>& nameTokens() const { return nameTokens_; }

    std::optional<std::string> userEmail;
    std::optional<std::string> userPhotoUrl;
    gfx::ImagePtr userPhoto;

    // Plain case-sensitive comparison of the names (capitals before small letters; a missing name
    // as the empty text): negative, 0 or positive.
    int compareUserNames(const QLYUserDataModel& other) const;

    std::string description() const override;

private:
    std::optional<std::string> userName_;
    std::vector<std::string> nameTokens_;
};

}  // namespace qly
