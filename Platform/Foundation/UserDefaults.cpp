#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace base {

namespace fs = std::filesystem;

namespace {

// One suite's values, shared by every object of the suite.
struct Domain {
    std::mutex mutex;
    std::string path;
    bool loaded = false;
    bool dirty = false;
    Value stored = Value::object();
    Value registered = Value::object();

    void loadLocked() {
        stored = Value::object();
        if (auto bytes = FileManager::defaultManager()->contentsAtPath(path)) {
            auto parsed = parseJSON(*bytes);
            if (parsed && parsed->is_object()) stored = std::move(*parsed);
        }
        loaded = true;
        dirty = false;
    }

    void ensureLoadedLocked() {
        if (!loaded) loadLocked();
    }

    bool writeLocked() {
        std::string text;
        try {
            text = stored.dump(2);
        } catch (const std::exception&) {
            return false;
        }
        auto files = FileManager::defaultManager();
        files->createDirectoryAtPath(fs::path(path).parent_path().string());
        dirty = !files->writeAtomically(path, text);
        return !dirty;
    }
};

struct Domains {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Domain>> byPath;
};

Domains& domains() {
    static Domains& d = *new Domains;  // never destroyed: threads read it while the process quits
    return d;
}

std::shared_ptr<Domain> domainAt(const std::string& path) {
    auto& all = domains();
    std::lock_guard lock(all.mutex);
    auto& domain = all.byPath[path];
    if (!domain) {
        domain = std::make_shared<Domain>();
        domain->path = path;
    }
    return domain;
}

std::string encodeSuiteName(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || (c == '.' && i > 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

bool isUTF8(const Value& value) {
    try {
        (void)value.dump();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<double> leadingNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(start, &end);
    if (end == start || errno == ERANGE) return std::nullopt;
    return d;
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    static const auto& defaults = *new std::shared_ptr<UserDefaults>(
        std::make_shared<UserDefaults>());  // never destroyed: threads read it while the process quits
    return defaults;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name) {
    return std::make_shared<UserDefaults>(name);
}

std::string UserDefaults::standardSuiteName() {
    if (auto identifier = Bundle::mainBundle()->bundleIdentifier()) return *identifier;
    return AppHome::appName();
}

std::string UserDefaults::pathForSuite(const std::string& name) {
    std::string suite = name.empty() ? standardSuiteName() : name;
    return (fs::path(libraryDirectory()) / "Preferences" / (encodeSuiteName(suite) + ".json")).string();
}

UserDefaults::UserDefaults(std::string suiteName) : suiteName_(std::move(suiteName)) {}

std::string UserDefaults::suiteName() const { return suiteName_.empty() ? standardSuiteName() : suiteName_; }

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
    auto domain = domainAt(pathForSuite(suiteName_));
    std::lock_guard lock(domain->mutex);
    domain->ensureLoadedLocked();
    if (const Value* value = find(domain->stored, key)) return *value;
    if (const Value* value = find(domain->registered, key)) return *value;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return value->dump();
    return std::nullopt;
}

long long UserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    if (value->is_number_integer()) return value->get<long long>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    std::optional<double> d;
    if (value->is_number_float()) d = value->get<double>();
    if (value->is_string()) d = leadingNumber(value->get<std::string>());
    if (!d || !(*d > -9.2e18 && *d < 9.2e18)) return 0;
    return static_cast<long long>(*d);
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return leadingNumber(value->get<std::string>()).value_or(0);
    return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        std::string text = value->get<std::string>();
        if (text == "YES" || text == "yes" || text == "true" || text == "TRUE") return true;
        return leadingNumber(text).value_or(0) != 0;
    }
    return false;
}

void UserDefaults::setObject(const Value& value, const std::string& key) {
    if (value.is_null()) {
        removeObjectForKey(key);
        return;
    }
    if (!isUTF8(value) || !isUTF8(Value(key))) return;
    auto domain = domainAt(pathForSuite(suiteName_));
    std::lock_guard lock(domain->mutex);
    domain->ensureLoadedLocked();
    // The file already says so, to the byte (a value set again at each launch): no write, and no
    // wait for the disk. Compared as written, so that 5 and 5.0 stay apart.
    if (!domain->dirty) {
        auto stored = domain->stored.find(key);
        if (stored != domain->stored.end() && stored->dump() == value.dump()) return;
    }
    domain->stored[key] = value;
    domain->writeLocked();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    auto domain = domainAt(pathForSuite(suiteName_));
    std::lock_guard lock(domain->mutex);
    domain->ensureLoadedLocked();
    if (domain->stored.erase(key) > 0) domain->writeLocked();
}

void UserDefaults::registerDefaults(const Value& dictionary) {
    if (!dictionary.is_object()) return;
    auto domain = domainAt(pathForSuite(suiteName_));
    std::lock_guard lock(domain->mutex);
    for (const auto& [key, value] : dictionary.items()) domain->registered[key] = value;
}

void UserDefaults::removePersistentDomain(const std::string& name) {
    std::string path = pathForSuite(name);
    auto domain = domainAt(path);
    std::lock_guard lock(domain->mutex);
    domain->stored = Value::object();
    domain->loaded = true;
    domain->dirty = false;
    FileManager::defaultManager()->removeItemAtPath(path);
}

bool UserDefaults::synchronize() {
    auto domain = domainAt(pathForSuite(suiteName_));
    std::lock_guard lock(domain->mutex);
    if (domain->loaded && domain->dirty) return domain->writeLocked();
    domain->loadLocked();
    return true;
}

std::string UserDefaults::description() const { return format("<%@: suite %@>", className(), suiteName()); }

}  // namespace base
