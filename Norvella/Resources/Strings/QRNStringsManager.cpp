/*
 * Turns an English key into text by picking a language table, then falling back to the default
 * table and at last to the key itself. The language comes from an installed provider or, without
 * one, from the environment variables. Both providers are process-wide and share one mutex, while
 * each manager guards its own table pointer with another.
 */
#include "Norvella/Resources/Strings/QRNStringsManager.h"

#include "Platform/Foundation/Environment.h"

#include <algorithm>
#include <cstdlib>

namespace qrn {

namespace {

// Guards both provider slots. It is held only to copy or replace a provider, not while one runs.
std::mutex providerMutex;

QRNStringsManager::SharedManagerProvider& sharedProvider() {
    static auto& provider =
        *new QRNStringsManager::SharedManagerProvider;  // never destroyed: threads read it while the process quits
    return provider;
}

QRNStringsManager::PreferredLanguagesProvider& languagesProvider() {
    static auto& provider =
        *new QRNStringsManager::PreferredLanguagesProvider;  // never destroyed: threads read it while the process quits
    return provider;
}

// "de_DE.UTF-8" -> "de-DE"; the POSIX locale names no language.
std::optional<std::string> languageCodeFromLocaleName(std::string name) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// LANGUAGE may list several languages and is used if at least one entry names a language.
// Otherwise the locale variables supply one code at most.
std::vector<std::string> environmentLanguages() {
    std::vector<std::string> codes;
    if (auto list = base::environmentVariable("LANGUAGE"); list && !list->empty()) {
        const std::string& text = *list;
        size_t start = 0;
        // The bound includes the end of the text, so a trailing ":" yields one more, empty piece,
        // which the conversion drops. "de_DE:en" gives "de-DE" from 0 to 5, then "en" from 6 to 8,
        // and start becomes 9.
        while (start <= text.size()) {
            size_t end = text.find(':', start);
            if (end == std::string::npos) end = text.size();
            if (auto code = languageCodeFromLocaleName(text.substr(start, end - start))) codes.push_back(*code);
            start = end + 1;
        }
        if (!codes.empty()) return codes;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = base::environmentVariable(variable); value && !value->empty()) {
            if (auto code = languageCodeFromLocaleName(*value)) codes.push_back(*code);
            // The first variable that is set and not empty decides, even if it names no language:
            // LC_ALL=C with LANG=de_DE gives an empty list.
            break;
        }
    }
    return codes;
}

}  // namespace

QRNStringsManager::QRNStringsManager(QRNStringsTablePtr stringsTable) : stringsTable_(std::move(stringsTable)) {}

std::shared_ptr<QRNStringsManager> QRNStringsManager::sharedManager() {
    SharedManagerProvider provider;
    {
        std::lock_guard lock(providerMutex);
        provider = sharedProvider();
    }
    // Called on the copy after the lock is released, because a provider that came back to this
    // class would otherwise block on the same mutex.
    return provider ? provider() : nullptr;
}

void QRNStringsManager::setSharedManagerProvider(SharedManagerProvider provider) {
    std::lock_guard lock(providerMutex);
    sharedProvider() = std::move(provider);
}

void QRNStringsManager::setPreferredLanguagesProvider(PreferredLanguagesProvider provider) {
    std::lock_guard lock(providerMutex);
    languagesProvider() = std::move(provider);
}

std::vector<std::string> QRNStringsManager::preferredLanguages() {
    PreferredLanguagesProvider provider;
    {
        std::lock_guard lock(providerMutex);
        provider = languagesProvider();
    }
    return provider ? provider() : environmentLanguages();
}

QRNStringsTablePtr QRNStringsManager::stringsTable() const {
    std::lock_guard lock(mutex_);
    return stringsTable_;
}

void QRNStringsManager::setStringsTable(QRNStringsTablePtr stringsTable) {
    std::lock_guard lock(mutex_);
    stringsTable_ = std::move(stringsTable);
}

std::string QRNStringsManager::localizedString(const std::string& key) const {
    std::optional<std::string> chosen;
    if (auto table = stringsTable()) {
        auto available = table->availableLocalizations();
        // Every available language in the list replaces the previous choice: the last one wins.
        for (const auto& language : preferredLanguages()) {
            // Codes must match exactly, so "de-DE" does not select a table stored under "de".
            if (std::find(available.begin(), available.end(), language) != available.end()) chosen = language;
        }
    }
    return localizedString(key, chosen);
}

// A locale without a table of its own is treated like no locale and gets the default table.
std::string QRNStringsManager::localizedString(const std::string& key, const std::optional<std::string>& locale) const {
    auto table = stringsTable();
    if (!table) return key;
    // The raw pointers stay valid because the local shared pointer keeps the table object alive,
    // even if setStringsTable replaces it meanwhile.
    const QRNStringsDictionary* defaultTable = table->defaultTable().get();
    const QRNStringsDictionary* chosen = defaultTable;
    if (locale) {
        auto it = table->localizationsTable().find(*locale);
        if (it != table->localizationsTable().end()) chosen = it->second.get();
    }
    if (chosen) {
        if (auto it = chosen->find(key); it != chosen->end()) return it->second;
    }
    // If the default table was the one searched, a second search could not find more.
    if (chosen == defaultTable || !defaultTable) return key;
    auto it = defaultTable->find(key);
    return it != defaultTable->end() ? it->second : key;
}

std::string QRNLocalizedString(const std::string& key) {
    auto manager = QRNStringsManager::sharedManager();
    return manager ? manager->localizedString(key) : key;
}

}  // namespace qrn
