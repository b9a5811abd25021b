#pragma once
// Small fixtures of the SDK tests: the edition's strings as the shared strings table, and the
// platform log captured line by line.

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Resources/Strings/QRNZEVStrings.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qrntest {

// Installs a shared strings manager with the edition's table and English as the preferred language.
class EditionStrings {
public:
    EditionStrings() : manager_(std::make_shared<qrn::QRNStringsManager>(std::make_shared<qrn::QRNZEVStrings>())) {
        qrn::QRNStringsManager::setSharedManagerProvider([manager = manager_] { return manager; });
        qrn::QRNStringsManager::setPreferredLanguagesProvider([] { return std::vector<std::string>{"en"}; });
    }
    ~EditionStrings() {
        qrn::QRNStringsManager::setSharedManagerProvider(nullptr);
        qrn::QRNStringsManager::setPreferredLanguagesProvider(nullptr);
    }
    EditionStrings(const EditionStrings&) = delete;
    EditionStrings& operator=(const EditionStrings&) = delete;

    const std::shared_ptr<qrn::QRNStringsManager>& manager() const { return manager_; }

private:
    std::shared_ptr<qrn::QRNStringsManager> manager_;
};

// Takes the platform log's lines for its lifetime.
class LogCapture {
public:
    LogCapture() {
        base::setLogHook([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { base::setLogHook(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& line) const {
        auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    size_t count(const std::string& line) const {
        auto all = lines();
        return static_cast<size_t>(std::count(all.begin(), all.end(), line));
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A main bundle whose information dictionary is the given one, in a fresh home; on the way out the
// settings locks it caused are released and the main bundle is the default one again.
class InfoPlist {
public:
    explicit InfoPlist(const base::Value& info) {
        const std::string folder = home_.pathFor("Host.bundle");
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Info.json") << base::toJSONString(info);
        base::Bundle::setMainBundlePath(folder);
    }
    ~InfoPlist() {
        qrn::QRNInternalSettings(qrn::QRNInternalSettings::PlainTag{}).revertSettersForMappedProperties();
        base::Bundle::setMainBundlePath("");
    }
    InfoPlist(const InfoPlist&) = delete;
    InfoPlist& operator=(const InfoPlist&) = delete;

private:
    testsupport::TempHome home_;
};

}  // namespace qrntest
