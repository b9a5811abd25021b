#pragma once
// How the login screens hand over the tester's choice: e-mail and password as typed (the users
// list: the user's e-mail and ""), or the anonymous user. Adopted by the QA mode handler.

#include <string>

namespace qly {

class QLYLoginViewControllerDelegate {
public:
    virtual ~QLYLoginViewControllerDelegate() = default;
    virtual void loginToApplicationWithUserEmail(const std::string& email, const std::string& password) = 0;
    virtual void loginToApplicationUsingAnonymousUser() = 0;
};

}  // namespace qly
