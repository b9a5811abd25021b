#pragma once
// A small managed-object context over an SQLite store: records of the entities of a model, each an
// object of the entity's class with its attribute values; insert, delete, fetch all, save.
//
// The store keeps one table per entity (a row id and one column per attribute) and the model's
// name. Attributes a model adds later are added to an older store's table when it is opened;
// columns a model no longer declares are left alone. A store that cannot be opened as a store of
// the model (not a database, damaged, written for another model) is moved aside with one log line
// and a fresh store is started in its place, so one bad file never ends every launch.
//
// Objects belong to the context that made or fetched them; a fetch answers the same object for
// the same row for as long as the context lives, with its unsaved changes. A fetch includes the
// objects inserted since the last save and leaves out those deleted since. Thread-safe: the
// context and each object guard their own state.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace sys {

class ManagedObject;
class ManagedObjectContext;
using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

enum class AttributeType { String, Integer, Double, Boolean };

struct AttributeDescription {
    std::string name;
    AttributeType type = AttributeType::String;
};

struct EntityDescription {
    std::string name;
    std::vector<AttributeDescription> attributes;
    // Makes an object of the entity's class (a ManagedObject subclass); a plain ManagedObject when empty.
    std::function<ManagedObjectPtr()> makeObject;

    const AttributeDescription* attributeNamed(std::string_view attribute) const;
};

class ManagedObjectModel {
public:
    ManagedObjectModel(std::string name, std::vector<EntityDescription> entities);

    const std::string& name() const { return name_; }
    const std::vector<EntityDescription>& entities() const { return entities_; }
    const EntityDescription* entityNamed(std::string_view entity) const;

private:
    std::string name_;
    std::vector<EntityDescription> entities_;
};

// Error codes of the store, in the SQLite error domain (userInfo "NSLocalizedDescription" carries SQLite's text).
inline constexpr const char* SQLiteErrorDomain = "NSSQLiteErrorDomain";

class ManagedObject : public base::Object {
public:
    ManagedObject() = default;

    // Empty until the object is inserted or fetched.
    std::string entityName() const;
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const;

    // An attribute's value; null when it has none. Asking for a key the entity does not declare
    // raises "NSUnknownKeyException".
    base::Value valueForKey(std::string_view key) const;
    // Null clears the value. A value of another type than the attribute's (integers count as
    // doubles, and booleans and integers as each other) raises "NSInvalidArgumentException".
    void setValueForKey(const base::Value& value, std::string_view key);

    // Typed reads: none when the value is null (or of another kind).
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<long long> integerForKey(std::string_view key) const;

    // Inserted and not yet saved.
    bool isInserted() const;
    // Deleted and not yet saved, or deleted and saved.
    bool isDeleted() const;
    // Values changed since the last save or fetch (or inserted, or deleted).
    bool hasChanges() const;
    // The store's row id; 0 until the object has been saved.
    std::int64_t rowID() const;

protected:
    // Called once, after the object's values were first read from the store, outside every lock
    // of the context: a subclass may move or fix values here (and set them, which marks a change).
    virtual void awakeFromFetch() {}

private:
    friend class ManagedObjectContext;
    enum class Phase { Detached, Inserted, Saved, Deleted };

    const AttributeDescription& attribute(std::string_view key) const;

    mutable std::mutex mutex_;
    const EntityDescription* entity_ = nullptr;
    std::weak_ptr<ManagedObjectContext> context_;
    base::Value values_ = base::Value::object();
    std::int64_t rowID_ = 0;
    Phase phase_ = Phase::Detached;
    bool changed_ = false;
};

class ManagedObjectContext : public base::Object {
    struct Private {
        explicit Private() = default;
    };

public:
    // Opens the store at `storePath` (creating the file and its folder when missing). A file that
    // cannot be opened as a store of this model is moved aside to "<storePath>.unreadable-<n>"
    // (with its journal files) and a fresh store is started; nullptr, with `error`, only when no
    // store can be made there at all (or the file is busy in another connection).
    static std::shared_ptr<ManagedObjectContext> open(std::shared_ptr<const ManagedObjectModel> model,
                                                      const std::string& storePath, base::ErrorPtr* error = nullptr);
    // Moves the store at `storePath` and its journal files to the first free
    // "<storePath>.unreadable-<n>", as open does with one it cannot use; that name.
    static std::optional<std::string> moveStoreAside(const std::string& storePath, base::ErrorPtr* error = nullptr);
    // A store that lives in memory only (nothing survives the context).
    static std::shared_ptr<ManagedObjectContext> openInMemory(std::shared_ptr<const ManagedObjectModel> model);

    ManagedObjectContext(Private, std::shared_ptr<const ManagedObjectModel> model, sqlite3* db, std::string path);
    ~ManagedObjectContext() override;

    const ManagedObjectModel& model() const { return *model_; }
    // Empty for a store in memory.
    const std::string& storePath() const { return path_; }

    // A new object of the entity, inserted; it reaches the store with the next save. An entity the
    // model does not know raises "NSInternalInconsistencyException".
    ManagedObjectPtr insertNewObject(const std::string& entityName);
    template <typename T>
    std::shared_ptr<T> insertNewObject(const std::string& entityName) {
        return std::dynamic_pointer_cast<T>(insertNewObject(entityName));
    }

    // Marks the object deleted; an object not yet saved is simply dropped. Objects of another
    // context are left alone.
    void deleteObject(const ManagedObjectPtr& object);

    // Every object of the entity: the stored ones in store order (minus those deleted since the
    // last save), then those inserted since, in insertion order. None with `error` when the store
    // cannot be read or the model has no such entity.
    std::optional<std::vector<ManagedObjectPtr>> fetchAll(const std::string& entityName,
                                                          base::ErrorPtr* error = nullptr);

    // Writes every insert, change and delete in one transaction; on failure nothing is written and
    // the changes stay pending.
    bool save(base::ErrorPtr* error = nullptr);
    bool hasChanges() const;

private:
    using Registry = std::map<std::int64_t, ManagedObjectPtr>;

    mutable std::mutex mutex_;
    std::shared_ptr<const ManagedObjectModel> model_;
    sqlite3* db_;
    std::string path_;
    std::map<std::string, Registry> registered_;  // by entity, saved objects by row id
    std::vector<ManagedObjectPtr> inserted_;
    std::vector<ManagedObjectPtr> deleted_;
};

}  // namespace sys
