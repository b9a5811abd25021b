/*
 * Builds two kinds of about screen in code and fills them from the main bundle. In both, loadView
 * creates the views and viewDidLoad sets the title and then loads the content, so the setup
 * methods can rely on views that already exist. The licence screen joins a folder's files into one
 * long text and measures it at each layout; the document screen hands an HTML file to a web view.
 */
#include "Shared/Views/Settings/AboutViewControllers.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/UIKit/Screen.h"
#include "Shared/Application/UIFont+System.h"

namespace vko {

namespace {
constexpr double AboutTextInset = 12;
}  // namespace

void OpenSourceViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(gfx::Color::whiteColor());
    scroll_ = ui::ScrollView::make(root->bounds());
    scroll_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(scroll_);
    licenseText = std::make_shared<ui::TextView>();
    licenseText->setEditable(false);
    licenseText->setFont(systemFontOfSize(13));
    licenseText->setTextContainerInset({AboutTextInset, AboutTextInset, AboutTextInset, AboutTextInset});
    licenseText->setText("No licence texts are bundled with this build.");
    licenseText->setAccessibilityLabel("Open Source Licenses Text");
    scroll_->addSubview(licenseText);
    setView(root);
}

void OpenSourceViewController::viewDidLoad() {
    setTitle("Open Source Licenses");
    setupLicenseView();
}

void OpenSourceViewController::viewDidLayoutSubviews() {
    // The text view does not scroll: it is as tall as its text, inside a scroll view.
    double width = view()->bounds().width();
    // The bound of 1e7 is there only so that it does not limit the measurement. The height found
    // goes into both the frame and the content size, which lets the scroll view reach the last
    // line.
    double height = licenseText->sizeThatFits({width, 1e7}).height;
    licenseText->setFrame({0, 0, width, height});
    scroll_->setContentSize({width, height});
}

void OpenSourceViewController::setupLicenseView() {
    auto files = base::FileManager::defaultManager();
    std::string folder = base::Bundle::mainBundle()->bundlePath() + "/" + OpenSourceLicensesFolder;
    auto names = files->contentsOfDirectoryAtPath(folder);
    if (!names || names->empty()) return;
    std::string text;
    for (const auto& name : *names) {
        // "zlib.txt" gives the heading "zlib". The length check keeps the unsigned subtraction
        // from wrapping, so a name of four characters or fewer gets an empty heading.
        text += name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
        text += "\n";
        // A file that cannot be read leaves its heading with no text below it, and the loop goes
        // on.
        text += files->contentsAtPath(folder + "/" + name).value_or("");
        text += "\n\n\n";
    }
    licenseText->setAttributedText(gfx::AttributedString(text));
}

BundleDocumentViewController::BundleDocumentViewController(std::string title, std::string resource)
    : title_(std::move(title)), resource_(std::move(resource)) {}

void BundleDocumentViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(gfx::Color::whiteColor());
    webview = ui::WebView::make(root->bounds());
    webview->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    webview->setAccessibilityLabel(title_ + " Text");
    root->addSubview(webview);
    setView(root);
}

void BundleDocumentViewController::viewDidLoad() {
    setTitle(title_);
    setupWebView();
}

void BundleDocumentViewController::setupWebView() {
    auto path = base::Bundle::mainBundle()->pathForResource(resource_, "html");
    // With no such resource the screen keeps its title and an empty web view.
    if (!path) return;
    webview->loadRequest(base::URLRequest("file://" + *path));
}

}  // namespace vko
