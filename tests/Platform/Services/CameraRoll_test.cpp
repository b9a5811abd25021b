// The camera roll: photos of the pictures folder newest first, camera photos told apart by their
// Exif metadata, and the newest screenshot read within a bounded wait.

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Services/CameraRoll.h"
#include "Platform/Services/ProviderSlot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The eight bytes that open a PNG stream. The test data puts chunks directly behind them, so a
// reader that skips the signature by its size lands on the first chunk's length.
const std::string PngSignature("\x89PNG\r\n\x1A\n", 8);

// Builds a chunk as length, type, body and checksum. The length is four bytes, high byte first,
// and counts the body alone: the 13-byte IHDR body gives 00 00 00 0D, while the chunk takes 4 + 4
// + 13 + 4 = 25 bytes.
std::string pngChunk(const std::string& type, const std::string& body) {
    std::string length{static_cast<char>(body.size() >> 24), static_cast<char>(body.size() >> 16),
                       static_cast<char>(body.size() >> 8), static_cast<char>(body.size())};
    return length + type + body + std::string(4, '\0');  // the checksum is not read
}
// Builds a marker segment. Unlike a PNG length, this one counts its own two bytes but not the
// marker: the 7-byte JFIF body gives 00 09. Just the low 16 bits are written, so a body must stay
// below 65,534 bytes.
std::string jpegSegment(unsigned char marker, const std::string& body) {
    std::size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} +
           body;
}
const std::string JpegStart("\xFF\xD8", 2);
// The explicit length keeps the bytes behind the zero; without it the string would end after
// "JFIF".
const std::string Jfif = jpegSegment(0xE0, std::string("JFIF\0\x01\x02", 7));
// The body is "Exif", two zeros and a byte-order mark, eight bytes in all, so the length field
// reads 10.
const std::string ExifApp1 = jpegSegment(0xE1, std::string("Exif\0\0MM", 8));
// The scan segment followed by the end-of-image marker. What comes behind the start of a scan is
// picture data, not metadata segments.
const std::string Scan = jpegSegment(0xDA, "scan") + "\xFF\xD9";

// Only the chunk structure is real: the header is 13 filler bytes and the pixels are two letters,
// so these strings suit a chunk walker but no image decoder.
const std::string screenshotPng =
    PngSignature + pngChunk("IHDR", std::string(13, '\1')) + pngChunk("IDAT", "px") + pngChunk("IEND", "");
const std::string cameraPng =
    PngSignature + pngChunk("IHDR", std::string(13, '\1')) + pngChunk("eXIf", "MM") + pngChunk("IDAT", "px");
const std::string screenshotJpeg = JpegStart + Jfif + Scan;
const std::string cameraJpeg = JpegStart + Jfif + ExifApp1 + Scan;

TEST(CameraRollMetadata, ExifIsFoundInJpegSegmentsAndPngChunksOnly) {
    // The negative rows hold the right letters in the wrong place, so a plain text search would
    // fail them. The truncated JPEG announces 10 bytes and has one letter after the length. The
    // oversized PNG chunk claims 4,294,967,280 bytes, which must end the walk instead of wrapping
    // the position round to the "eXIf" behind it.
    struct Case {
        const char* name;
        std::string data;
        bool exif;
    } cases[] = {
        {"camera JPEG", cameraJpeg, true},
        {"JPEG without Exif", screenshotJpeg, false},
        {"Exif text after the scan starts", JpegStart + Jfif + Scan + ExifApp1, false},
        {"APP1 of another kind", JpegStart + jpegSegment(0xE1, "http://ns.example/xmp"), false},
        {"truncated JPEG", JpegStart + ExifApp1.substr(0, 5), false},
        {"camera PNG", cameraPng, true},
        {"PNG without Exif", screenshotPng, false},
        {"PNG chunk claiming too much", PngSignature + std::string("\xFF\xFF\xFF\xF0tEXt", 8) + "eXIf", false},
        {"neither", "GIF89a eXIf Exif", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys::imageDataHasExifMetadata(c.data), c.exif);
    }
}

// Gives each test its own folder under /tmp. The Pictures folder inside it appears with the first
// write, so a test that has not written yet also covers the missing folder.
class CameraRollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a literal, because mkdtemp writes the chosen name over the X
        // characters.
        char pattern[] = "/tmp/camera-roll-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        root = pattern;
    }
    void TearDown() override {
        // The provider slot outlives the test, so it must not keep pointing at a folder that is
        // about to go.
        sys::setCameraRollProvider(nullptr);
        fs::remove_all(root);
    }
    // A file whose modification time is `age` seconds before now.
    void write(const std::string& name, const std::string& data, int age) {
        fs::create_directories(root + "/Pictures");
        std::string path = root + "/Pictures/" + name;
        // The temporary stream closes at the end of this statement. The time has to be set after
        // that, or the last flush would make the file new again.
        std::ofstream(path, std::ios::binary) << data;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }
    void useFolder() {
        sys::setCameraRollProvider(std::make_shared<sys::SystemCameraRollProvider>(root + "/Pictures"));
    }

    std::string root;
};

TEST_F(CameraRollTest, ListsThePicturesNewestFirstAndAnswersTheNewestScreenshot) {
    // The files are written out of age order, so a listing in creation order fails. By age the
    // pictures come out as 10, 50, 100 and 300 seconds. The text file is the newest of all and
    // must be left out, and the upper-case extension must still count.
    write("old-screen.png", screenshotPng, 300);
    write("camera.JPG", cameraJpeg, 10);
    write("notes.txt", "not a picture", 1);
    write("new-screen.jpeg", screenshotJpeg, 100);
    write("camera-too.png", cameraPng, 50);
    sys::SystemCameraRollProvider provider(root + "/Pictures");
    auto photos = provider.savedPhotos();
    ASSERT_TRUE(photos);
    std::vector<std::string> names;
    // A star behind the name marks a photo with Exif data, so one comparison checks order,
    // selection and flag.
    for (const auto& photo : *photos)
        names.push_back(fs::path(photo.path).filename().string() + (photo.hasExifMetadata ? "*" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"camera.JPG*", "camera-too.png*", "new-screen.jpeg", "old-screen.png"}));

    useFolder();
    // The two camera photos are newer but are passed over; of the two screenshots the one aged 100
    // seconds wins over the one aged 300.
    EXPECT_EQ(sys::newestScreenshotFromCameraRoll(5), screenshotJpeg);
}

TEST_F(CameraRollTest, NoScreenshotOrNoFolderAnswersNone) {
    useFolder();
    EXPECT_EQ(sys::newestScreenshotFromCameraRoll(5), std::nullopt) << "no folder";
    // A folder that does not exist gives no list at all, which differs from an empty list.
    EXPECT_FALSE(sys::SystemCameraRollProvider(root + "/Pictures").savedPhotos());
    write("camera.jpg", cameraJpeg, 10);
    EXPECT_EQ(sys::newestScreenshotFromCameraRoll(5), std::nullopt) << "camera photos only";
}

TEST_F(CameraRollTest, ThePicturesFolderFollowsTheUsersFolderSettings) {
    // The environment belongs to the whole process, so the old values are kept for the end. The
    // checks in between are EXPECTs, which let the test run on to the lines that put them back.
    auto home = base::environmentVariable("HOME");
    auto config = base::environmentVariable("XDG_CONFIG_HOME");
    base::setEnvironmentVariable("HOME", root);
    // With this variable unset the settings are looked up under HOME in .config, which is the
    // folder the test fills.
    base::unsetEnvironmentVariable("XDG_CONFIG_HOME");
    EXPECT_EQ(sys::SystemCameraRollProvider::userPicturesFolder(), root + "/Pictures");
    fs::create_directories(root + "/.config");
    std::ofstream(root + "/.config/user-dirs.dirs") << "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // The comment and the desktop entry are passed over, and $HOME in the value is replaced by the
    // test's root.
    EXPECT_EQ(sys::SystemCameraRollProvider::userPicturesFolder(), root + "/Bilder");
    // Opening the file again empties it first, so the earlier choice is gone and just this line
    // counts.
    std::ofstream(root + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
    EXPECT_EQ(sys::SystemCameraRollProvider::userPicturesFolder(), root + "/Pictures")
        << "the home itself is no choice";

    if (home) base::setEnvironmentVariable("HOME", *home);
    if (config) base::setEnvironmentVariable("XDG_CONFIG_HOME", *config);
}

// Holds its listing until released, as a library that never answers.
class StalledCameraRoll : public sys::CameraRollProvider {
public:
    std::optional<std::vector<sys::SavedPhoto>> savedPhotos() override {
        release.wait();
        finished.signal();
        // A photo without Exif data, which would be a valid screenshot had it come in time. An
        // empty answer in the test therefore comes from the deadline and not from a lack of
        // pictures.
        return std::vector<sys::SavedPhoto>{{"/screen.png", 1, false}};
    }
    std::optional<std::string> dataOfPhoto(const sys::SavedPhoto&) override { return screenshotPng; }
    // Both semaphores start at zero, so each wait blocks until the other side signals.
    base::dispatch::Semaphore release{0};
    base::dispatch::Semaphore finished{0};
};

TEST_F(CameraRollTest, TheWaitIsBounded) {
    auto stalled = std::make_shared<StalledCameraRoll>();
    sys::setCameraRollProvider(stalled);
    auto started = std::chrono::steady_clock::now();
    // The listing is still held when this returns, so it cannot be running on the calling thread.
    // The limit of five seconds below is far above the 0.05 asked for, to leave room for a slow
    // machine.
    EXPECT_EQ(sys::newestScreenshotFromCameraRoll(0.05), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The late answer lands in the read's own state, not in the finished call's.
    stalled->release.signal();
    // Waits until the held listing has got past its release, so the late answer is provoked while
    // the test is still running.
    EXPECT_TRUE(stalled->finished.wait(30));
}

}  // namespace
