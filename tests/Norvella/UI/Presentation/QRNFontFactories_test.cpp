/*
 * Checks how fonts are found by name, among the installed ones and from base64 text that the
 * current theme carries and a loader registers. The fixture gives the factory a loader that notes
 * its imports, so a test can tell a remembered font from a new registration. The current theme is
 * state shared by the whole process: the fixture sets it when built and clears it when destroyed.
 * Further tests use the loader alone and let the injector build the factory.
 */
#include "Norvella/UI/Presentation/QRNBaseTheme.h"
#include "Norvella/UI/Presentation/QRNCustomFontFactory.h"
#include "Norvella/UI/Presentation/QRNFontLoader.h"
#include "Norvella/UI/Presentation/QRNSystemFontFactory.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Components/Injection/Injector.h"

#include "tests/support/RenamedFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace qrn;

namespace {

// An installed free font under a name no installed font has.
std::string renamedFont() {
    // Each replacement is as long as the name it replaces, 12 characters for the family and 11 for
    // the name without a space, so putting one in place of the other moves no bytes in the file.
    return testsupport::renamedFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                                    {{"DejaVu Serif", "Quenvir Tst1"}, {"DejaVuSerif", "QuenvirTst1"}});
}

class FontTheme : public QRNBaseTheme {
public:
    // Answers the whole table whatever is asked, keyed by font name, so a test can add a font by
    // assigning to `fonts` after the theme has become current.
    std::optional<base::Value> customFontForName() const override { return fonts; }
    base::Value fonts = base::Value::object();
};

class CountingLoader : public QRNFontLoader {
public:
    void importEncodedFont(const std::optional<std::string>& text) override {
        // Noted before the base class runs, so a text that it then refuses counts as an import
        // too.
        imported.push_back(text.value_or("(none)"));
        QRNFontLoader::importEncodedFont(text);
    }
    std::vector<std::string> imported;
};

// The registration's refusal as the debug console shows it: the error's own description.
const std::string RefusalLine =
    "[QRN]Failed to load font: Error Domain=gfx.font Code=1 UserInfo="
    "{\"NSLocalizedDescription\":\"The data is not a font that can be loaded.\"}\n";

struct DebugConsoleOn {
    // Tied to a scope, so the variable is also removed when a failed ASSERT leaves the test early.
    DebugConsoleOn() { setenv("QRN_DEBUG", "YES", 1); }
    ~DebugConsoleOn() { unsetenv("QRN_DEBUG"); }
};

class QRNFontFactoryTest : public ::testing::Test {
protected:
    QRNFontFactoryTest() {
        // The members declared further down are already built here, since they are initialised
        // before the constructor's body runs.
        factory->customFontLoader = loader;
        QRNThemeManager::setCurrentTheme(theme);
    }
    ~QRNFontFactoryTest() override { QRNThemeManager::setCurrentTheme(nullptr); }

    std::shared_ptr<FontTheme> theme = std::make_shared<FontTheme>();
    std::shared_ptr<CountingLoader> loader = std::make_shared<CountingLoader>();
    std::shared_ptr<QRNCustomFontFactory> factory = std::make_shared<QRNCustomFontFactory>();
};

TEST(QRNSystemFontFactory, AnswersInstalledFontsByNameAndSize) {
    QRNSystemFontFactory fonts;
    auto font = fonts.fontWithName("HelveticaNeue", 14);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName(), "HelveticaNeue");
    EXPECT_EQ(font->pointSize(), 14);
    // An unknown name gives no font, not a substitute face.
    EXPECT_FALSE(fonts.fontWithName("NoSuchFace-Regular", 14));
}

TEST_F(QRNFontFactoryTest, AFontTheThemeCarriesIsRegisteredOnce) {
    std::string file = renamedFont();
    ASSERT_GT(file.size(), 1000u) << "DejaVu Serif is part of the build's packages";
    // If the name were already known, the answer below could come from an installed font and would
    // prove nothing about the theme.
    ASSERT_FALSE(gfx::Font::named("QuenvirTst1", 12));
    theme->fonts["QuenvirTst1"] = QRNBASE64Coder::encode(file);

    auto first = factory->customFontWithName("QuenvirTst1", 12);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->faceFamily(), "Quenvir Tst1");
    auto second = factory->customFontWithName("QuenvirTst1", 12);
    // The same pointer and a single import together show that the second request was answered from
    // the font already loaded.
    EXPECT_EQ(second, first);
    EXPECT_EQ(loader->imported.size(), 1u);
    EXPECT_EQ(factory->loadedFonts->names(), std::vector<std::string>{"QuenvirTst1"});
}

TEST_F(QRNFontFactoryTest, NamesNoFontAnswersGiveNoneAndAreTriedAgain) {
    // Not carried by the theme: nothing is imported.
    EXPECT_FALSE(factory->customFontWithName("NoSuchFace-Regular", 12));
    EXPECT_TRUE(loader->imported.empty());
    EXPECT_TRUE(factory->loadedFonts->names().empty());

    // Carried as something that is no font: the refusal goes to the debug console, and the next
    // request imports again.
    DebugConsoleOn console;
    theme->fonts["BrokenFace"] = QRNBASE64Coder::encodeString("not a font");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(factory->customFontWithName("BrokenFace", 12));
    EXPECT_FALSE(factory->customFontWithName("BrokenFace", 12));
    // Two requests give two refusals and two imports, because a failed name is not added to
    // `loadedFonts`.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), RefusalLine + RefusalLine);
    EXPECT_EQ(loader->imported.size(), 2u);
    EXPECT_TRUE(factory->loadedFonts->names().empty());
}

TEST_F(QRNFontFactoryTest, InstalledFontsAreAnsweredWithoutATheme) {
    QRNThemeManager::setCurrentTheme(nullptr);
    auto font = factory->customFontWithName("HelveticaNeue-Bold", 15);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 15);
    EXPECT_TRUE(loader->imported.empty());
    // An installed font is listed among the loaded ones too, although the loader was never called
    // for it.
    EXPECT_EQ(factory->loadedFonts->names(), std::vector<std::string>{"HelveticaNeue-Bold"});
}

TEST(QRNFontLoader, TextsThatGiveNoFontRegisterNothing) {
    DebugConsoleOn console;
    struct Case {
        const char* label;
        std::optional<std::string> text;
        // Missing text is passed over silently, while text that is present but unusable logs one
        // refusal. "abcde" has 5 characters, and base64 comes in groups of 4.
        std::string logged;
    } cases[] = {
        {"no text", std::nullopt, ""},
        {"length not a multiple of 4", std::string("abcde"), RefusalLine},
        {"no font inside", QRNBASE64Coder::encodeString("plain words"), RefusalLine},
    };
    QRNFontLoader loader;
    for (const auto& c : cases) {
        // Compared again after the import: an unchanged generation shows that no font was
        // registered.
        auto generation = gfx::fontGeneration();
        testing::internal::CaptureStderr();
        loader.importEncodedFont(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged) << c.label;
        EXPECT_EQ(gfx::fontGeneration(), generation) << c.label;
    }
}

class LoaderModule : public di::Module {
public:
    // Binds one known instance, so the test can check by pointer that the injector handed over
    // this very loader.
    void configure() override { bindToClass<QRNFontLoader>(loader); }
    std::shared_ptr<CountingLoader> loader = std::make_shared<CountingLoader>();
};

TEST(QRNCustomFontFactory, TheInjectorFillsItsPropertiesWithAnEmptyListEach) {
    auto module = std::make_shared<LoaderModule>();
    auto injector = di::createInjector(module);
    auto one = injector->getObject<QRNCustomFontFactory>();
    auto two = injector->getObject<QRNCustomFontFactory>();
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->customFontLoader, module->loader);
    EXPECT_TRUE(one->systemFontFactory);
    ASSERT_TRUE(one->loadedFonts && two->loadedFonts);
    // With a shared list, a font loaded through one factory would appear as loaded in the other.
    EXPECT_NE(one->loadedFonts, two->loadedFonts);
    EXPECT_TRUE(one->loadedFonts->names().empty());
}

}  // namespace
