// The section descriptor: a new character names the section, the same one again leaves the title.

#include "Platform/Components/SectionDesc/SectionDesc.h"

#include <gtest/gtest.h>

namespace {

TEST(SectionDesc, ANewCharacterBecomesTheTitleTheSameOneLeavesItAlone) {
    sectiondesc::SectionDesc section;
    EXPECT_EQ(section.sectionChar(), 0);
    EXPECT_FALSE(section.sectionName);

    struct Step {
        std::optional<std::string> titleBefore;
        char16_t unit;
        std::optional<std::string> titleAfter;
    };
    const Step steps[] = {
        {std::nullopt, u'A', "A"},
        // A title given by hand survives the character it already holds...
        {"Anonymous", u'A', "Anonymous"},
        // ...but not a different one.
        {"Anonymous", u'b', "b"},
        {"b", u'\u00e9', "\u00e9"},
        // The same character again does not bring a cleared title back.
        {std::nullopt, u'\u00e9', std::nullopt},
    };
    for (const auto& step : steps) {
        section.sectionName = step.titleBefore;
        section.setSectionChar(step.unit);
        EXPECT_EQ(section.sectionChar(), step.unit);
        EXPECT_EQ(section.sectionName, step.titleAfter) << static_cast<int>(step.unit);
    }
}

}  // namespace
