#pragma once
// Environment variables, read and changed under one lock so that readers never see the table
// while another thread grows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The variable's value, or none when it is not set (an empty value is a value).
std::optional<std::string> environmentVariable(const std::string& name);
// Whether the variable is set to exactly `value`, without copying name or value: for a switch read
// on every log line.
bool environmentVariableIs(const char* name, std::string_view value);
// Sets the variable (replacing an earlier value unless `overwrite` is false); false for an invalid name.
bool setEnvironmentVariable(const std::string& name, const std::string& value, bool overwrite = true);
// Removes the variable; false for an invalid name.
bool unsetEnvironmentVariable(const std::string& name);
// How many times the two above have run: a reader that keeps what it read of a variable asks
// again only once this moved. Changes made past them (::setenv) go unnoticed.
std::uint64_t environmentChanges();

}  // namespace base
