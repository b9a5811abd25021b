/*
 * Finds an image in three stages: the in-memory map, then a file in the base folder, then the
 * current theme's Base64 text, whose decoded PNG is written back as that file. imageNamed adds the
 * map on top of dataForImageName, which reads files and the theme. A miss is not remembered, so a
 * name without an image is tried again at the next call. Once a file exists it is used before the
 * theme, even after a different theme is installed.
 */
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"

#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Screen.h"

#include <cmath>
#include <map>

namespace qly {

namespace {

// Without a main screen the scale counts as 1, which also selects the small variants in
// dataForImageName.
double qlyMainScreenScale() {
    auto screen = ui::Screen::mainScreen();
    return screen ? screen->scale() : 1.0;
}

// Made on first use, when the class also starts to empty it on every memory warning.
std::map<std::string, gfx::ImagePtr>& qlyImageCache() {
    // The map is never deleted, so the observer can still reach it during shutdown. The
    // initialiser runs once, hence one observer per process.
    static std::map<std::string, gfx::ImagePtr>* cache = [] {
        auto* images = new std::map<std::string, gfx::ImagePtr>();
        base::NotificationCenter::defaultCenter().addObserver(
            base::ApplicationDidReceiveMemoryWarningNotification, nullptr, nullptr,
            [](const base::Notification&) { QLYImageFactory::didFireMemoryWarning(); });
        return images;
    }();
    return *cache;
}

int qlyBase64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

gfx::ImagePtr QLYImageFactory::imageNamed(const std::string& name) {
    base::assertMainThread();
    auto& cache = qlyImageCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto data = dataForImageName(name);
    if (!data) return nullptr;
    auto image = gfx::Image::fromData(*data, qlyMainScreenScale());
    if (!image) return nullptr;
    cache[name] = image;
    return image;
}

std::optional<std::string> QLYImageFactory::dataForImageName(const std::string& name) {
    base::assertMainThread();
    auto files = base::FileManager::defaultManager();
    std::string path = documentsDirectory() + "/" + name;
    if (files->fileExistsAtPath(path)) return files->contentsAtPath(path);

    auto theme = QLYThemeManager::currentTheme();
    if (!theme) return std::nullopt;
    // "button.png" gives "button"; without a dot, find returns npos and substr keeps the whole
    // name.
    std::string baseName = name.substr(0, name.find('.'));
    std::string data = dataFromBase64String(theme->imageStringForName(baseName));
    if (qlyMainScreenScale() == 1.0) {
        if (auto variant = theme->imageStringForName(baseName + "1")) {
            data = dataFromBase64String(variant);
        } else if (auto image = gfx::Image::fromData(data)) {
            // Whole-number halves: 45 pixels become 22. A side of 1 pixel becomes 0, no context is
            // made and the full-size data stays.
            int width = image->pixelWidth() / 2;
            int height = image->pixelHeight() / 2;
            auto context =
                width > 0 && height > 0 ? gfx::Context::makeBitmapPixels(width, height, 1.0, false) : nullptr;
            if (context) {
                context->drawImage(*image, gfx::Rect(0, 0, width, height));
                auto png = context->makeImage()->pngData();
                data.assign(png.begin(), png.end());
            }
        }
    }
    // Data that is no image is neither answered nor written: a file would hide the theme's image
    // in every later run.
    if (!gfx::Image::fromData(data)) return std::nullopt;
    // Stored under the full name asked for, not the base name or the variant's, so that the file
    // check above finds it next time.
    files->createFileAtPath(path, data);
    return data;
}

std::string QLYImageFactory::dataFromBase64String(const std::optional<std::string>& text) {
    base::assertMainThread();
    std::string bytes;
    if (!text) return bytes;
    unsigned value = 0;
    int pending = 0;
    for (unsigned char c : *text) {
        if (c == '=') break;
        int digit = qlyBase64Value(c);
        if (digit < 0) continue;
        // Four 6-bit digits fill 24 bits and leave as three bytes, highest first: "TWFu" is 19,
        // 22, 5, 46 and gives 77, 97, 110.
        value = (value << 6) | static_cast<unsigned>(digit);
        if (++pending == 4) {
            bytes.push_back(static_cast<char>((value >> 16) & 0xFF));
            bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
            bytes.push_back(static_cast<char>(value & 0xFF));
            value = 0;
            pending = 0;
        }
    }
    // Two digits hold 12 bits, and the low 4 are dropped: "TQ" is 19, 16, so 1232 >> 4 gives 77.
    // Three hold 18 bits and drop 2. A single digit is too short for a byte and gives nothing.
    if (pending == 2) {
        bytes.push_back(static_cast<char>((value >> 4) & 0xFF));
    } else if (pending == 3) {
        bytes.push_back(static_cast<char>((value >> 10) & 0xFF));
        bytes.push_back(static_cast<char>((value >> 2) & 0xFF));
    }
    return bytes;
}

std::string QLYImageFactory::documentsDirectory() { return QLYFileManagerService::qlyBasePath(); }

// The files stay, so the next imageNamed call reads from disk without decoding the theme's text
// again.
void QLYImageFactory::didFireMemoryWarning() { qlyImageCache().clear(); }

}  // namespace qly
