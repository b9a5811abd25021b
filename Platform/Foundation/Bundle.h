#pragma once
// A bundle: a folder holding "Info.json" (the information dictionary) and resources found by name
// and extension. The main bundle is "<executable dir>/<executable name>.bundle" (in the build tree),
// else "<prefix>/share/orvenda/<executable name>.bundle" for a program installed in "<prefix>/bin",
// unless the host set another folder or the environment variable ORVENDA_BUNDLE names one. A
// missing folder gives an empty bundle: no information, no resources.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace base {

inline constexpr const char* BundleIdentifierKey = "CFBundleIdentifier";
inline constexpr const char* BundleVersionKey = "CFBundleVersion";
inline constexpr const char* BundleShortVersionStringKey = "CFBundleShortVersionString";

class Bundle : public Object {
public:
    // Reads the information dictionary once; a missing or damaged "Info.json" reads as empty.
    explicit Bundle(std::string path);

    static std::shared_ptr<Bundle> mainBundle();
    // An empty path returns to the environment or the folder beside the executable.
    static void setMainBundlePath(std::string path);
    // The bundle at a folder, or nullptr when there is no folder there.
    static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);

    const std::string& bundlePath() const { return path_; }
    // The full path of "name.extension" in the bundle folder (or in `subdirectory` of it), or none
    // when there is no such file. An empty extension takes `name` as the whole file name. Names
    // that would leave the bundle ("..") find nothing.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& extension,
                                               const std::string& subdirectory = {}) const;

    // Always a dictionary.
    const Value& infoDictionary() const { return info_; }
    // nullptr when the key is missing.
    const Value* objectForInfoDictionaryKey(const std::string& key) const;
    // The "CFBundleIdentifier" text, or none.
    std::optional<std::string> bundleIdentifier() const;
    // The text of the key in the string table "<table>.json" (a dictionary; no table: "Localizable"),
    // read at each call. A key it lacks answers the value, or the key itself when the value is empty.
    std::string localizedStringForKey(const std::string& key, const std::string& value = {},
                                      const std::optional<std::string>& table = std::nullopt) const;

    std::string description() const override;

private:
    std::string path_;
    Value info_;
};

}  // namespace base
