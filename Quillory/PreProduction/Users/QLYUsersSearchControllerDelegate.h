#pragma once
// What the search over the users list tells the list: a search begins or ends, a user was picked.

#include <memory>

namespace qly {

class QLYUserDataModel;

class QLYUsersSearchControllerDelegate {
public:
    virtual ~QLYUsersSearchControllerDelegate() = default;
    virtual void willBeginSearch() = 0;
    virtual void willEndSearch() = 0;
    virtual void didSelectedUser(const std::shared_ptr<QLYUserDataModel>& user) = 0;
};

}  // namespace qly
