#pragma once
// Per-user defaults: a suite named by the user (the logged-in e-mail).

#include "Platform/Foundation/UserDefaults.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

// A new defaults object of the suite named by the user; no user gives the app's standard suite.
std::shared_ptr<base::UserDefaults> qrn_userDefaultsForUser(const std::optional<std::string>& user);

}  // namespace qrn
