/*
 * Keeps objects of a model's entities in an SQLite store, with a table per entity, a row per
 * object and one more table that records the model's name. Opening checks the file, brings its
 * tables up to the model and sets an unusable file aside for a new one. Inserts, deletions and
 * value changes stay in memory until save writes them in one transaction, while fetchAll hands out
 * one shared object per row through a registry keyed by row ID. Where both are held, the context's
 * mutex is taken before an object's; keep that order, or two threads can deadlock.
 */
#include "Platform/Services/ManagedObjectContext.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace sys {

namespace fs = std::filesystem;
using base::Value;

namespace {

constexpr const char* MetadataTable = "Z_METADATA";
constexpr const char* RowIDColumn = "Z_PK";
constexpr const char* JournalSuffixes[] = {"-journal", "-wal", "-shm"};

// Table and column names cannot be bound as parameters, so they go into the SQL text quoted, with
// inner quotes doubled: a"b becomes "a""b".
std::string sqlName(std::string_view identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// SQLite has no boolean type, so Boolean shares INTEGER and is kept as 0 or 1. Keep this in step
// with bindValue and columnValue.
const char* columnType(AttributeType type) {
    switch (type) {
        case AttributeType::String: return "TEXT";
        case AttributeType::Integer: return "INTEGER";
        case AttributeType::Double: return "REAL";
        case AttributeType::Boolean: return "INTEGER";
    }
    return "TEXT";
}

// With a connection the text is that of its latest failure, so call this before anything else runs
// on the connection. Without one, only the general text for the code is left.
base::ErrorPtr sqliteError(sqlite3* db, int code, const std::string& path) {
    Value info = Value::object();
    info[base::LocalizedDescriptionKey] = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (!path.empty()) info[base::FilePathErrorKey] = path;
    return std::make_shared<base::Error>(SQLiteErrorDomain, code, std::move(info));
}

// One prepared statement, finalized on every path.
class Statement {
public:
    // If preparing fails, stmt_ stays null, which sqlite3_finalize accepts. Callers check ok()
    // before they bind or step.
    Statement(sqlite3* db, const std::string& sql) { code_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return code_ == SQLITE_OK; }
    int code() const { return code_; }
    sqlite3_stmt* get() const { return stmt_; }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return code_ = sqlite3_step(stmt_); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_;
};

int execute(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Expects a value that normalised() has already fitted to the type. Parameter indexes start at 1.
void bindValue(sqlite3_stmt* stmt, int index, const Value& value, AttributeType type) {
    if (value.is_null()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (type) {
        case AttributeType::String: {
            const auto& text = value.get_ref<const std::string&>();
            // SQLITE_TRANSIENT makes SQLite copy the text. save needs that: it steps an insert
            // after releasing the object's lock, when another thread may already have replaced the
            // string.
            sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case AttributeType::Integer: sqlite3_bind_int64(stmt, index, value.get<long long>()); break;
        case AttributeType::Double: sqlite3_bind_double(stmt, index, value.get<double>()); break;
        case AttributeType::Boolean: sqlite3_bind_int(stmt, index, value.get<bool>() ? 1 : 0); break;
    }
}

// The reverse of bindValue, but column indexes start at 0.
Value columnValue(sqlite3_stmt* stmt, int index, AttributeType type) {
    if (sqlite3_column_type(stmt, index) == SQLITE_NULL) return nullptr;
    switch (type) {
        case AttributeType::String: {
            // The text is fetched before its byte count, so the count is that of the UTF-8 form.
            // Taking the length from SQLite keeps text with embedded zero bytes whole.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
            return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, index)));
        }
        case AttributeType::Integer: return static_cast<long long>(sqlite3_column_int64(stmt, index));
        case AttributeType::Double: return sqlite3_column_double(stmt, index);
        case AttributeType::Boolean: return sqlite3_column_int64(stmt, index) != 0;
    }
    return nullptr;
}

// The value as the attribute keeps it, or none when its type does not fit.
std::optional<Value> normalised(const Value& value, AttributeType type) {
    if (value.is_null()) return Value(nullptr);
    // Null fits every type. For Integer, true becomes 1 and 2.5 is refused; for Double, 3 becomes
    // 3.0; for Boolean, 2 becomes true and "yes" is refused.
    switch (type) {
        case AttributeType::String:
            if (value.is_string()) return value;
            break;
        case AttributeType::Integer:
            if (value.is_boolean()) return Value(value.get<bool>() ? 1LL : 0LL);
            if (value.is_number_integer()) return value;
            break;
        case AttributeType::Double:
            if (value.is_number()) return Value(value.get<double>());
            break;
        case AttributeType::Boolean:
            if (value.is_boolean()) return value;
            if (value.is_number_integer()) return Value(value.get<long long>() != 0);
            break;
    }
    return std::nullopt;
}

// Busy means another connection holds the store, which must then be left where it is; Unusable
// lets open move the file aside.
enum class OpenOutcome { Ready, Busy, Unusable };

// The connection is set only when the outcome is Ready, and the receiver must close it; otherwise
// error is set.
struct Opened {
    sqlite3* db = nullptr;
    OpenOutcome outcome = OpenOutcome::Unusable;
    base::ErrorPtr error;
};

OpenOutcome outcomeFor(int code) {
    // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_RECOVERY is 261,
    // and 261 & 0xff is 5, SQLITE_BUSY.
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? OpenOutcome::Busy : OpenOutcome::Unusable;
}

// Makes the tables of the model (adding the columns of attributes an older store lacks) and checks
// that the store belongs to the model and is sound. Answers SQLITE_OK or the failing code.
int prepareSchema(sqlite3* db, const ManagedObjectModel& model, std::string* problem) {
    {
        // The check comes before any write, so a damaged file is not altered further. A sound
        // store answers a single row, "ok"; no row at all counts as corrupt.
        Statement check(db, "PRAGMA quick_check");
        if (!check.ok()) return check.code();
        int step = check.step();
        if (step != SQLITE_ROW) return step == SQLITE_DONE ? SQLITE_CORRUPT : step;
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            *problem = "the store is damaged";
            return SQLITE_CORRUPT;
        }
    }
    // Takes the write lock at once, so no other process can change the schema between the looks at
    // it below and the changes made from them. From here on, failures leave through fail, which
    // rolls all of it back.
    int code = execute(db, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK) return code;
    auto fail = [db](int failed) {
        execute(db, "ROLLBACK");
        return failed;
    };
    code = execute(
        db, base::format("CREATE TABLE IF NOT EXISTS %@ (key TEXT PRIMARY KEY, value TEXT)", sqlName(MetadataTable)));
    if (code != SQLITE_OK) return fail(code);
    {
        Statement read(db, base::format("SELECT value FROM %@ WHERE key = 'model'", sqlName(MetadataTable)));
        if (!read.ok()) return fail(read.code());
        int step = read.step();
        // A stored name must equal the model's. No row means a new store, or one without a
        // recorded model, which is claimed for this model now.
        if (step == SQLITE_ROW) {
            const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
            if (!stored || model.name() != stored) {
                *problem = base::format("the store belongs to the model \"%s\"", stored ? stored : "");
                return fail(SQLITE_MISMATCH);
            }
        } else if (step != SQLITE_DONE) {
            return fail(step);
        } else {
            Statement write(db,
                            base::format("INSERT INTO %@ (key, value) VALUES ('model', ?)", sqlName(MetadataTable)));
            if (!write.ok()) return fail(write.code());
            sqlite3_bind_text(write.get(), 1, model.name().c_str(), -1, SQLITE_TRANSIENT);
            if (write.step() != SQLITE_DONE) return fail(write.code());
        }
    }
    // Creating the table does nothing when it already exists, so the columns of an existing table
    // are compared separately afterwards.
    for (const auto& entity : model.entities()) {
        std::string columns = base::format("%@ INTEGER PRIMARY KEY AUTOINCREMENT", sqlName(RowIDColumn));
        for (const auto& attribute : entity.attributes) {
            columns += base::format(", %@ %s", sqlName(attribute.name), columnType(attribute.type));
        }
        code = execute(db, base::format("CREATE TABLE IF NOT EXISTS %@ (%@)", sqlName(entity.name), columns));
        if (code != SQLITE_OK) return fail(code);
        std::set<std::string> present;
        {
            Statement info(db, base::format("PRAGMA table_info(%@)", sqlName(entity.name)));
            if (!info.ok()) return fail(info.code());
            int step;
            while ((step = info.step()) == SQLITE_ROW) {
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
                if (name) present.insert(name);
            }
            if (step != SQLITE_DONE) return fail(step);
        }
        // If the table has a and the model has a and b, only b is added, and the rows already
        // there read null in it. Columns the model does not name are left alone, and the type of
        // an existing column is not changed.
        for (const auto& attribute : entity.attributes) {
            if (present.count(attribute.name)) continue;
            code = execute(db, base::format("ALTER TABLE %@ ADD COLUMN %@ %s", sqlName(entity.name),
                                            sqlName(attribute.name), columnType(attribute.type)));
            if (code != SQLITE_OK) return fail(code);
        }
    }
    code = execute(db, "COMMIT");
    // A COMMIT that fails, for example as busy, can leave the transaction open, so it is rolled
    // back as well.
    return code == SQLITE_OK ? code : fail(code);
}

// On success the connection goes to the caller. On failure it is closed here, and the answer
// carries the error and whether the store was merely busy.
Opened openStore(const ManagedObjectModel& model, const std::string& path) {
    Opened result;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    std::string problem;
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        // Wait up to two seconds for another connection's lock before a call answers SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
        code = prepareSchema(db, model, &problem);
    }
    if (code == SQLITE_OK) {
        result.db = db;
        result.outcome = OpenOutcome::Ready;
        return result;
    }
    // The message belongs to the connection, so the error is built before the close. A problem
    // found by prepareSchema then replaces SQLite's text but keeps the code and the path.
    result.error = sqliteError(db, code, path);
    if (!problem.empty()) {
        Value info = result.error->userInfo();
        info[base::LocalizedDescriptionKey] = problem;
        result.error = std::make_shared<base::Error>(SQLiteErrorDomain, code, std::move(info));
    }
    result.outcome = outcomeFor(code);
    sqlite3_close_v2(db);
    return result;
}

// Looks at the link itself, so a dangling symbolic link counts as present. A status call that
// fails answers false.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Moves the store and its journals to the first free "<path>.unreadable-<n>"; answers that name.
std::optional<std::string> moveAside(const std::string& path, base::ErrorPtr* error) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = base::format("%@.unreadable-%d", path, n);
        bool taken = exists(aside);
        // The journal names must be free too, since they move along with the store: a leftover
        // "<path>.unreadable-1-wal" alone makes the number 2.
        for (const char* suffix : JournalSuffixes) taken = taken || exists(aside + suffix);
        if (!taken) break;
    }
    auto files = base::FileManager::defaultManager();
    // The store goes first. If it cannot be moved, its journals are left beside it, as they may
    // hold changes that belong to it.
    if (!files->moveItemAtPath(path, aside, error)) return std::nullopt;
    // A journal left beside a fresh store of the same name would be played into it.
    for (const char* suffix : JournalSuffixes) {
        if (exists(path + suffix)) files->moveItemAtPath(path + suffix, aside + suffix);
    }
    return aside;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Model

const AttributeDescription* EntityDescription::attributeNamed(std::string_view attribute) const {
    // The answer points into the attribute list, so it is valid only while the description lives
    // and its list is unchanged. With duplicate names the first one wins.
    for (const auto& a : attributes) {
        if (a.name == attribute) return &a;
    }
    return nullptr;
}

ManagedObjectModel::ManagedObjectModel(std::string name, std::vector<EntityDescription> entities)
    : name_(std::move(name)), entities_(std::move(entities)) {}

// Objects keep this pointer as their entity and fetchAll compares entities by it, so the entity
// list must not change while objects of the model are in use.
const EntityDescription* ManagedObjectModel::entityNamed(std::string_view entity) const {
    for (const auto& e : entities_) {
        if (e.name == entity) return &e;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Objects

std::string ManagedObject::entityName() const {
    std::lock_guard lock(mutex_);
    return entity_ ? entity_->name : std::string();
}

std::shared_ptr<ManagedObjectContext> ManagedObject::managedObjectContext() const {
    std::lock_guard lock(mutex_);
    return context_.lock();
}

// Takes no lock itself: callers hold mutex_, which guards entity_. An object that was never given
// an entity fails here for every key.
const AttributeDescription& ManagedObject::attribute(std::string_view key) const {
    const AttributeDescription* found = entity_ ? entity_->attributeNamed(key) : nullptr;
    if (!found) {
        throw base::Exception("NSUnknownKeyException",
                              base::format("the entity %@ is not key value coding-compliant for the key %@",
                                           entity_ ? entity_->name : std::string("(null)"), std::string(key)));
    }
    return *found;
}

// An attribute without a stored value reads as null, whereas a key the entity does not describe
// throws.
Value ManagedObject::valueForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto& described = attribute(key);
    auto it = values_.find(described.name);
    return it == values_.end() ? Value(nullptr) : *it;
}

void ManagedObject::setValueForKey(const Value& value, std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto& described = attribute(key);
    auto fitted = normalised(value, described.type);
    // The check comes before the assignment, so a refused value leaves both the old value and the
    // changed flag as they were.
    if (!fitted) {
        throw base::Exception("NSInvalidArgumentException",
                              base::format("unacceptable type of value for attribute: property = \"%@\"; value = %@",
                                           described.name, value));
    }
    values_[described.name] = std::move(*fitted);
    // Set even when the new value equals the old one; the next save of a saved object then writes
    // its row again.
    changed_ = true;
}

std::optional<std::string> ManagedObject::stringForKey(std::string_view key) const {
    Value value = valueForKey(key);
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

// None for null and for text. A boolean reads as 1 or 0.
std::optional<long long> ManagedObject::integerForKey(std::string_view key) const {
    Value value = valueForKey(key);
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (!value.is_number()) return std::nullopt;
    return value.get<long long>();
}

bool ManagedObject::isInserted() const {
    std::lock_guard lock(mutex_);
    return phase_ == Phase::Inserted;
}

bool ManagedObject::isDeleted() const {
    std::lock_guard lock(mutex_);
    return phase_ == Phase::Deleted;
}

bool ManagedObject::hasChanges() const {
    std::lock_guard lock(mutex_);
    // An object deleted before its first save was given no row ID, so there is no row to remove
    // and its deletion does not count as a change.
    return changed_ || phase_ == Phase::Inserted || (phase_ == Phase::Deleted && rowID_ != 0);
}

std::int64_t ManagedObject::rowID() const {
    std::lock_guard lock(mutex_);
    return rowID_;
}

// ---------------------------------------------------------------------------------------------
// Context

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::open(std::shared_ptr<const ManagedObjectModel> model,
                                                                 const std::string& storePath, base::ErrorPtr* error) {
    // The folder's creation is not checked here; if it fails, opening the store fails and reports
    // the error.
    auto files = base::FileManager::defaultManager();
    std::string folder = fs::path(storePath).parent_path().string();
    if (!folder.empty()) files->createDirectoryAtPath(folder, true);

    Opened opened = openStore(*model, storePath);
    // A busy store is in use rather than broken, so it is not moved. The existence check covers a
    // path where no file could be created: there is nothing to set aside then.
    if (opened.outcome == OpenOutcome::Unusable && exists(storePath)) {
        base::ErrorPtr moveError;
        auto aside = moveAside(storePath, &moveError);
        if (aside) {
            base::logf(
                "ManagedObjectContext: the store %@ could not be opened (%@); moved it to %@ and started a new store",
                storePath, opened.error->localizedDescription(), *aside);
            // Tried once more only. If the new store fails too, its error is the one the caller
            // gets.
            opened = openStore(*model, storePath);
        } else {
            // The outcome is still Unusable, so null is returned below, with the reason the move
            // failed in place of the reason the store did not open.
            opened.error = moveError;
        }
    }
    if (opened.outcome != OpenOutcome::Ready) {
        if (error) *error = opened.error;
        return nullptr;
    }
    return std::make_shared<ManagedObjectContext>(Private{}, std::move(model), opened.db, storePath);
}

std::optional<std::string> ManagedObjectContext::moveStoreAside(const std::string& storePath, base::ErrorPtr* error) {
    return moveAside(storePath, error);
}

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::openInMemory(
    std::shared_ptr<const ManagedObjectModel> model) {
    // Every ":memory:" connection has a database of its own, so two such contexts share nothing,
    // and the data goes when the connection closes.
    Opened opened = openStore(*model, ":memory:");
    if (opened.outcome != OpenOutcome::Ready) return nullptr;
    return std::make_shared<ManagedObjectContext>(Private{}, std::move(model), opened.db, std::string());
}

ManagedObjectContext::ManagedObjectContext(Private, std::shared_ptr<const ManagedObjectModel> model, sqlite3* db,
                                           std::string path)
    : model_(std::move(model)), db_(db), path_(std::move(path)) {}

// Changes that were not saved are lost here.
ManagedObjectContext::~ManagedObjectContext() { sqlite3_close_v2(db_); }

// The object exists in memory only until save gives it a row. An unknown entity throws here, while
// fetchAll reports it as an error.
ManagedObjectPtr ManagedObjectContext::insertNewObject(const std::string& entityName) {
    const EntityDescription* entity = model_->entityNamed(entityName);
    if (!entity) {
        throw base::Exception("NSInternalInconsistencyException",
                              base::format("the model %@ has no entity named %@", model_->name(), entityName));
    }
    ManagedObjectPtr object = entity->makeObject ? entity->makeObject() : std::make_shared<ManagedObject>();
    {
        std::lock_guard objectLock(object->mutex_);
        object->entity_ = entity;
        // The object must refer to its context weakly: the context's lists and registry own the
        // object, and a strong reference back would keep both alive forever.
        object->context_ = sharedAs<ManagedObjectContext>();
        object->phase_ = ManagedObject::Phase::Inserted;
        for (const auto& attribute : entity->attributes) object->values_[attribute.name] = nullptr;
    }
    // Taken only after the object's lock is released, since locking the context while holding the
    // object would reverse the usual order.
    std::lock_guard lock(mutex_);
    inserted_.push_back(object);
    return object;
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object) {
    if (!object) return;
    std::lock_guard lock(mutex_);
    std::lock_guard objectLock(object->mutex_);
    // An object of another context, or one already detached from its context, is ignored.
    if (object->context_.lock().get() != this) return;
    switch (object->phase_) {
        // It was never written, so dropping it from the pending inserts is enough and save has
        // nothing to do for it.
        case ManagedObject::Phase::Inserted:
            std::erase(inserted_, object);
            object->phase_ = ManagedObject::Phase::Deleted;
            object->context_.reset();
            break;
        // The object stays in the registry until the deletion is saved. Its row is still in the
        // table, and the registered object is what lets fetchAll recognise and skip it.
        case ManagedObject::Phase::Saved:
            object->phase_ = ManagedObject::Phase::Deleted;
            deleted_.push_back(object);
            break;
        default: break;
    }
}

// Answers the rows in row ID order and then the unsaved inserts in the order they were made,
// without the objects marked deleted. None means failure; an entity without objects gives an empty
// list.
std::optional<std::vector<ManagedObjectPtr>> ManagedObjectContext::fetchAll(const std::string& entityName,
                                                                            base::ErrorPtr* error) {
    const EntityDescription* entity = model_->entityNamed(entityName);
    if (!entity) {
        if (error) {
            *error = std::make_shared<base::Error>(
                base::CocoaErrorDomain, 134020,
                base::Value{{base::LocalizedDescriptionKey, base::format("no entity named %@", entityName)}});
        }
        return std::nullopt;
    }
    std::vector<ManagedObjectPtr> found, fetched;
    {
        std::lock_guard lock(mutex_);
        // The row ID is column 0, so attribute i of the entity is read from column i + 1 below.
        std::string columns = sqlName(RowIDColumn);
        for (const auto& attribute : entity->attributes) columns += ", " + sqlName(attribute.name);
        Statement select(
            db_, base::format("SELECT %@ FROM %@ ORDER BY %@", columns, sqlName(entity->name), sqlName(RowIDColumn)));
        if (!select.ok()) {
            if (error) *error = sqliteError(db_, select.code(), path_);
            return std::nullopt;
        }
        Registry& registry = registered_[entity->name];
        int step;
        while ((step = select.step()) == SQLITE_ROW) {
            std::int64_t rowID = sqlite3_column_int64(select.get(), 0);
            // A row seen before answers the same object, and its values are not read again:
            // unsaved changes survive a fetch, and so do older values when another connection has
            // altered the row.
            auto it = registry.find(rowID);
            if (it != registry.end()) {
                if (!it->second->isDeleted()) found.push_back(it->second);
                continue;
            }
            ManagedObjectPtr object = entity->makeObject ? entity->makeObject() : std::make_shared<ManagedObject>();
            {
                std::lock_guard objectLock(object->mutex_);
                object->entity_ = entity;
                object->context_ = sharedAs<ManagedObjectContext>();
                object->phase_ = ManagedObject::Phase::Saved;
                object->rowID_ = rowID;
                for (size_t i = 0; i < entity->attributes.size(); ++i) {
                    const auto& attribute = entity->attributes[i];
                    object->values_[attribute.name] =
                        columnValue(select.get(), static_cast<int>(i) + 1, attribute.type);
                }
            }
            registry.emplace(rowID, object);
            found.push_back(object);
            fetched.push_back(object);
        }
        if (step != SQLITE_DONE) {
            if (error) *error = sqliteError(db_, step, path_);
            return std::nullopt;
        }
        for (const auto& object : inserted_) {
            if (object->entity_ == entity) found.push_back(object);
        }
    }
    // Called with no lock held, so an override may use the context and set values. Objects that
    // were already registered are not awakened again.
    for (const auto& object : fetched) object->awakeFromFetch();
    return found;
}

// Writes deletions, then inserts, then updates, in one transaction. The pending lists and the
// objects' phases change only after the commit, so after a failure the same work is still pending
// and save can be called again.
bool ManagedObjectContext::save(base::ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    struct Update {
        ManagedObjectPtr object;
        Value values;
        std::int64_t rowID;
    };
    std::vector<Update> updates;
    for (const auto& [entityName, registry] : registered_) {
        for (const auto& [rowID, object] : registry) {
            std::lock_guard objectLock(object->mutex_);
            if (object->phase_ == ManagedObject::Phase::Saved && object->changed_) {
                // The values are copied and the flag cleared under one lock, so a change made by
                // another thread during the write sets the flag again and is kept for the next
                // save. Deleted objects are left out, as their rows go anyway.
                updates.push_back({object, object->values_, rowID});
                object->changed_ = false;  // set again below if the write fails
            }
        }
    }
    auto restoreChanges = [&updates] {
        for (auto& update : updates) {
            std::lock_guard objectLock(update.object->mutex_);
            update.object->changed_ = true;
        }
    };
    auto fail = [&](int code) {
        // The error is read before the rollback, which would replace the connection's message.
        if (error) *error = sqliteError(db_, code, path_);
        execute(db_, "ROLLBACK");
        restoreChanges();
        return false;
    };
    // Nothing pending, so no write lock is taken and a save without changes succeeds even while
    // another connection is writing.
    if (updates.empty() && inserted_.empty() && deleted_.empty()) return true;

    int code = execute(db_, "BEGIN IMMEDIATE");
    // No transaction was begun, so there is nothing to roll back, but the changed flags cleared
    // above must return.
    if (code != SQLITE_OK) {
        if (error) *error = sqliteError(db_, code, path_);
        restoreChanges();
        return false;
    }
    for (const auto& object : deleted_) {
        Statement remove(
            db_, base::format("DELETE FROM %@ WHERE %@ = ?", sqlName(object->entity_->name), sqlName(RowIDColumn)));
        if (!remove.ok()) return fail(remove.code());
        sqlite3_bind_int64(remove.get(), 1, object->rowID());
        if (remove.step() != SQLITE_DONE) return fail(remove.code());
    }
    // Runs parallel to inserted_. The IDs are held back from the objects until the commit, because
    // a rollback would void them.
    std::vector<std::int64_t> newRowIDs;
    for (const auto& object : inserted_) {
        const EntityDescription& entity = *object->entity_;
        std::string columns, marks;
        for (const auto& attribute : entity.attributes) {
            columns += (columns.empty() ? "" : ", ") + sqlName(attribute.name);
            marks += marks.empty() ? "?" : ", ?";
        }
        // SQLite accepts no empty column list, so an entity without attributes uses DEFAULT
        // VALUES. Two attributes a and b give the columns "a", "b" and the marks ?, ?.
        std::string sql = entity.attributes.empty()
                              ? base::format("INSERT INTO %@ DEFAULT VALUES", sqlName(entity.name))
                              : base::format("INSERT INTO %@ (%@) VALUES (%@)", sqlName(entity.name), columns, marks);
        Statement insert(db_, sql);
        if (!insert.ok()) return fail(insert.code());
        {
            std::lock_guard objectLock(object->mutex_);
            // This flag needs no restoring after a failure, because an object in the Inserted
            // phase counts as changed anyway and is written in full next time.
            object->changed_ = false;  // a change made from here on waits for the next save
            for (size_t i = 0; i < entity.attributes.size(); ++i) {
                const auto& attribute = entity.attributes[i];
                bindValue(insert.get(), static_cast<int>(i) + 1, object->values_[attribute.name], attribute.type);
            }
        }
        if (insert.step() != SQLITE_DONE) return fail(insert.code());
        newRowIDs.push_back(sqlite3_last_insert_rowid(db_));
    }
    for (auto& update : updates) {
        const EntityDescription& entity = *update.object->entity_;
        // An UPDATE needs at least one assignment, and without attributes there is nothing to
        // write.
        if (entity.attributes.empty()) continue;
        std::string assignments;
        for (const auto& attribute : entity.attributes) {
            assignments += (assignments.empty() ? "" : ", ") + sqlName(attribute.name) + " = ?";
        }
        Statement write(db_, base::format("UPDATE %@ SET %@ WHERE %@ = ?", sqlName(entity.name), assignments,
                                          sqlName(RowIDColumn)));
        if (!write.ok()) return fail(write.code());
        // The index runs on past the values to the row ID: with two attributes, parameters 1 and 2
        // are the values and 3 is the ID in the WHERE clause.
        int index = 1;
        for (const auto& attribute : entity.attributes)
            bindValue(write.get(), index++, update.values[attribute.name], attribute.type);
        sqlite3_bind_int64(write.get(), index, update.rowID);
        if (write.step() != SQLITE_DONE) return fail(write.code());
    }
    code = execute(db_, "COMMIT");
    if (code != SQLITE_OK) return fail(code);

    // The inserts are now rows. They enter the registry under their new IDs, so the next fetch
    // answers these same objects instead of making second ones.
    for (size_t i = 0; i < inserted_.size(); ++i) {
        const auto& object = inserted_[i];
        {
            std::lock_guard objectLock(object->mutex_);
            object->phase_ = ManagedObject::Phase::Saved;
            object->rowID_ = newRowIDs[i];
        }
        registered_[object->entity_->name].emplace(newRowIDs[i], object);
    }
    for (const auto& object : deleted_) {
        // The row is gone, so the registry gives up its reference. rowID() locks the object itself
        // and is therefore called before the lock below is taken.
        registered_[object->entity_->name].erase(object->rowID());
        std::lock_guard objectLock(object->mutex_);
        object->context_.reset();
    }
    inserted_.clear();
    deleted_.clear();
    return true;
}

// Pending inserts and deletions are known from their lists, so the walk through the registry
// serves to find saved objects whose values were set since the last save.
bool ManagedObjectContext::hasChanges() const {
    std::lock_guard lock(mutex_);
    if (!inserted_.empty() || !deleted_.empty()) return true;
    for (const auto& [entityName, registry] : registered_) {
        for (const auto& [rowID, object] : registry) {
            if (object->hasChanges()) return true;
        }
    }
    return false;
}

}  // namespace sys
