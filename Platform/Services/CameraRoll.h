#pragma once
// The device's saved photos (the camera roll). The machine's own provider reads the PNG and JPEG
// files of the user's pictures folder; a host or a test may install another.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct SavedPhoto {
    std::string path;
    double modificationDate = 0;  // seconds since 1970
    // Camera photos carry Exif metadata; screenshots do not.
    bool hasExifMetadata = false;
};

class CameraRollProvider {
public:
    virtual ~CameraRollProvider() = default;
    // Newest first; none when the photos cannot be read (no folder, access refused).
    virtual std::optional<std::vector<SavedPhoto>> savedPhotos() = 0;
    // The photo's encoded bytes; none when it cannot be read.
    virtual std::optional<std::string> dataOfPhoto(const SavedPhoto& photo) = 0;
};

class SystemCameraRollProvider : public CameraRollProvider {
public:
    // An empty folder means the user's pictures folder: XDG_PICTURES_DIR in the user's folder
    // settings ($XDG_CONFIG_HOME or ~/.config, "user-dirs.dirs"), else ~/Pictures.
    explicit SystemCameraRollProvider(std::string folder = {});
    static std::string userPicturesFolder();
    const std::string& folder() const { return folder_; }

    std::optional<std::vector<SavedPhoto>> savedPhotos() override;
    std::optional<std::string> dataOfPhoto(const SavedPhoto& photo) override;

private:
    std::string folder_;
};

std::shared_ptr<CameraRollProvider> cameraRollProvider();
void setCameraRollProvider(std::shared_ptr<CameraRollProvider> provider);

// Whether encoded image bytes carry Exif metadata: a JPEG's APP1 "Exif" segment or a PNG's eXIf chunk.
bool imageDataHasExifMetadata(std::string_view data);

// The newest saved photo without Exif metadata (a screenshot rather than a camera photo), read on a
// global queue while the caller waits at most `timeout` seconds of the clock: none after that, when
// the photos cannot be read, or when there is no such photo. The read never needs the waiting
// thread, so the main thread may wait.
std::optional<std::string> newestScreenshotFromCameraRoll(double timeout);

}  // namespace sys
