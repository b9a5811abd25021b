/*
 * Turns trees of registered objects into JSON text and back. Writing and reading mirror each
 * other: encodeNested or decodeNested finds the class in the registry, then gives its function a
 * child Coder bound to that object's document, and the function calls back into the Coder for
 * nested objects. The Coders of one run share a single State, so a failure at any depth rejects
 * the whole archive. Classes must be registered before their objects are written or read. Plain
 * values take a shorter path that uses no Coder.
 */
#include "Platform/Foundation/KeyedArchiver.h"

#include "Platform/Foundation/FileManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace base {

namespace {

constexpr const char* ClassKey = "$class";
// Registration refuses this name, so reading a plain-value archive as an object finds no class and
// gives none.
constexpr const char* ValueClassName = "Value";
constexpr const char* ValueKey = "value";
// Deeper documents are refused rather than followed down the stack.
constexpr int MaxDepth = 200;

// An object is looked up in two steps, type to name and then name to entry; reading needs just the
// second. The one mutex guards both maps.
struct RegistryTable {
    mutable std::mutex mutex;
    std::unordered_map<std::string, ArchiveClass> byName;
    std::unordered_map<std::type_index, std::string> byType;
};

RegistryTable& registryTable() {
    static RegistryTable& table = *new RegistryTable;  // never destroyed: threads read it while the process quits
    return table;
}

// Strict dump: text that is not UTF-8 fails the archive instead of being silently altered.
std::optional<std::string> dumpStrict(const Value& document) {
    try {
        return document.dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A document returned from here is an object whose "$class" is a string, so callers may
// dereference that lookup without a check.
std::optional<Value> parseDocument(std::string_view bytes) {
    auto document = parseJSON(bytes);
    if (!document || !document->is_object()) return std::nullopt;
    const Value* name = find(*document, ClassKey);
    if (!name || !name->is_string()) return std::nullopt;
    return document;
}

}  // namespace

ArchiverRegistry& ArchiverRegistry::shared() {
    static ArchiverRegistry registry;
    return registry;
}

bool ArchiverRegistry::registerClass(std::string name, std::type_index type,
                                     std::function<void(const Object&, Coder&)> encode,
                                     std::function<ObjectPtr(Coder&)> decode) {
    // Both functions are required because calling an empty std::function throws.
    if (name.empty() || name == ValueClassName || !encode || !decode) return false;
    auto& table = registryTable();
    std::lock_guard lock(table.mutex);
    // Registering one type as "A" and later as "B" makes new archives say "B", while "A" stays in
    // byName and older archives still read.
    table.byType.insert_or_assign(type, name);
    ArchiveClass entry{name, std::move(encode), std::move(decode)};
    table.byName.insert_or_assign(std::move(name), std::move(entry));
    return true;
}

std::optional<ArchiveClass> ArchiverRegistry::classNamed(const std::string& name) const {
    auto& table = registryTable();
    std::lock_guard lock(table.mutex);
    auto it = table.byName.find(name);
    if (it == table.byName.end()) return std::nullopt;
    // Returns a copy so that the lock is released before the entry's functions run. Those come
    // back to the registry for nested objects, and a std::mutex must not be locked twice by one
    // thread.
    return it->second;
}

std::optional<ArchiveClass> ArchiverRegistry::classForObject(const Object& object) const {
    auto& table = registryTable();
    std::lock_guard lock(table.mutex);
    // typeid gives the run-time class, so an unregistered subclass is refused even when its base
    // is registered, rather than written without its own fields.
    auto type = table.byType.find(std::type_index(typeid(object)));
    if (type == table.byType.end()) return std::nullopt;
    auto it = table.byName.find(type->second);
    if (it == table.byName.end()) return std::nullopt;
    return it->second;
}

// Writing.

bool Coder::writable(const std::string& key) {
    // Encoding calls on a reading coder are ignored and do not fail the archive.
    if (!writing_ || !out_) return false;
    // A field under this key would overwrite the class name that encodeNested has already stored.
    if (key == ClassKey) {
        fail();
        return false;
    }
    return true;
}

std::optional<Value> Coder::encodeNested(const ObjectPtr& object) {
    if (!object) return Value(nullptr);
    // The path holds just the objects from the root down to the current one. A containing B
    // containing A is refused, but A holding B twice is not: B is written twice and reads back as
    // two separate objects. With the root at path size 0, 200 levels fit and the 201st fails.
    if (std::find(state_->path.begin(), state_->path.end(), object.get()) != state_->path.end() ||
        static_cast<int>(state_->path.size()) >= MaxDepth) {
        fail();
        return std::nullopt;
    }
    auto entry = ArchiverRegistry::shared().classForObject(*object);
    if (!entry) {
        fail();
        return std::nullopt;
    }
    Value document = Value::object();
    document[ClassKey] = entry->name;
    state_->path.push_back(object.get());
    Coder child(true, &document, nullptr, state_);
    entry->encode(*object, child);
    state_->path.pop_back();
    // The class's encode function returns nothing, so the shared flag is the way to learn that a
    // field or a deeper object failed.
    if (state_->failed) return std::nullopt;
    return document;
}

void Coder::encodeObject(const ObjectPtr& object, const std::string& key) {
    if (!writable(key)) return;
    if (auto document = encodeNested(object)) (*out_)[key] = std::move(*document);
}

void Coder::encodeObjects(const std::vector<ObjectPtr>& objects, const std::string& key) {
    if (!writable(key)) return;
    Value list = Value::array();
    // Null entries are written as null, but decodeObjectsForKey skips them: a list of a, null, b
    // is stored with three items and read back as two, so positions can shift.
    for (const auto& object : objects) {
        auto document = encodeNested(object);
        if (!document) return;
        list.push_back(std::move(*document));
    }
    (*out_)[key] = std::move(list);
}

void Coder::encodeString(const std::string& text, const std::string& key) {
    if (writable(key)) (*out_)[key] = text;
}

void Coder::encodeInteger(long long number, const std::string& key) {
    if (writable(key)) (*out_)[key] = number;
}

void Coder::encodeDouble(double number, const std::string& key) {
    // JSON has no NaN or infinity; they would come back as null.
    if (!std::isfinite(number)) {
        fail();
        return;
    }
    if (writable(key)) (*out_)[key] = number;
}

void Coder::encodeBool(bool flag, const std::string& key) {
    if (writable(key)) (*out_)[key] = flag;
}

void Coder::encodeValue(const Value& value, const std::string& key) {
    if (writable(key)) (*out_)[key] = value;
}

// Reading.

const Value* Coder::field(const std::string& key) const {
    // The class name is hidden from decoding classes, just as writable keeps them from setting it.
    if (writing_ || !in_ || key == ClassKey) return nullptr;
    return find(*in_, key);
}

bool Coder::containsValueForKey(const std::string& key) const { return field(key) != nullptr; }

ObjectPtr Coder::decodeNested(const Value& document) {
    if (document.is_null() || state_->failed) return nullptr;
    const Value* name = find(document, ClassKey);
    // The depth is counted in the shared State because the recursion passes through the class's
    // decode function and a new Coder at each level.
    if (!name || !name->is_string() || state_->depth >= MaxDepth) {
        fail();
        return nullptr;
    }
    auto entry = ArchiverRegistry::shared().classNamed(name->get<std::string>());
    if (!entry) {
        fail();
        return nullptr;
    }
    ++state_->depth;
    Coder child(false, nullptr, &document, state_);
    ObjectPtr object = entry->decode(child);
    --state_->depth;
    // A decode function that returns null without calling fail loses just its own object: a nested
    // one reads as null and the rest of the archive survives. A missing or unregistered class name
    // fails everything.
    return state_->failed ? nullptr : object;
}

ObjectPtr Coder::decodeObjectForKey(const std::string& key) {
    const Value* value = field(key);
    if (!value || !(value->is_object() || value->is_null())) return nullptr;
    return decodeNested(*value);
}

std::vector<ObjectPtr> Coder::decodeObjectsForKey(const std::string& key) {
    std::vector<ObjectPtr> objects;
    const Value* list = field(key);
    if (!list || !list->is_array()) return objects;
    for (const auto& item : *list) {
        if (!item.is_object()) continue;
        if (auto object = decodeNested(item)) objects.push_back(std::move(object));
        // A failure also discards the objects already read, so the caller does not get a partial
        // list.
        if (state_->failed) return {};
    }
    return objects;
}

std::optional<std::string> Coder::decodeStringForKey(const std::string& key) const {
    const Value* value = field(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

long long Coder::decodeIntegerForKey(const std::string& key) const {
    const Value* value = field(key);
    if (!value) return 0;
    if (value->is_number_integer()) {
        // An unsigned 9223372036854775808 is one past the largest long long; it is clamped to
        // 9223372036854775807 instead of turning negative.
        if (value->is_number_unsigned() &&
            value->get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::numeric_limits<long long>::max();
        return value->get<long long>();
    }
    if (value->is_number_float()) {
        double d = value->get<double>();
        if (!std::isfinite(d)) return 0;
        // Casting a double outside the range of long long is undefined. The limits sit slightly
        // inside 2^63, about 9.223e18, so 9.21e18 already gives the maximum. Values between them
        // are truncated toward zero: -2.7 gives -2.
        if (d >= 9.2e18) return std::numeric_limits<long long>::max();
        if (d <= -9.2e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(d);
    }
    return 0;
}

double Coder::decodeDoubleForKey(const std::string& key) const {
    const Value* value = field(key);
    if (!value || !value->is_number()) return 0;
    return value->get<double>();
}

bool Coder::decodeBoolForKey(const std::string& key) const {
    const Value* value = field(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    // Numbers count as flags too: 0 is false and 0.5 is true. Text such as "true" reads as false.
    if (value->is_number()) return value->get<double>() != 0;
    return false;
}

std::optional<Value> Coder::decodeValueForKey(const std::string& key) const {
    const Value* value = field(key);
    // A field that is present but null comes back as a null Value, which tells it apart from a
    // missing key.
    if (!value) return std::nullopt;
    return *value;
}

// Archives.

std::optional<std::string> KeyedArchiver::archivedDataWithRootObject(const ObjectPtr& object) {
    if (!object) return std::nullopt;
    try {
        Coder::State state;
        // The root coder has no document of its own; encodeNested creates one and binds it to a
        // child coder.
        Coder root(true, nullptr, nullptr, &state);
        auto document = root.encodeNested(object);
        if (!document || state.failed) return std::nullopt;
        return dumpStrict(*document);
    } catch (...) {
        return std::nullopt;
    }
}

bool KeyedArchiver::archiveRootObject(const ObjectPtr& object, const std::string& path) {
    auto bytes = archivedDataWithRootObject(object);
    // The bytes are complete before the file is touched, so an object that cannot be archived
    // leaves an earlier file as it was.
    return bytes && FileManager::defaultManager()->writeAtomically(path, *bytes);
}

std::optional<std::string> KeyedArchiver::archivedDataWithRootValue(const Value& value) {
    Value document = Value::object();
    // The value 5 becomes {"$class":"Value","value":5}. The wrapper gives any value, even a bare
    // number, the object root that parseDocument demands.
    document[ClassKey] = ValueClassName;
    document[ValueKey] = value;
    return dumpStrict(document);
}

bool KeyedArchiver::archiveRootValue(const Value& value, const std::string& path) {
    auto bytes = archivedDataWithRootValue(value);
    return bytes && FileManager::defaultManager()->writeAtomically(path, *bytes);
}

ObjectPtr KeyedUnarchiver::unarchiveObjectWithData(std::string_view bytes) {
    try {
        auto document = parseDocument(bytes);
        if (!document) return nullptr;
        Coder::State state;
        Coder root(false, nullptr, nullptr, &state);
        ObjectPtr object = root.decodeNested(*document);
        return state.failed ? nullptr : object;
    } catch (...) {
        // Whatever a class's decoding throws, an archive that cannot be read reads as none.
        return nullptr;
    }
}

ObjectPtr KeyedUnarchiver::unarchiveObjectWithFile(const std::string& path) {
    auto bytes = FileManager::defaultManager()->contentsAtPath(path);
    if (!bytes) return nullptr;
    return unarchiveObjectWithData(*bytes);
}

std::optional<Value> KeyedUnarchiver::unarchiveValueWithData(std::string_view bytes) {
    auto document = parseDocument(bytes);
    // An archive of an object is refused here, even if that object has a field called "value".
    if (!document || *find(*document, ClassKey) != ValueClassName) return std::nullopt;
    const Value* value = find(*document, ValueKey);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<Value> KeyedUnarchiver::unarchiveValueWithFile(const std::string& path) {
    auto bytes = FileManager::defaultManager()->contentsAtPath(path);
    if (!bytes) return std::nullopt;
    return unarchiveValueWithData(*bytes);
}

}  // namespace base
