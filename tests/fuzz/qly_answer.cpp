// The older edition's QA service answers: any status and body (the first byte picks the status)
// make a response that tells success from failure and describes itself with its secrets masked;
// a successful login or identify answer reads into a session descriptor, and its users list into
// the login screen's sorted, sectioned and searchable users.
#include "Platform/Foundation/ConfidentialURL.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Host/HeadlessHost.h"
#include "Quillory/PreProduction/Users/QLYSectionDesc.h"
#include "Quillory/PreProduction/Users/QLYUsersSearchController.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViewController.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Services/Network/QLYMAPIResponse.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::home();
    // The debug lines are built (masking included) but go nowhere.
    setenv("QLY_DEBUG", "YES", 1);
    base::setLogHook([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static host::HeadlessHost host;
    if (size == 0) return 0;
    const long statuses[] = {200, 201, 204, 299, 301, 400, 404, 500, 503, 0};
    long status = statuses[data[0] % std::size(statuses)];
    bool expectsJSON = (data[0] & 0x80) == 0;
    std::string body(fuzzing::text(data + 1, size - 1));
    auto headers = std::make_shared<base::HTTPURLResponse>("https://qa.example.test/api/identify", status);
    qly::QLYMAPIResponse response(body, nullptr, headers, expectsJSON);
    (void)response.description();
    bool success = response.responseSuccessFull();
    if (success && (status < 200 || status > 299)) std::abort();
    if (!success || !expectsJSON) return 0;
    const auto& content = response.responseContent();
    if (!content || !content->is_object()) std::abort();

    qly::QLYSessionDescriptor descriptor(content);
    if (const auto& update = descriptor.updateDescriptor()) {
        if (update->updateLink() && !base::isConfidentialURL(*update->updateLink())) std::abort();
    }
    const base::Value* users = base::arrayFor(*content, "users");
    if (!users) return 0;
    auto list = qly::QLYUsersTableViewController::make(*users, "1.0", nullptr);
    long rows = 0;
    for (size_t s = 0; s < list->sections().size(); ++s) {
        long count = list->sections()[s]->count;
        rows += count;
        auto section = static_cast<long>(s);
        if (count > 0 && (!list->userModelForIndexPath(ui::IndexPath::forRow(0, section)) ||
                          !list->userModelForIndexPath(ui::IndexPath::forRow(count - 1, section))))
            std::abort();
    }
    if (rows != static_cast<long>(list->usersArray().size())) std::abort();
    // A user is found by each of the tokens of its name (a few of them: each search is linear).
    size_t searched = 0;
    for (const auto& user : list->usersArray()) {
        if (++searched > 8) break;
        const auto& tokens = user->nameTokens();
        for (size_t t = 0; t < tokens.size() && t < 4; ++t) {
            auto found = qly::QLYUsersSearchController::usersMatching(list->usersArray(), tokens[t]);
            if (std::find(found.begin(), found.end(), user) == found.end()) std::abort();
        }
    }
    return 0;
}
