/*
 * Checks UUID text against both random and fixed input. Random identifiers are judged by shape and
 * by the lack of repeats, while known bytes must give one exact string and compare equal when
 * built twice.
 */
#include "Platform/Foundation/UUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(UUID, RandomIdentifiersAreUpperCaseVersion4AndDistinct) {
    // The literal 4 pins the version digit, and [89AB] pins the variant, whose top two bits are
    // 10.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string text = base::randomUUIDString();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(UUID, TextOfGivenBytes) {
    base::UUID::Bytes bytes = {0xE6, 0x21, 0xE1, 0xF8, 0xC3, 0x6C, 0x49, 0x5A,
                               0x93, 0xFC, 0x0C, 0x24, 0x7A, 0x3E, 0x6E, 0x5F};
    base::UUID id(bytes);
    EXPECT_EQ(id.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(base::UUID(base::UUID::Bytes{}).uuidString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(id, base::UUID(bytes));
}

}  // namespace
