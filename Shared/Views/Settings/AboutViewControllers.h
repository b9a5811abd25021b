#pragma once
// The about screens the settings open: the open-source licence texts (every file of the bundle
// folder "OpenSourceLicenses", joined), the maker's licence ("ZEV_License_en") and the release
// notes ("VersionChangelog"). The two documents are HTML of the bundle, shown as text.

#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/TextView.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/WebView.h"

#include <memory>
#include <string>

namespace vko {

inline constexpr const char* OpenSourceLicensesFolder = "OpenSourceLicenses";

class OpenSourceViewController : public ui::ViewController {
public:
    static constexpr const char* SceneIdentifier = "openSourceViewController";

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // Each file's name less its last four characters, a line feed, its text and three line feeds,
    // in the order the folder lists them; with no files the view keeps its own text.
    void setupLicenseView();

    std::shared_ptr<ui::TextView> licenseText;

private:
    std::shared_ptr<ui::ScrollView> scroll_;
};

// A screen that shows one HTML document of the bundle in a web view.
class BundleDocumentViewController : public ui::ViewController {
public:
    BundleDocumentViewController(std::string title, std::string resource);
    void loadView() override;
    void viewDidLoad() override;
    void setupWebView();

    std::shared_ptr<ui::WebView> webview;

private:
    std::string title_;
    std::string resource_;
};

class ZEVLicenseViewController : public BundleDocumentViewController {
public:
    static constexpr const char* SceneIdentifier = "ZEVLicenseViewController";
    ZEVLicenseViewController() : BundleDocumentViewController("ZEV License", "ZEV_License_en") {}
};

class VersionViewController : public BundleDocumentViewController {
public:
    static constexpr const char* SceneIdentifier = "versionViewController";
    VersionViewController() : BundleDocumentViewController("Release Notes", "VersionChangelog") {}
};

}  // namespace vko
