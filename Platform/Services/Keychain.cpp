#include "Platform/Services/Keychain.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Value.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <filesystem>
#include <functional>
#include <mutex>

namespace sys {

namespace fs = std::filesystem;
using base::Value;

namespace {

// The store lies at "Library/Keychains/keychain.json" in the app's home.
std::string storePathIn(const std::string& home) {
    if (home.empty()) return {};
    // Joined as text: every exchange of the console reads or changes a token.
    return home + (home.back() == '/' ? "" : "/") + "Library/Keychains/keychain.json";
}

fs::path homeOfStorePath(const std::string& path) { return fs::path(path).parent_path().parent_path().parent_path(); }

constexpr unsigned FileMode = 0600;
constexpr unsigned FolderMode = 0700;

using List = std::shared_ptr<const Value>;

// One empty list for every store without items, so that a read allocates none.
const List& emptyList() {
    static const auto* empty = new List(std::make_shared<const Value>(Value::array()));
    return *empty;
}

struct Items {
    bool readable = false;
    List list = emptyList();
};

// The store's file as last read or written, with the items it holds: a read that finds the same
// bytes again takes those items instead of parsing the file once more.
struct KnownFile {
    std::string path;
    std::string bytes;
    List list;
};

// A missing file is an empty store; a damaged one too (an atomic write never leaves one, so only
// outside damage does, and its contents are lost either way). A file that exists but cannot be read
// is not overwritten.
Items readStore(const std::string& path, std::optional<KnownFile>& known) {
    Items items;
    base::ErrorPtr error;
    auto bytes = base::FileManager::defaultManager()->contentsAtPath(path, &error);
    if (!bytes) {
        items.readable = error && error->code() == ENOENT;
        return items;
    }
    items.readable = true;
    if (known && known->path == path && known->bytes == *bytes) {
        items.list = known->list;
        return items;
    }
    auto list = std::make_shared<Value>(Value::array());
    auto document = base::parseJSON(*bytes);
    if (document && document->is_object()) {
        if (const Value* stored = base::arrayFor(*document, "items")) {
            for (const auto& item : *stored) {
                if (base::stringFor(item, "service") && base::stringFor(item, "account") &&
                    base::stringFor(item, "password"))
                    list->push_back(item);
            }
        }
    }
    items.list = list;
    known = KnownFile{path, std::move(*bytes), items.list};
    return items;
}

// The document of a list; none when a text in it is not UTF-8 (strict: it fails instead of being altered).
std::optional<std::string> documentText(const Value& list) {
    Value document = Value::object();
    document["items"] = list;
    try {
        return document.dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool writeStore(const std::string& path, const std::string& text) {
    fs::path folder = fs::path(path).parent_path();
    auto files = base::FileManager::defaultManager();
    if (!files->createDirectoryAtPath(folder.string())) return false;
    ::chmod(folder.c_str(), FolderMode);
    return files->writeAtomically(path, text, nullptr, FileMode);
}

// Changes are made one at a time in memory and reach the disk in batches: a change made while
// another is being flushed goes with the next write, together with every change made meanwhile, so
// that many threads storing at once wait for about two flushes instead of one each in turn. A call
// returns once its change is on disk (or failed to get there), except a "soon" one, which a write
// due within the bounded delay takes along (or any earlier one).
struct Store {
    std::mutex mutex;
    std::condition_variable settled;
    // Its list is changed in place while nothing else holds it (a write in progress does), and
    // made into the file's text only when written: a burst of changes costs one text, not one each.
    struct Unsaved {
        std::string path;
        std::shared_ptr<Value> list;
    };
    // The store as the latest change left it while that change is not on disk: what reads see.
    std::optional<Unsaved> unsaved;
    std::optional<KnownFile> known;
    uint64_t changes = 0;
    uint64_t settledThrough = 0;  // every change up to this one is on disk or lost
    bool writing = false;
    size_t waiting = 0;
    // The outcome of each settled batch, by its last change, while someone may ask for it.
    std::map<uint64_t, bool> outcomes;
    // A write of the changes that need not wait for the disk is due.
    bool writeScheduled = false;
};

Store& store() {
    static auto* shared = new Store;  // used by detached threads until the process ends
    return *shared;
}

// The items as the latest change left them (under the store's lock).
Items currentItems(Store& state, const std::string& path) {
    if (state.unsaved && state.unsaved->path == path) return Items{true, state.unsaved->list};
    return readStore(path, state.known);
}

// Writes batches until every change up to `through` is on disk or lost (under the store's lock,
// which it lets go of while it writes); whether that change got there.
bool settle(std::unique_lock<std::mutex>& lock, Store& state, uint64_t through) {
    ++state.waiting;
    while (state.settledThrough < through) {
        if (state.writing) {
            state.settled.wait(lock);
            continue;
        }
        state.writing = true;
        const uint64_t batchEnd = state.changes;
        const Store::Unsaved batch = *state.unsaved;
        lock.unlock();
        const auto text = documentText(*batch.list);
        const bool written = text && writeStore(batch.path, *text);
        lock.lock();
        state.writing = false;
        if (written) {
            state.outcomes[batchEnd] = true;
            state.settledThrough = batchEnd;
            state.known = KnownFile{batch.path, *text, batch.list};
            if (state.changes == batchEnd) state.unsaved.reset();
        } else {
            // Changes made meanwhile were built on the lost one: they are lost with it.
            state.outcomes[state.changes] = false;
            state.settledThrough = state.changes;
            state.unsaved.reset();
        }
        state.settled.notify_all();
    }
    const bool written = state.outcomes.lower_bound(through)->second;
    if (--state.waiting == 0) state.outcomes.clear();
    return written;
}

// The list a change may edit (under the store's lock): the unsaved one itself while nothing else
// holds it (a write in progress may), otherwise a copy that becomes the unsaved one.
Value& editableList(Store& state, const std::string& path, Items items) {
    if (state.unsaved && state.unsaved->path == path && items.list == state.unsaved->list) {
        items.list.reset();
        if (state.unsaved->list.use_count() > 1) state.unsaved->list = std::make_shared<Value>(*state.unsaved->list);
    } else {
        state.unsaved = Store::Unsaved{path, std::make_shared<Value>(*items.list)};
    }
    return *state.unsaved->list;
}

// Every change made so far on disk (the scheduled write, and the one at the process's exit).
void writeUnsaved() {
    Store& state = store();
    std::unique_lock lock(state.mutex);
    state.writeScheduled = false;
    if (!state.unsaved) return;
    // A home that went away meanwhile (a test's) is not made again.
    std::error_code error;
    if (!state.writing && !fs::is_directory(homeOfStorePath(state.unsaved->path), error)) {
        state.unsaved.reset();
        state.outcomes[state.changes] = false;
        state.settledThrough = state.changes;
        state.settled.notify_all();
        return;
    }
    settle(lock, state, state.changes);
}

// Counts the change made to the unsaved list and, `now`, waits until it is on disk; otherwise has
// it written within the bounded delay. False when it could not be written.
bool commit(std::unique_lock<std::mutex>& lock, Store& state, bool now) {
    const uint64_t mine = ++state.changes;
    if (now) return settle(lock, state, mine);
    if (!state.writeScheduled) {
        state.writeScheduled = true;
        static auto* atExit = new base::ExitStep(base::ExitStage::Storage, writeUnsaved);
        (void)atExit;
        base::dispatch::after(Keychain::MaximumUnsavedDelay, base::dispatch::globalQueue(base::dispatch::Priority::Low),
                              writeUnsaved);
    }
    return true;
}

// Compares in place: a save looks at every item of the store.
bool isString(const Value& item, std::string_view key, const std::string& text) {
    const Value* value = base::find(item, key);
    return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

bool matches(const Value& item, const std::string& service, const std::string& account) {
    return isString(item, "service", service) && isString(item, "account", account);
}

}  // namespace

// Only named: a read needs no folder, a write makes its own, and a change makes the home first.
// Every exchange of the console reads or changes a token, and making sure of two folders each time
// cost more than the change.
std::string Keychain::storePath() { return storePathIn(base::AppHome::rootPath()); }

namespace {

// The store's path for a change: its home is made first where it is missing, private to the user as
// a home always is, so that the change is not taken for one to a home that went away.
std::string pathForChange() { return storePathIn(base::AppHome::root()); }

bool setItem(const std::string& password, const std::string& service, const std::string& account, bool now) {
    std::string path = pathForChange();
    if (path.empty()) return false;
    // The store's text must stay UTF-8 (strict): such a text is refused, not altered.
    if (!base::isValidUTF8(password) || !base::isValidUTF8(service) || !base::isValidUTF8(account)) return false;
    Store& state = store();
    std::unique_lock lock(state.mutex);
    Items items = currentItems(state, path);
    if (!items.readable) return false;
    Value& list = editableList(state, path, std::move(items));
    bool replaced = false;
    for (auto& item : list) {
        if (matches(item, service, account)) {
            item["password"] = password;
            replaced = true;
        }
    }
    if (!replaced) {
        Value item = Value::object();
        item["service"] = service;
        item["account"] = account;
        item["password"] = password;
        list.push_back(std::move(item));
    }
    return commit(lock, state, now);
}

// Removes the items `gone` picks; `noneGone` is the answer when it picks none.
bool removeItems(const std::function<bool(const Value&)>& gone, bool now, bool noneGone) {
    std::string path = pathForChange();
    if (path.empty()) return false;
    Store& state = store();
    std::unique_lock lock(state.mutex);
    Items items = currentItems(state, path);
    if (!items.readable) return false;
    if (std::none_of(items.list->begin(), items.list->end(), gone)) return noneGone;
    std::erase_if(editableList(state, path, std::move(items)).get_ref<Value::array_t&>(), gone);
    return commit(lock, state, now);
}

bool removeItem(const std::string& service, const std::string& account, bool now) {
    return removeItems([&](const Value& item) { return matches(item, service, account); }, now, false);
}

}  // namespace

bool Keychain::setPassword(const std::string& password, const std::string& service, const std::string& account) {
    return setItem(password, service, account, true);
}

bool Keychain::setPasswordSoon(const std::string& password, const std::string& service, const std::string& account) {
    return setItem(password, service, account, false);
}

std::optional<std::string> Keychain::passwordForService(const std::string& service, const std::string& account) {
    std::string path = storePath();
    if (path.empty()) return std::nullopt;
    Store& state = store();
    std::lock_guard lock(state.mutex);
    const Items items = currentItems(state, path);
    for (const auto& item : *items.list)
        if (matches(item, service, account)) return base::stringFor(item, "password");
    return std::nullopt;
}

bool Keychain::deletePasswordForService(const std::string& service, const std::string& account) {
    return removeItem(service, account, true);
}

bool Keychain::deletePasswordSoon(const std::string& service, const std::string& account) {
    return removeItem(service, account, false);
}

bool Keychain::deleteAllPasswordsForService(const std::string& service) {
    return removeItems([&](const Value& item) { return isString(item, "service", service); }, true, true);
}

}  // namespace sys
