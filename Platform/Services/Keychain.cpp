#include "Platform/Services/Keychain.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Services/SessionSecrets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <filesystem>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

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
// bytes again takes those items instead of parsing the file once more. For a home whose items are
// in the Secret Service, the items as last read from it or written to it (this run is the home's
// only writer), with no bytes.
struct KnownFile {
    std::string path;
    std::string bytes;
    List list;
    bool inService = false;
};

// Where a home's items are kept, settled at the home's first use in this run: the session's Secret
// Service where one answers, else the file.
struct Place {
    std::shared_ptr<SessionSecrets> secrets;
    std::string home;
    // A service answered but could not be used (a keyring left locked): it may hold items the file
    // lacks, so a missing item may be there after all.
    bool serviceUnread = false;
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
    if (known && !known->inService && known->path == path && known->bytes == *bytes) {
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
    std::map<std::string, Place> places;
    // Where each item of `indexed` (the unsaved list, or one before it) sits, by service and
    // account: every exchange of the console reads or changes a token, and a store of hundreds of
    // appliances had each compare every item. None for a list where two items share a key.
    std::weak_ptr<Value> indexed;
    std::unordered_map<std::string, size_t> positions;
};

Store& store() {
    static auto* shared = new Store;  // used by detached threads until the process ends
    return *shared;
}

Value listOf(const std::vector<SessionSecrets::Item>& items) {
    Value list = Value::array();
    for (const auto& item : items) {
        Value entry = Value::object();
        entry["service"] = item.service;
        entry["account"] = item.account;
        entry["password"] = item.password;
        list.push_back(std::move(entry));
    }
    return list;
}

SessionSecrets::Item itemOf(const Value& entry) {
    return {*base::stringFor(entry, "service"), *base::stringFor(entry, "account"),
            *base::stringFor(entry, "password")};
}

bool matches(const Value& item, const std::string& service, const std::string& account);

// The home's items in the service, with those of its file moved over first: each file item is
// stored (the file's is the newer, written while no service answered), and only once all are, the
// file goes. A file that holds no document is left where it is, for the app to set aside; none
// when the service could not be asked or refused an item (then the file stays whole).
std::optional<Value> moveFileIntoService(SessionSecrets& secrets, const std::string& home, const std::string& path) {
    auto stored = secrets.itemsOfHome(home);
    if (!stored) return std::nullopt;
    Value list = listOf(*stored);
    std::optional<KnownFile> none;
    auto files = base::FileManager::defaultManager();
    base::ErrorPtr error;
    auto bytes = files->contentsAtPath(path, &error);
    if (!bytes) return list;
    auto document = base::parseJSON(*bytes);
    if (!document || !document->is_object() || !base::arrayFor(*document, "items")) return list;
    Items moving = readStore(path, none);
    for (const auto& item : *moving.list) {
        auto entry = itemOf(item);
        if (!secrets.store(home, entry)) return std::nullopt;
        std::erase_if(list.get_ref<Value::array_t&>(),
                      [&](const Value& old) { return matches(old, entry.service, entry.account); });
        list.push_back(item);
    }
    files->removeItemAtPath(path);
    return list;
}

// Says once per home that its secrets lie in the clear: on the console, for the user, never in a
// log a hook would carry elsewhere (the SDK's goes to its QA service).
void sayStoredUnencrypted(const std::string& path, const char* why) {
    base::logToConsole(base::format("Keychain: %s; secrets are stored unencrypted in %@", std::string(why), path));
}

// The place of the store at `path` (under the store's lock): settled at its first use, and again
// when the service's bus has gone.
Place& placeOf(Store& state, const std::string& path) {
    auto found = state.places.find(path);
    if (found != state.places.end() && (!found->second.secrets || found->second.secrets->isConnected()))
        return found->second;
    // Every home on a bus that went is settled anew, and lets go of it, so that the bus the session
    // names now is reached afresh.
    std::erase_if(state.places,
                  [](const auto& entry) { return entry.second.secrets && !entry.second.secrets->isConnected(); });
    Place place;
    std::error_code error;
    fs::path home = fs::weakly_canonical(homeOfStorePath(path), error);
    place.home = error ? homeOfStorePath(path).string() : home.string();
    place.secrets = SessionSecrets::onSessionBus();
    if (place.secrets) {
        if (auto list = moveFileIntoService(*place.secrets, place.home, path)) {
            state.known = KnownFile{path, {}, std::make_shared<const Value>(std::move(*list)), true};
        } else {
            place.secrets.reset();
            place.serviceUnread = true;
            sayStoredUnencrypted(path, "the Secret Service could not be used");
        }
    } else {
        sayStoredUnencrypted(path, "no Secret Service on the session bus");
    }
    return state.places[path] = std::move(place);
}

// The items of a home kept in the service (under the store's lock).
Items serviceItems(Store& state, const std::string& path, const Place& place) {
    if (state.known && state.known->inService && state.known->path == path) return Items{true, state.known->list};
    auto stored = place.secrets->itemsOfHome(place.home);
    if (!stored) return Items{};
    auto list = std::make_shared<const Value>(listOf(*stored));
    state.known = KnownFile{path, {}, list, true};
    return Items{true, list};
}

// The items as the latest change left them (under the store's lock).
Items currentItems(Store& state, const std::string& path) {
    if (state.unsaved && state.unsaved->path == path) return Items{true, state.unsaved->list};
    const Place& place = placeOf(state, path);
    if (place.secrets) return serviceItems(state, path, place);
    return readStore(path, state.known);
}

// Brings the service from `before` (none: as it holds the home now) to `after`, item by item.
bool writeToService(const Place& place, List before, const Value& after) {
    if (!before) {
        auto stored = place.secrets->itemsOfHome(place.home);
        if (!stored) return false;
        before = std::make_shared<const Value>(listOf(*stored));
    }
    bool written = true;
    for (const auto& item : after) {
        auto entry = itemOf(item);
        auto old = std::find_if(before->begin(), before->end(),
                                [&](const Value& v) { return matches(v, entry.service, entry.account); });
        if (old != before->end() && base::stringFor(*old, "password") == entry.password) continue;
        written = place.secrets->store(place.home, entry) && written;
    }
    for (const auto& item : *before) {
        auto entry = itemOf(item);
        bool kept = std::any_of(after.begin(), after.end(),
                                [&](const Value& v) { return matches(v, entry.service, entry.account); });
        if (!kept) written = place.secrets->remove(place.home, entry.service, entry.account) && written;
    }
    return written;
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
        const Place place = placeOf(state, batch.path);
        List before;
        if (state.known && state.known->inService && state.known->path == batch.path) before = state.known->list;
        lock.unlock();
        std::optional<std::string> text;
        bool written = false;
        if (place.secrets) {
            written = writeToService(place, before, *batch.list);
        } else {
            text = documentText(*batch.list);
            written = text && writeStore(batch.path, *text);
        }
        lock.lock();
        state.writing = false;
        if (written) {
            state.outcomes[batchEnd] = true;
            state.settledThrough = batchEnd;
            state.known = KnownFile{batch.path, text.value_or(""), batch.list, place.secrets != nullptr};
            if (state.changes == batchEnd) state.unsaved.reset();
        } else {
            // Changes made meanwhile were built on the lost one: they are lost with it.
            state.outcomes[state.changes] = false;
            state.settledThrough = state.changes;
            state.unsaved.reset();
            // Some of the service's items may have changed: the next read asks it again.
            if (place.secrets) state.known.reset();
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
        if (state.unsaved->list.use_count() > 1) {
            const bool wasIndexed = state.indexed.lock() == state.unsaved->list;
            state.unsaved->list = std::make_shared<Value>(*state.unsaved->list);
            if (wasIndexed) state.indexed = state.unsaved->list;  // the copy keeps every position
        }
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

// The service's length first, so that no two pairs make one key.
std::string keyOf(std::string_view service, std::string_view account) {
    std::string key = std::to_string(service.size());
    key += ':';
    key += service;
    key += account;
    return key;
}

// The positions of the unsaved list's items (under the store's lock), made on first use; none when
// `list` is not the unsaved list or two of its items share a key (then each is compared).
std::unordered_map<std::string, size_t>* positionsIn(Store& state, const Value& list) {
    if (!state.unsaved || state.unsaved->list.get() != &list) return nullptr;
    if (state.indexed.lock() == state.unsaved->list) return &state.positions;
    state.indexed.reset();
    state.positions.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        const Value* service = base::find(list[i], "service");
        const Value* account = base::find(list[i], "account");
        if (!service || !account || !service->is_string() || !account->is_string()) continue;
        auto key = keyOf(service->get_ref<const std::string&>(), account->get_ref<const std::string&>());
        if (!state.positions.emplace(std::move(key), i).second) {
            state.positions.clear();
            return nullptr;
        }
    }
    state.indexed = state.unsaved->list;
    return &state.positions;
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
    auto* positions = positionsIn(state, list);
    if (positions) {
        if (auto at = positions->find(keyOf(service, account)); at != positions->end()) {
            list[at->second]["password"] = password;
            replaced = true;
        }
    } else {
        for (auto& item : list) {
            if (matches(item, service, account)) {
                item["password"] = password;
                replaced = true;
            }
        }
    }
    if (!replaced) {
        Value item = Value::object();
        item["service"] = service;
        item["account"] = account;
        item["password"] = password;
        list.push_back(std::move(item));
        if (positions) positions->emplace(keyOf(service, account), list.size() - 1);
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
    auto& list = editableList(state, path, std::move(items)).get_ref<Value::array_t&>();
    // One pass: the items kept move up, and where each removed one stood is noted.
    std::vector<size_t> removed;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (gone(list[i])) {
            removed.push_back(i);
        } else {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.resize(kept);
    // The items after a removed one moved up: their positions follow, without reading every item.
    if (state.indexed.lock() == state.unsaved->list) {
        for (auto at = state.positions.begin(); at != state.positions.end();) {
            auto below = std::lower_bound(removed.begin(), removed.end(), at->second);
            if (below != removed.end() && *below == at->second) {
                at = state.positions.erase(at);
            } else {
                at->second -= static_cast<size_t>(below - removed.begin());
                ++at;
            }
        }
    }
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
    if (auto* positions = positionsIn(state, *items.list)) {
        auto at = positions->find(keyOf(service, account));
        if (at == positions->end()) return std::nullopt;
        return base::stringFor((*items.list)[at->second], "password");
    }
    for (const auto& item : *items.list)
        if (matches(item, service, account)) return base::stringFor(item, "password");
    return std::nullopt;
}

bool Keychain::canBeRead() {
    std::string path = storePath();
    if (path.empty()) return false;
    Store& state = store();
    std::lock_guard lock(state.mutex);
    if (placeOf(state, path).serviceUnread) return false;
    return currentItems(state, path).readable;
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
