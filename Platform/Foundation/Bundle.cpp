/*
 * Finds a bundle folder and reads its dictionaries, string tables and files. The main bundle is
 * kept in one state shared by the process and guarded by a mutex; its path is worked out again at
 * each request, and a new object is made when that path has changed. The information dictionary is
 * read once at construction, while string tables and resource paths go to the disk at each call.
 * Names from callers pass through one check that keeps them inside the folder.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace base {

namespace fs = std::filesystem;

namespace {

struct MainBundleState {
    std::mutex mutex;
    std::string explicitPath;
    std::shared_ptr<Bundle> bundle;
};

MainBundleState& mainState() {
    static MainBundleState& state = *new MainBundleState;  // never destroyed: threads read it while the process quits
    return state;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Tries the environment, the folder beside the executable, then the installed one: for
// "/opt/x/bin/tool" these last two are "/opt/x/bin/tool.bundle" and
// "/opt/x/share/orvenda/tool.bundle". When neither exists the first is still the answer, and its
// bundle reads as empty.
std::string defaultMainBundlePath() {
    if (auto env = environmentVariable("ORVENDA_BUNDLE"); env && !env->empty()) return *env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.filename().empty()) return {};
    std::string name = exe.filename().string() + ".bundle";
    auto beside = (exe.parent_path() / name).string();
    if (isFolder(beside)) return beside;
    auto installed = (exe.parent_path().parent_path() / "share" / "orvenda" / name).string();
    return isFolder(installed) ? installed : beside;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Judges whole path components, so "a..b" passes while "a/../b" is refused although it would end
// up inside. Absolute paths must be caught too, because joining one to the bundle path with "/"
// would replace that path.
bool leavesFolder(const std::string& relative) {
    if (relative.empty()) return false;
    fs::path p(relative);
    if (p.is_absolute()) return true;
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}

// A JSON dictionary in the bundle folder; an empty one when missing or damaged.
Value readDictionary(const std::string& bundlePath, const std::string& file) {
    // Without this an empty path would make the file name relative to the working directory.
    if (bundlePath.empty()) return Value::object();
    std::ifstream in(fs::path(bundlePath) / file, std::ios::binary);
    if (!in) return Value::object();
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = parseJSON(text.str());
    if (!parsed || !parsed->is_object()) return Value::object();
    return std::move(*parsed);
}

}  // namespace

// path_ is declared before info_ and so is set first; the dictionary must be read through path_,
// as the parameter has been moved from.
Bundle::Bundle(std::string path) : path_(std::move(path)), info_(readDictionary(path_, "Info.json")) {}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::optional<std::string>& table) const {
    std::string name = table && !table->empty() ? *table : "Localizable";
    if (!leavesFolder(name)) {
        if (auto text = stringFor(readDictionary(path_, name + ".json"), key)) return *text;
    }
    return value.empty() ? key : value;
}

std::shared_ptr<Bundle> Bundle::mainBundle() {
    auto& state = mainState();
    std::lock_guard lock(state.mutex);
    std::string path = state.explicitPath.empty() ? defaultMainBundlePath() : state.explicitPath;
    // Callers holding the previous bundle keep it alive through their own pointer.
    if (!state.bundle || state.bundle->bundlePath() != path) state.bundle = std::make_shared<Bundle>(path);
    return state.bundle;
}

void Bundle::setMainBundlePath(std::string path) {
    auto& state = mainState();
    std::lock_guard lock(state.mutex);
    state.explicitPath = std::move(path);
    // Dropping the bundle makes the next request read "Info.json" again, even when the path is the
    // same.
    state.bundle.reset();
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
    if (path.empty() || !isFolder(path)) return nullptr;
    return std::make_shared<Bundle>(path);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& extension,
                                                   const std::string& subdirectory) const {
    if (path_.empty() || name.empty()) return std::nullopt;
    std::string file = name;
    // The extension may come with or without its dot: "png" and ".png" both turn "icon" into
    // "icon.png".
    if (!extension.empty()) file += (extension[0] == '.' ? "" : ".") + extension;
    if (leavesFolder(file) || leavesFolder(subdirectory)) return std::nullopt;
    fs::path full = fs::path(path_);
    if (!subdirectory.empty()) full /= subdirectory;
    full /= file;
    if (!isFile(full.string())) return std::nullopt;
    return full.string();
}

const Value* Bundle::objectForInfoDictionaryKey(const std::string& key) const { return find(info_, key); }

std::optional<std::string> Bundle::bundleIdentifier() const {
    auto identifier = stringFor(info_, BundleIdentifierKey);
    if (identifier && identifier->empty()) return std::nullopt;
    return identifier;
}

std::string Bundle::description() const { return format("%@ <%@>", className(), path_); }

}  // namespace base
