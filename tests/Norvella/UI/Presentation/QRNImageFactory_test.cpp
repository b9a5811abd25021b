/*
 * Checks how an image is looked up by name: first in a memory cache, then in a file of the assets
 * folder, then as PNG text from a theme. Theme images count as drawn for scale 3 and are reduced
 * to the screen's scale, and the result is kept in memory and on disk. The tests work in a
 * temporary home with a simulated screen, and make a new factory when they want an empty memory
 * cache over the same files. The last fixture goes through the default injector and current theme,
 * both shared by the process, and puts them back afterwards.
 */
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/UI/Presentation/QRNBaseTheme.h"
#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace qrn;
using imagetest::DeviceScope;

namespace {

// A theme whose images are the given PNG data; it notes the names it is asked for.
class ImageTheme : public QRNBaseTheme {
public:
    std::optional<std::string> imageStringForName(const std::string& name) const override {
        // Noted before the search, so names the theme does not have are recorded as well. An empty
        // list therefore proves that the theme was not consulted at all.
        asked.push_back(name);
        auto it = images.find(name);
        if (it == images.end()) return std::nullopt;
        return QRNBASE64Coder::encode(it->second);
    }
    // Holds raw PNG bytes that are encoded anew at each request, so a test can change an image
    // between two lookups.
    std::map<std::string, std::string> images;
    mutable std::vector<std::string> asked;
};

std::string png(int width, int height) {
    return imagetest::pngOf(*imagetest::solid(width, height, gfx::Color(1, 0, 0)));
}

class QRNImageFactoryTest : public testsupport::TempHomeTest {
protected:
    // Both sizes divide by 3, so they come out as whole points: 72 pixels are 24 points and 81
    // pixels are 27.
    QRNImageFactoryTest() { theme->images = {{"crossImage", png(72, 72)}, {"exclamarkImage", png(81, 81)}}; }
    // The factory does not create this folder itself; without it images are answered but not
    // stored.
    void SetUp() override { files->createDirectoryAtPath(factory->imagesFolderPath()); }

    std::optional<std::string> fileFor(const std::string& name) const {
        return files->contentsAtPath(factory->imagesFolderPath() + "/" + name);
    }

    std::shared_ptr<base::FileManager> files = base::FileManager::defaultManager();
    std::shared_ptr<ImageTheme> theme = std::make_shared<ImageTheme>();
    std::shared_ptr<QRNImageFactory> factory = std::make_shared<QRNImageFactory>();
};

TEST_F(QRNImageFactoryTest, ThemeImagesAreReducedFromScaleThreeToTheScreens) {
    struct Case {
        std::string name;
        // Sizes in the theme at scale 3, followed by what the file should hold. Each side is
        // multiplied by scale / 3 and rounded down: 72 at scale 2 gives 48 pixels, or 24 points,
        // and 50 at scale 1 gives 16.67, so 16.
        int pixelWidth, pixelHeight;
        double scale;
        int filePixelWidth, filePixelHeight;
        gfx::Size points;
    } cases[] = {
        {"crossImage", 72, 72, 3, 72, 72, {24, 24}},
        {"crossImage", 72, 72, 2, 48, 48, {24, 24}},
        {"exclamarkImage", 81, 81, 2, 54, 54, {27, 27}},
        {"loginIconImage", 45, 50, 1, 15, 16, {15, 16}},
    };
    for (const auto& c : cases) {
        // A home and a factory for each case: "crossImage" comes twice, and a file or cached image
        // left from scale 3 would otherwise answer at scale 2.
        testsupport::TempHome home;
        DeviceScope device = DeviceScope::atScale(c.scale);
        auto fresh = std::make_shared<QRNImageFactory>();
        files->createDirectoryAtPath(fresh->imagesFolderPath());
        theme->images[c.name] = png(c.pixelWidth, c.pixelHeight);

        auto image = fresh->imageNamed(c.name, theme);
        ASSERT_TRUE(image) << c.name << " at " << c.scale;
        EXPECT_EQ(image->scale(), c.scale) << c.name;
        EXPECT_EQ(image->size(), c.points) << c.name << " at " << c.scale;

        auto file = files->contentsAtPath(fresh->imagesFolderPath() + "/" + c.name);
        ASSERT_TRUE(file) << c.name << " at " << c.scale;
        // At scale 3 there is nothing to reduce, so the bytes must match exactly. At other scales
        // the image is encoded again and only its pixel size is compared.
        if (c.scale == 3) {
            EXPECT_EQ(*file, theme->images[c.name]);  // kept as the theme has it
        }
        auto stored = gfx::Image::fromData(*file);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->pixelWidth(), c.filePixelWidth) << c.name << " at " << c.scale;
        EXPECT_EQ(stored->pixelHeight(), c.filePixelHeight) << c.name << " at " << c.scale;
    }
}

TEST_F(QRNImageFactoryTest, MemoryCacheAnswersFirstThenTheFileThenTheTheme) {
    DeviceScope device = DeviceScope::atScale(2);
    auto first = factory->imageNamed("crossImage", theme);
    ASSERT_TRUE(first);
    EXPECT_EQ(theme->asked, (std::vector<std::string>{"crossImage"}));

    // The memory cache needs neither file nor theme.
    files->removeItemAtPath(factory->imagesFolderPath() + "/crossImage");
    // With the file gone and no theme given, only the memory cache can answer, and it must return
    // the same object.
    EXPECT_EQ(factory->imageNamed("crossImage", nullptr), first);

    // Evicted, the image comes back from its file without asking the theme.
    factory->imagesCache->removeAllObjects();
    // The file was removed above, so this lookup goes to the theme and writes it again. Only then
    // can emptying the cache and the list of asked names leave the file as the sole source for the
    // next lookup.
    factory->imageNamed("crossImage", theme);
    factory->imagesCache->removeAllObjects();
    theme->asked.clear();
    auto fromFile = factory->imageNamed("crossImage", theme);
    ASSERT_TRUE(fromFile);
    // A different object shows that the image was decoded from the file and not found in memory.
    EXPECT_NE(fromFile, first);
    EXPECT_EQ(fromFile->size(), (gfx::Size{24, 24}));
    EXPECT_TRUE(theme->asked.empty());
}

TEST_F(QRNImageFactoryTest, AFileIsUsedAsItIsWhateverTheScale) {
    DeviceScope device = DeviceScope::atScale(2);
    // A file counts as already made for this screen. At scale 2 its 10 by 6 pixels stay as they
    // are and measure 5 by 3 points; reducing it like a theme image would leave 6 pixels of width.
    files->createFileAtPath(factory->imagesFolderPath() + "/phoneFrameImage", png(10, 6));
    auto image = factory->imageNamed("phoneFrameImage", theme);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 10);
    EXPECT_EQ(image->size(), (gfx::Size{5, 3}));
    EXPECT_TRUE(theme->asked.empty());
}

TEST_F(QRNImageFactoryTest, ThemeIsAskedForTheNameBeforeItsFirstDot) {
    DeviceScope device = DeviceScope::atScale(3);
    // The name has two dots, which tells the first from the last: cutting at the last one would
    // ask for "crossImage.v2".
    auto image = factory->imageNamed("crossImage.v2.png", theme);
    ASSERT_TRUE(image);
    EXPECT_EQ(theme->asked, (std::vector<std::string>{"crossImage"}));
    EXPECT_TRUE(fileFor("crossImage.v2.png"));  // the file keeps the whole name
    EXPECT_FALSE(fileFor("crossImage"));
}

TEST_F(QRNImageFactoryTest, UnknownNamesAndNoThemeGiveNothingAndKeepNothing) {
    DeviceScope device = DeviceScope::atScale(2);
    EXPECT_FALSE(factory->imageNamed("tutorialShakeIphoneImage", theme));
    EXPECT_FALSE(factory->imageNamed("crossImage", nullptr));
    // A failed lookup leaves no entry behind. A remembered failure would hide the image from the
    // later lookup that does have a theme.
    EXPECT_FALSE(factory->imagesCache->objectForKey("crossImage"));
    EXPECT_EQ(files->contentsOfDirectoryAtPath(factory->imagesFolderPath()), std::vector<std::string>{});
    // Once a theme answers, the name is found.
    EXPECT_TRUE(factory->imageNamed("crossImage", theme));
}

TEST_F(QRNImageFactoryTest, WithoutTheFolderImagesAreStillAnsweredButNotStored) {
    DeviceScope device = DeviceScope::atScale(2);
    // Storing the file then fails, and the lookup must neither report that nor create the folder.
    files->removeItemAtPath(factory->imagesFolderPath());
    ASSERT_TRUE(factory->imageNamed("crossImage", theme));
    EXPECT_FALSE(files->fileExistsAtPath(factory->imagesFolderPath()));
    // The next factory has neither cache and decodes the text again.
    theme->asked.clear();
    EXPECT_TRUE(std::make_shared<QRNImageFactory>()->imageNamed("crossImage", theme));
    EXPECT_EQ(theme->asked, (std::vector<std::string>{"crossImage"}));
}

TEST_F(QRNImageFactoryTest, DamagedFilesAndTextsThatAreNoImages) {
    DeviceScope device = DeviceScope::atScale(2);
    // A damaged file gives way to the theme's text, which replaces it.
    files->createFileAtPath(factory->imagesFolderPath() + "/crossImage", "\x89PNG cut short");
    auto image = factory->imageNamed("crossImage", theme);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (gfx::Size{24, 24}));
    auto file = fileFor("crossImage");
    ASSERT_TRUE(file && gfx::Image::fromData(*file));

    // Text that decodes to no image is neither answered nor written.
    theme->images["bugImage"] = "not a PNG file";
    EXPECT_FALSE(factory->imageNamed("bugImage", theme));
    EXPECT_FALSE(fileFor("bugImage"));
}

TEST_F(QRNImageFactoryTest, NamesThatAreNoPlainFileNamesStayOffTheDisk) {
    std::string folder = factory->imagesFolderPath();
    EXPECT_EQ(folder, QRNFileManagerService::qrnBasePath() + "/QRNFrameworkAssets");
    // Refused are the empty name, "." and "..", and names with a slash. Dots alone do no harm:
    // "..hidden" is an ordinary file name and keeps its path.
    struct Case {
        std::string name;
        std::optional<std::string> path;
    } cases[] = {
        {"crossImage", folder + "/crossImage"},
        {"logo.png", folder + "/logo.png"},
        {"..hidden", folder + "/..hidden"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"../escape", std::nullopt},
        {"a/b", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(factory->filePathForName(c.name), c.path) << c.name;

    // The theme still answers such a name; no file appears beside the folder.
    DeviceScope device = DeviceScope::atScale(2);
    // Nothing stands before the first dot of "../escape", so the theme is asked for a name without
    // characters and needs an image under it.
    theme->images[""] = png(6, 6);
    EXPECT_TRUE(factory->imageNamed("../escape", theme));
    // This is where the name would lead if it were simply appended to the folder's path.
    EXPECT_FALSE(files->fileExistsAtPath(QRNFileManagerService::qrnBasePath() + "/escape"));
}

TEST_F(QRNImageFactoryTest, TheEditionsImagesAreWrittenAtTheScreensScaleAndReadBack) {
    struct Case {
        const char* name;
        // Pixel sizes as the theme carries them, at scale 3. The expected sizes for each screen
        // are worked out from these below.
        int width, height;
    } cases[] = {
        {"logoImage", 320, 117},         {"deleteButtonImage", 68, 68},
        {"crossImage", 72, 72},          {"deleteButtonCrossImage", 27, 27},
        {"pencilButtonImage", 132, 132}, {"selectedPencilButtonImage", 132, 132},
        {"sprayButtonImage", 132, 132},  {"selectedSprayButtonImage", 132, 132},
        {"starImage", 105, 105},         {"selectedStarImage", 105, 105},
        {"bugImage", 237, 237},          {"feedImage", 237, 237},
        {"loginIconImage", 45, 50},      {"passwordIconImage", 45, 50},
        {"exclamarkImage", 81, 81},
    };
    auto edition = std::make_shared<QRNZEVTheme>();
    for (double scale : {1.0, 2.0, 3.0}) {
        // A new home for each scale, since files are used as they are and those of the previous
        // scale would answer with the wrong size.
        testsupport::TempHome home;
        DeviceScope device = DeviceScope::atScale(scale);
        auto fresh = std::make_shared<QRNImageFactory>();
        files->createDirectoryAtPath(fresh->imagesFolderPath());
        for (const auto& c : cases) {
            // Narrowing to float before rounding down absorbs a tiny shortfall in the double
            // product, which could otherwise cost a pixel. At scale 2, 320 by 117 becomes 213.33
            // by 78, so 213 by 78 pixels.
            int pixelWidth = static_cast<int>(std::floor(static_cast<float>(scale / 3.0 * c.width)));
            int pixelHeight = static_cast<int>(std::floor(static_cast<float>(scale / 3.0 * c.height)));
            auto image = fresh->imageNamed(c.name, edition);
            ASSERT_TRUE(image) << c.name << " at " << scale;
            EXPECT_EQ(image->pixelWidth(), pixelWidth) << c.name << " at " << scale;
            EXPECT_EQ(image->pixelHeight(), pixelHeight) << c.name << " at " << scale;
            // Points come from the rounded pixels, so they may be fractions: 213 pixels at scale 2
            // are 106.5 points.
            EXPECT_EQ(image->size(), (gfx::Size{pixelWidth / scale, pixelHeight / scale})) << c.name;

            // The next run reads the file and needs no theme.
            auto again = std::make_shared<QRNImageFactory>()->imageNamed(c.name, nullptr);
            ASSERT_TRUE(again) << c.name << " at " << scale;
            EXPECT_EQ(again->pixelWidth(), pixelWidth) << c.name << " at " << scale;
            // The middle pixel is compared as well, since a matching size alone would not show
            // that the picture survived the trip through the file.
            EXPECT_EQ(again->colorAt(pixelWidth / 2, pixelHeight / 2), image->colorAt(pixelWidth / 2, pixelHeight / 2))
                << c.name;
        }
    }
}

TEST_F(QRNImageFactoryTest, AFileCutShortOnDiskIsRecoveredFromTheTheme) {
    DeviceScope device = DeviceScope::atScale(2);
    auto edition = std::make_shared<QRNZEVTheme>();
    std::string path = factory->imagesFolderPath() + "/exclamarkImage";
    ASSERT_TRUE(factory->imageNamed("exclamarkImage", edition));
    auto good = fileFor("exclamarkImage");
    ASSERT_TRUE(good);
    // The first half still has the PNG header, so the file looks right at its start and the damage
    // shows only when the pixels are decoded.
    files->createFileAtPath(path, good->substr(0, good->size() / 2));

    // Needs a new factory: the first one still has the image in memory and would not look at the
    // file.
    auto recovered = std::make_shared<QRNImageFactory>()->imageNamed("exclamarkImage", edition);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->size(), (gfx::Size{27, 27}));
    // Compares bytes, so reducing and encoding the same theme image must give the same file each
    // time.
    EXPECT_EQ(fileFor("exclamarkImage"), good) << "rewritten whole";
    // No temporary file of the rewrite is left beside it.
    EXPECT_EQ(files->contentsOfDirectoryAtPath(factory->imagesFolderPath()),
              std::vector<std::string>{"exclamarkImage"});
}

// qrn_imageNamed asks the default injector's factory with the current theme.
class QRNImageNamedTest : public QRNImageFactoryTest {
protected:
    void TearDown() override {
        QRNThemeManager::setCurrentTheme(nullptr);
        di::setDefaultInjector(previous);
    }
    // Read while the fixture is being built, before the test body puts its own injectors in place.
    std::shared_ptr<di::Injector> previous = di::defaultInjector();
};

TEST_F(QRNImageNamedTest, TheQAInjectorKeepsOneFactoryOthersMakeOnePerLookup) {
    DeviceScope device = DeviceScope::atScale(2);
    struct Case {
        const char* module;
        std::shared_ptr<di::Module> make;
        bool keptInMemory;
    } cases[] = {
        {"QA", std::make_shared<QRNModuleQA>(), true},
        {"default", std::make_shared<QRNDefaultModule>(), false},
    };
    for (const auto& c : cases) {
        // The factory comes from this injector. If it is kept as a single object, its memory cache
        // lasts from one lookup to the next; if it is made anew, the cache starts empty.
        di::setDefaultInjector(di::createInjector(c.make));
        QRNThemeManager::setCurrentTheme(theme);
        auto image = qrn_imageNamed("crossImage");
        ASSERT_TRUE(image) << c.module;
        EXPECT_EQ(image->size(), (gfx::Size{24, 24})) << c.module;

        // Removing the file and the theme leaves memory as the only source. The second lookup then
        // gives the same object with the QA module and no image with the default one.
        files->removeItemAtPath(factory->imagesFolderPath() + "/crossImage");
        QRNThemeManager::setCurrentTheme(nullptr);
        EXPECT_EQ(qrn_imageNamed("crossImage") == image, c.keptInMemory) << c.module;
    }
    di::setDefaultInjector(nullptr);
    // Having no default injector is a supported state that yields no image.
    EXPECT_FALSE(qrn_imageNamed("crossImage"));
}

}  // namespace
