/*
 * Finds an image by name in the memory cache, then in the images folder, then in the theme's
 * Base64 text. imageNamed answers from the cache or turns the data from dataForImageName into an
 * image and caches it. dataForImageName writes what it took from the theme to the folder, so that
 * a later lookup finds the file. Cache and file are keyed by name alone, so the theme is not asked
 * once either has the image.
 */
#include "Norvella/UI/Presentation/QRNImageFactory.h"

#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Graphics/Context.h"

#include <cmath>

namespace qrn {

namespace {
// Theme images are drawn for screens of this scale.
constexpr double ThemeImageScale = 3.0;
}  // namespace

gfx::ImagePtr QRNImageCache::objectForKey(const std::string& key) const {
    base::assertMainThread();
    std::lock_guard lock(mutex_);
    auto it = images_.find(key);
    return it == images_.end() ? nullptr : it->second;
}

// A null image removes the entry, so the map holds no nulls and a null answer from objectForKey
// means the name is absent.
void QRNImageCache::setObject(gfx::ImagePtr image, const std::string& key) {
    base::assertMainThread();
    std::lock_guard lock(mutex_);
    if (image)
        images_[key] = std::move(image);
    else
        images_.erase(key);
}

void QRNImageCache::removeObjectForKey(const std::string& key) {
    base::assertMainThread();
    std::lock_guard lock(mutex_);
    images_.erase(key);
}

void QRNImageCache::removeAllObjects() {
    base::assertMainThread();
    std::lock_guard lock(mutex_);
    images_.clear();
}

double QRNImageFactory::screenScale() const {
    auto shown = screen ? screen : ui::Screen::mainScreen();
    return shown ? shown->scale() : 1.0;
}

std::string QRNImageFactory::imagesFolderPath() const {
    base::assertMainThread();
    return QRNFileManagerService::qrnBasePath() + "/" + ImagesFolderName;
}

std::optional<std::string> QRNImageFactory::filePathForName(const std::string& name) const {
    base::assertMainThread();
    // Names become file names as they are, so one that could leave the folder gets no file.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return imagesFolderPath() + "/" + name;
}

gfx::ImagePtr QRNImageFactory::imageNamed(const std::string& name, const std::shared_ptr<QRNThemeProtocol>& theme) {
    base::assertMainThread();
    if (imagesCache) {
        if (auto cached = imagesCache->objectForKey(name)) return cached;
    }
    auto data = dataForImageName(name, theme);
    if (!data) return nullptr;
    auto image = gfx::Image::fromData(*data, screenScale());
    if (image && imagesCache) imagesCache->setObject(image, name);
    return image;
}

std::optional<std::string> QRNImageFactory::dataForImageName(const std::string& name,
                                                             const std::shared_ptr<QRNThemeProtocol>& theme) {
    base::assertMainThread();
    auto files = fileManager ? fileManager : base::FileManager::defaultManager();
    auto path = filePathForName(name);
    if (path) {
        // A damaged file would hide the image for good; the theme's text replaces it.
        auto contents = files->contentsAtPath(*path);
        if (contents && gfx::Image::fromData(*contents)) return contents;
    }

    if (!theme) return std::nullopt;
    // "cross.png" asks the theme for "cross"; a name without a dot is used whole, as find then
    // gives npos.
    auto text = theme->imageStringForName(name.substr(0, name.find('.')));
    if (!text) return std::nullopt;
    auto decoded = QRNBASE64Coder::decode(*text);
    if (!decoded) return std::nullopt;
    auto image = gfx::Image::fromData(*decoded);
    // Text that is no image is neither answered nor kept on disk.
    if (!image) return std::nullopt;

    std::string data = std::move(*decoded);
    // On a scale-2 screen the factor is 2/3 and a 90 by 60 image becomes 60 by 40. On a scale-3
    // screen the decoded bytes are kept as they are.
    double factor = screenScale() / ThemeImageScale;
    if (factor != 1.0) {
        // The cast to float comes before floor so that a product a hair below a whole number does
        // not lose a pixel.
        int width = static_cast<int>(std::floor(static_cast<float>(factor * image->pixelWidth())));
        int height = static_cast<int>(std::floor(static_cast<float>(factor * image->pixelHeight())));
        auto context = gfx::Context::makeBitmapPixels(width, height, 1.0, false);
        if (!context) return std::nullopt;
        context->drawImage(*image, gfx::Rect(0, 0, width, height));
        auto png = context->makeImage()->pngData();
        if (png.empty()) return std::nullopt;
        data.assign(png.begin(), png.end());
    }
    // A name refused by filePathForName can still be answered from the theme. It is just not
    // written, so it is decoded again whenever the memory cache lacks it.
    if (path) files->createFileAtPath(*path, data);
    return data;
}

}  // namespace qrn
