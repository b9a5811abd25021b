/*
 * Finds saved pictures in the user's pictures folder and picks out the newest one that looks like
 * a screenshot. The system provider lists PNG and JPEG files newest first and marks those whose
 * leading bytes carry Exif metadata, which cameras usually write. The screenshot search runs on a
 * background queue, takes the first unmarked entry and reads it whole, while the caller waits with
 * a time limit. The provider sits in a replaceable slot.
 */
#include "Platform/Services/CameraRoll.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Services/ProviderSlot.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace sys {

namespace {

namespace fs = std::filesystem;

ProviderSlot<CameraRollProvider>& cameraRollSlot() {
    // Allocated once and not destroyed, so a background read still running at exit does not find
    // the slot gone.
    static auto& slot =
        *new ProviderSlot<CameraRollProvider>([] { return std::make_shared<SystemCameraRollProvider>(); });
    return slot;
}

// Metadata sits in the first segments or chunks; a long camera file need not be read whole.
constexpr std::size_t MetadataWindowBytes = 256 * 1024;

std::optional<std::string> readPhotoFile(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    // Reads blocks of 16384 bytes until the limit or the end of the file. The last block may run
    // past a limit that is not a multiple of that size, hence the resize below.
    while (bytes.size() < limit) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return std::nullopt;
    if (bytes.size() > limit) bytes.resize(limit);
    return bytes;
}

bool isPhotoName(const fs::path& path) {
    const std::string extension = base::asciiLowercase(path.extension().string());
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

double secondsSince1970(fs::file_time_type time) {
    // The file clock's epoch differs from the system clock's; the two run at the same rate.
    auto offset = time - fs::file_time_type::clock::now();
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now + offset).count();
}

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

bool jpegHasExif(std::string_view data) {
    std::size_t at = 2;  // after the start-of-image marker
    while (at + 4 <= data.size()) {
        if (static_cast<unsigned char>(data[at]) != 0xFF) return false;
        unsigned char marker = static_cast<unsigned char>(data[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // Start of scan or end of image: the metadata segments are over.
        if (marker == 0xDA || marker == 0xD9) return false;
        // The length counts its own two bytes but not the two of the marker. A first segment at 2
        // with length 16 therefore puts the next marker at 2 + 2 + 16 = 20.
        std::size_t length = (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]);
        if (length < 2) return false;
        // The size 6 is spelled out because a view made from the bare literal would end at its
        // first zero byte. Near the end of the data substr gives a shorter piece, which does not
        // match.
        if (marker == 0xE1 && data.substr(at + 4, 6) == std::string_view("Exif\0\0", 6)) return true;
        at += 2 + length;
    }
    return false;
}

bool pngHasExif(std::string_view data) {
    std::size_t at = 8;  // after the signature
    while (at + 8 <= data.size()) {
        std::uint32_t length = bigEndian32(data, at);
        std::string_view type = data.substr(at + 4, 4);
        if (type == "eXIf") return true;
        if (type == "IDAT" || type == "IEND") return false;
        // A chunk longer than all the bytes at hand has no successor among them, so the walk ends.
        if (length > data.size()) return false;
        // Each chunk has 4 bytes of length, 4 of type, its data and 4 of checksum. A first chunk
        // at 8 with 13 bytes of data puts the next at 8 + 12 + 13 = 33.
        at += 12 + static_cast<std::size_t>(length);
    }
    return false;
}

}  // namespace

bool imageDataHasExifMetadata(std::string_view data) {
    if (data.size() >= 2 && data.substr(0, 2) == "\xFF\xD8") return jpegHasExif(data);
    if (data.size() >= 8 && data.substr(0, 8) == "\x89PNG\r\n\x1A\n") return pngHasExif(data);
    return false;
}

SystemCameraRollProvider::SystemCameraRollProvider(std::string folder)
    : folder_(folder.empty() ? userPicturesFolder() : std::move(folder)) {}

std::string SystemCameraRollProvider::userPicturesFolder() {
    auto home = base::environmentVariable("HOME").value_or("");
    // With no home the folder stays empty, and savedPhotos() then answers none.
    if (home.empty()) return {};
    auto config = base::environmentVariable("XDG_CONFIG_HOME").value_or("");
    if (config.empty()) config = home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        // With the home /home/u, the value "$HOME/Pics/" loses its quotes, becomes /home/u/Pics/
        // and ends as /home/u/Pics. Dropping the slash also lets "$HOME/" be recognised as the
        // home itself. Relative values are passed over.
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        // A pictures folder set to the home itself means none was chosen.
        if (!value.empty() && value.front() == '/' && fs::path(value) != fs::path(home)) return value;
    }
    return home + "/Pictures";
}

std::optional<std::vector<SavedPhoto>> SystemCameraRollProvider::savedPhotos() {
    // None means that the folder is unknown or cannot be opened; a folder without pictures gives
    // an empty list.
    if (folder_.empty()) return std::nullopt;
    std::error_code error;
    fs::directory_iterator entries(folder_, error);
    if (error) return std::nullopt;
    std::vector<SavedPhoto> photos;
    for (const auto& entry : entries) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError) || !isPhotoName(entry.path())) continue;
        auto modified = entry.last_write_time(entryError);
        // A file that vanishes or cannot be queried during the walk is left out without failing
        // the whole list.
        if (entryError) continue;
        auto head = readPhotoFile(entry.path().string(), MetadataWindowBytes);
        if (!head) continue;  // unreadable: not offered
        photos.push_back({entry.path().string(), secondsSince1970(modified), imageDataHasExifMetadata(*head)});
    }
    // Newest first, which the screenshot search relies on. Equal times fall back to the path in
    // descending order, so the result does not depend on directory order.
    std::stable_sort(photos.begin(), photos.end(), [](const SavedPhoto& a, const SavedPhoto& b) {
        return a.modificationDate != b.modificationDate ? a.modificationDate > b.modificationDate : a.path > b.path;
    });
    return photos;
}

std::optional<std::string> SystemCameraRollProvider::dataOfPhoto(const SavedPhoto& photo) {
    // The largest possible limit means the whole file.
    return readPhotoFile(photo.path, static_cast<std::size_t>(-1));
}

std::shared_ptr<CameraRollProvider> cameraRollProvider() { return cameraRollSlot().get(); }
void setCameraRollProvider(std::shared_ptr<CameraRollProvider> provider) { cameraRollSlot().set(std::move(provider)); }

std::optional<std::string> newestScreenshotFromCameraRoll(double timeout) {
    // Shared with the read, which may outlive a wait that timed out.
    struct Read {
        base::dispatch::Semaphore done{0};
        std::mutex mutex;
        std::optional<std::string> result;
    };
    auto read = std::make_shared<Read>();
    auto provider = cameraRollProvider();
    base::dispatch::async(base::dispatch::globalQueue(), [read, provider] {
        std::optional<std::string> found;
        if (auto photos = provider ? provider->savedPhotos() : std::nullopt) {
            for (const auto& photo : *photos) {
                if (photo.hasExifMetadata) continue;
                // The search ends at the first picture without Exif metadata, even if its data
                // cannot be read; older ones are not tried.
                found = provider->dataOfPhoto(photo);
                break;
            }
        }
        {
            std::lock_guard lock(read->mutex);
            read->result = std::move(found);
        }
        // Signalled after the result is stored, so a wait that succeeds finds it in place.
        read->done.signal();
    });
    // A timeout gives none, the same answer as no folder or no matching picture. The background
    // read still finishes, on state it co-owns.
    if (!read->done.wait(timeout)) return std::nullopt;
    std::lock_guard lock(read->mutex);
    return std::move(read->result);
}

}  // namespace sys
