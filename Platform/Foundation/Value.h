#pragma once
// The one value type of dictionaries, arrays, numbers, records, JSON and archives: ordered keys,
// integers, doubles and booleans kept apart.

#include "Platform/Foundation/ValueFwd.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace base {

enum class JSONWriteOptions { Compact, Pretty };

// Compact (or indented) UTF-8 JSON; invalid UTF-8 in strings is replaced, never thrown on.
std::string toJSONString(const Value& value, JSONWriteOptions options = JSONWriteOptions::Compact);

// Parses UTF-8 JSON; answers none for text that is not JSON, with the reason in `error` if given.
// Every byte is the document's (a NUL byte is no end), and one nested deeper than
// MaxDocumentDepth (DocumentLimits.h) is none too.
std::optional<Value> parseJSON(std::string_view text, std::string* error = nullptr);

// Calls `visit` with the key and the value of every member of every dictionary in `value`, at any
// depth, in place; a member `visit` answers false for (one it replaced, say) is not looked into.
// Level by level from a list of what is left: a value's nesting never becomes the stack's depth.
void visitMembers(Value& value, const std::function<bool(const std::string& key, Value& member)>& visit);

// A dictionary lookup that tells a missing key (nullptr) from a JSON null (a null Value).
const Value* find(const Value& dictionary, std::string_view key);

// Typed reads that answer none for a missing key or a value of another kind.
std::optional<std::string> stringFor(const Value& dictionary, std::string_view key);
std::optional<long long> integerFor(const Value& dictionary, std::string_view key);
std::optional<double> numberFor(const Value& dictionary, std::string_view key);  // integer or double
std::optional<bool> boolFor(const Value& dictionary, std::string_view key);
const Value* dictionaryFor(const Value& dictionary, std::string_view key);
const Value* arrayFor(const Value& dictionary, std::string_view key);

inline Value dictionary() { return Value::object(); }
inline Value array() { return Value::array(); }

}  // namespace base
