#pragma once
// The theme's images by name for the current screen. A finished image is kept in memory under its
// name; its PNG data, reduced to the screen's scale, in a file of that name in the images folder
// "QRNFrameworkAssets" of the SDK base folder, so a theme's Base64 text is decoded once per device.
// The factory never creates that folder (the image-assets migration does). The QA module keeps
// one factory per injector; elsewhere each lookup gets a new one. Main thread only.

#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/UI/Presentation/QRNThemeProtocol.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Screen.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace qrn {

// Finished images by name; safe to use from any thread. Entries may be dropped at any time and are
// then made again.
class QRNImageCache : public base::Object {
public:
    gfx::ImagePtr objectForKey(const std::string& key) const;
    void setObject(gfx::ImagePtr image, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, gfx::ImagePtr> images_;
};

class QRNImageFactory : public base::Object {
public:
    static constexpr const char* ImagesFolderName = "QRNFrameworkAssets";

    static di::Requirements injectionRequires() {
        return {di::property("imagesCache", &QRNImageFactory::imagesCache),
                di::property("notificationCenter", &QRNImageFactory::notificationCenter),
                di::property("screen", &QRNImageFactory::screen),
                di::property("fileManager", &QRNImageFactory::fileManager),
                di::property("fileManagerService", &QRNImageFactory::fileManagerService)};
    }

    // From the memory cache, else from the data for the name at the screen's scale (then cached);
    // none when neither the images folder nor the theme has the name. The theme may be none.
    virtual gfx::ImagePtr imageNamed(const std::string& name, const std::shared_ptr<QRNThemeProtocol>& theme);
    // The PNG data for the name: the images folder's file as it is, else the theme's text for the
    // part of the name before its first "." decoded, reduced from scale 3 to the screen's scale
    // and written to that file (a failed write is ignored). None when neither has an image.
    virtual std::optional<std::string> dataForImageName(const std::string& name,
                                                        const std::shared_ptr<QRNThemeProtocol>& theme);
    std::string imagesFolderPath() const;
    // None for a name that is not a plain file name ("", ".", "..", or with "/"): such a name is
    // never read from or written to the disk.
    std::optional<std::string> filePathForName(const std::string& name) const;

    // A plain instance works too: its own cache, the default file manager, the main screen.
    std::shared_ptr<QRNImageCache> imagesCache = std::make_shared<QRNImageCache>();
    std::shared_ptr<base::NotificationCenter> notificationCenter;
    // The main screen when none is given.
    std::shared_ptr<ui::Screen> screen;
    std::shared_ptr<base::FileManager> fileManager = base::FileManager::defaultManager();
    std::shared_ptr<QRNFileManagerService> fileManagerService;

private:
    double screenScale() const;
};

}  // namespace qrn
