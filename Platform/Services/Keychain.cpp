#include "Platform/Services/Keychain.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Value.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

namespace sys {

namespace fs = std::filesystem;
using base::Value;

namespace {

constexpr unsigned FileMode = 0600;
constexpr unsigned FolderMode = 0700;

std::mutex& storeMutex() {
    static std::mutex mutex;
    return mutex;
}

struct Items {
    bool readable = false;
    Value list = Value::array();
};

// A missing file is an empty store; a damaged one too (an atomic write never leaves one, so only
// outside damage does, and its contents are lost either way). A file that exists but cannot be read
// is not overwritten.
Items readStore(const std::string& path) {
    Items items;
    base::ErrorPtr error;
    auto bytes = base::FileManager::defaultManager()->contentsAtPath(path, &error);
    if (!bytes) {
        items.readable = error && error->code() == ENOENT;
        return items;
    }
    items.readable = true;
    auto document = base::parseJSON(*bytes);
    if (!document || !document->is_object()) return items;
    if (const Value* list = base::arrayFor(*document, "items")) {
        for (const auto& item : *list) {
            if (base::stringFor(item, "service") && base::stringFor(item, "account") &&
                base::stringFor(item, "password"))
                items.list.push_back(item);
        }
    }
    return items;
}

bool writeStore(const std::string& path, const Value& list) {
    Value document = Value::object();
    document["items"] = list;
    std::string text;
    try {
        text = document.dump();  // strict: text that is not UTF-8 fails instead of being altered
    } catch (const std::exception&) {
        return false;
    }
    fs::path folder = fs::path(path).parent_path();
    auto files = base::FileManager::defaultManager();
    if (!files->createDirectoryAtPath(folder.string())) return false;
    ::chmod(folder.c_str(), FolderMode);
    return files->writeAtomically(path, text, nullptr, FileMode);
}

bool matches(const Value& item, const std::string& service, const std::string& account) {
    return base::stringFor(item, "service") == service && base::stringFor(item, "account") == account;
}

}  // namespace

std::string Keychain::storePath() {
    std::string library = base::libraryDirectory();
    if (library.empty()) return {};
    return (fs::path(library) / "Keychains" / "keychain.json").string();
}

bool Keychain::setPassword(const std::string& password, const std::string& service, const std::string& account) {
    std::string path = storePath();
    if (path.empty()) return false;
    std::lock_guard lock(storeMutex());
    Items items = readStore(path);
    if (!items.readable) return false;
    bool replaced = false;
    for (auto& item : items.list) {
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
        items.list.push_back(std::move(item));
    }
    return writeStore(path, items.list);
}

std::optional<std::string> Keychain::passwordForService(const std::string& service, const std::string& account) {
    std::string path = storePath();
    if (path.empty()) return std::nullopt;
    std::lock_guard lock(storeMutex());
    for (const auto& item : readStore(path).list)
        if (matches(item, service, account)) return base::stringFor(item, "password");
    return std::nullopt;
}

bool Keychain::deletePasswordForService(const std::string& service, const std::string& account) {
    std::string path = storePath();
    if (path.empty()) return false;
    std::lock_guard lock(storeMutex());
    Items items = readStore(path);
    if (!items.readable) return false;
    Value kept = Value::array();
    for (auto& item : items.list)
        if (!matches(item, service, account)) kept.push_back(std::move(item));
    if (kept.size() == items.list.size()) return false;
    return writeStore(path, kept);
}

bool Keychain::deleteAllPasswordsForService(const std::string& service) {
    std::string path = storePath();
    if (path.empty()) return false;
    std::lock_guard lock(storeMutex());
    Items items = readStore(path);
    if (!items.readable) return false;
    Value kept = Value::array();
    for (auto& item : items.list)
        if (base::stringFor(item, "service") != service) kept.push_back(std::move(item));
    if (kept.size() == items.list.size()) return true;
    return writeStore(path, kept);
}

}  // namespace sys
