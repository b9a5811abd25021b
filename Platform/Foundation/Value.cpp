#include "Platform/Foundation/Value.h"

namespace base {

std::string toJSONString(const Value& value, JSONWriteOptions options) {
    int indent = options == JSONWriteOptions::Pretty ? 2 : -1;
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<Value> parseJSON(std::string_view text, std::string* error) {
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::ordered_json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

const Value* find(const Value& dictionary, std::string_view key) {
    if (!dictionary.is_object()) return nullptr;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &*it;
}

std::optional<std::string> stringFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<long long> integerFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<long long>();
}

std::optional<double> numberFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<bool> boolFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

const Value* dictionaryFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    return v && v->is_object() ? v : nullptr;
}

const Value* arrayFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    return v && v->is_array() ? v : nullptr;
}

}  // namespace base
