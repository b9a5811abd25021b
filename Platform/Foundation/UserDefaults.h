#pragma once
// User defaults: small values by key, kept per suite in one JSON file,
// "<home>/Library/Preferences/<encoded suite name>.json", written atomically on every change.
// Registered defaults form a layer under the stored values that is never written to disk.
//
// Objects of one suite share their values (and registered defaults), so a new object of a suite
// sees what another one stored. A damaged or half-cut file reads as an empty suite. Thread-safe.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace base {

class UserDefaults : public Object {
public:
    // The app's own suite, named by the main bundle's identifier, or by the app name without one.
    static std::shared_ptr<UserDefaults> standard();
    // A new object on each call; an empty name is the standard suite.
    static std::shared_ptr<UserDefaults> suite(const std::string& name);
    static std::string standardSuiteName();
    // The file that keeps a suite (the suite name percent-encoded, so it never leaves the folder).
    static std::string pathForSuite(const std::string& name);

    explicit UserDefaults(std::string suiteName = {});

    // The suite this object reads and writes (the standard suite's name when made without one).
    std::string suiteName() const;

    // Stored value, else registered default, else none.
    std::optional<Value> objectForKey(const std::string& key) const;
    // A text, or a number's text.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers, booleans (1/0) and numeric text convert; anything else is 0.
    long long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // true for true, a non-zero number, or the text "YES"/"yes"/"true"/"TRUE"/a non-zero number.
    bool boolForKey(const std::string& key) const;

    // A null value removes the key. Text that is not UTF-8 is refused (the earlier value stays).
    void setObject(const Value& value, const std::string& key);
    void setString(const std::string& text, const std::string& key) { setObject(Value(text), key); }
    void setInteger(long long number, const std::string& key) { setObject(Value(number), key); }
    void setDouble(double number, const std::string& key) { setObject(Value(number), key); }
    void setBool(bool flag, const std::string& key) { setObject(Value(flag), key); }
    void removeObjectForKey(const std::string& key);

    // Adds the dictionary's entries to the registered layer of this suite (memory only).
    void registerDefaults(const Value& dictionary);

    // Removes every stored value of the suite named `name` and its file.
    void removePersistentDomain(const std::string& name);

    // Writes a change that could not be written yet; otherwise reads the file again, picking up
    // what others wrote. Answers false when a pending change still cannot be written.
    bool synchronize();

    std::string description() const override;

private:
    std::string suiteName_;  // empty: the standard suite, resolved on each use
};

}  // namespace base
