#pragma once
// Keyed archives: one root object per file (or byte string) as a self-describing JSON document,
// {"$class": "<registered name>", "<key>": <field>, ...}. Nested objects are documents of the same
// form; a missing object is null. Classes register by name with ArchiverRegistry.
//
// Reading never throws: a missing, damaged or half-cut archive, a class that is not registered (at
// any depth) or a root that refuses its fields reads as none. Writing answers false for an object
// whose class is not registered, for an object that contains itself, and for text that is not UTF-8.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace base {

class Coder;

// The keyed-coding protocol. A class also registers with ArchiverRegistry to be archived.
class Archivable {
public:
    virtual ~Archivable() = default;
    virtual void encodeWithCoder(Coder& coder) const = 0;
    // Reads the fields into a new object; answering false refuses the archive.
    virtual bool initWithCoder(Coder& coder) = 0;
};

struct ArchiveClass {
    std::string name;
    std::function<void(const Object&, Coder&)> encode;
    std::function<ObjectPtr(Coder&)> decode;  // nullptr refuses
};

class ArchiverRegistry {
public:
    static ArchiverRegistry& shared();

    // Registering a name or a type again replaces the earlier entry. "Value" is reserved for
    // archives of plain values and cannot be registered.
    bool registerClass(std::string name, std::type_index type, std::function<void(const Object&, Coder&)> encode,
                       std::function<ObjectPtr(Coder&)> decode);

    template <typename T>
    requires std::derived_from<T, Object> && std::derived_from<T, Archivable> && std::default_initializable<T>
    bool registerClass(std::string name) {
        return registerClass(
            std::move(name), typeid(T),
            [](const Object& object, Coder& coder) { dynamic_cast<const T&>(object).encodeWithCoder(coder); },
            [](Coder& coder) -> ObjectPtr {
                auto object = std::make_shared<T>();
                if (!object->initWithCoder(coder)) return nullptr;
                return object;
            });
    }

    std::optional<ArchiveClass> classNamed(const std::string& name) const;
    // The entry of the object's exact class.
    std::optional<ArchiveClass> classForObject(const Object& object) const;

private:
    ArchiverRegistry() = default;
};

// Hands fields to an object being archived or being read back. A coder is either writing or
// reading; a read of a missing key (or of a field of another kind) answers none, 0 or false.
class Coder {
public:
    bool isWriting() const { return writing_; }

    void encodeObject(const ObjectPtr& object, const std::string& key);
    void encodeObjects(const std::vector<ObjectPtr>& objects, const std::string& key);
    template <typename T>
    requires std::derived_from<T, Object>
    void encodeObjects(const std::vector<std::shared_ptr<T>>& objects, const std::string& key) {
        encodeObjects(std::vector<ObjectPtr>(objects.begin(), objects.end()), key);
    }
    void encodeString(const std::string& text, const std::string& key);
    void encodeInteger(long long number, const std::string& key);
    void encodeDouble(double number, const std::string& key);
    void encodeBool(bool flag, const std::string& key);
    void encodeValue(const Value& value, const std::string& key);

    bool containsValueForKey(const std::string& key) const;
    ObjectPtr decodeObjectForKey(const std::string& key);
    template <typename T>
    std::shared_ptr<T> decodeObjectOfClass(const std::string& key) {
        return std::dynamic_pointer_cast<T>(decodeObjectForKey(key));
    }
    // The array's objects, missing ones (null) left out.
    std::vector<ObjectPtr> decodeObjectsForKey(const std::string& key);
    // Only the objects of class T.
    template <typename T>
    std::vector<std::shared_ptr<T>> decodeObjectsOfClass(const std::string& key) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& object : decodeObjectsForKey(key))
            if (auto typed = std::dynamic_pointer_cast<T>(object)) out.push_back(std::move(typed));
        return out;
    }
    std::optional<std::string> decodeStringForKey(const std::string& key) const;
    long long decodeIntegerForKey(const std::string& key) const;  // a double is truncated
    double decodeDoubleForKey(const std::string& key) const;
    bool decodeBoolForKey(const std::string& key) const;
    std::optional<Value> decodeValueForKey(const std::string& key) const;

    // Makes the whole archive fail (writing) or read as none (reading).
    void fail() { state_->failed = true; }

private:
    friend class KeyedArchiver;
    friend class KeyedUnarchiver;
    struct State {
        bool failed = false;
        int depth = 0;
        std::vector<const Object*> path;  // the objects being written, to refuse cycles
    };
    Coder(bool writing, Value* out, const Value* in, State* state)
        : writing_(writing), out_(out), in_(in), state_(state) {}

    std::optional<Value> encodeNested(const ObjectPtr& object);
    ObjectPtr decodeNested(const Value& document);
    bool writable(const std::string& key);
    const Value* field(const std::string& key) const;

    bool writing_;
    Value* out_;
    const Value* in_;
    State* state_;
};

class KeyedArchiver {
public:
    static std::optional<std::string> archivedDataWithRootObject(const ObjectPtr& object);
    // Written atomically: an interrupted write leaves the earlier file whole.
    static bool archiveRootObject(const ObjectPtr& object, const std::string& path);

    // Archives of a plain value (a text, a list of numbers, a dictionary) as the root.
    static std::optional<std::string> archivedDataWithRootValue(const Value& value);
    static bool archiveRootValue(const Value& value, const std::string& path);
};

class KeyedUnarchiver {
public:
    static ObjectPtr unarchiveObjectWithData(std::string_view bytes);
    static ObjectPtr unarchiveObjectWithFile(const std::string& path);
    template <typename T>
    static std::shared_ptr<T> unarchiveObjectOfClassWithFile(const std::string& path) {
        return std::dynamic_pointer_cast<T>(unarchiveObjectWithFile(path));
    }

    static std::optional<Value> unarchiveValueWithData(std::string_view bytes);
    static std::optional<Value> unarchiveValueWithFile(const std::string& path);
};

}  // namespace base
