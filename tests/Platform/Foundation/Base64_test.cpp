/*
 * Checks Base64 encoding and decoding against fixed texts and against each other. The encoder pads
 * its output, and the decoder gives nullopt for malformed text, with an option to skip characters
 * outside the alphabet.
 */
#include "Platform/Foundation/Base64.h"

#include <gtest/gtest.h>

namespace {

using Options = base::Base64DecodingOptions;

TEST(Base64, RFC4648VectorsEncodeAndDecode) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::base64Encode(c.bytes), c.text);
        EXPECT_EQ(base::base64DecodeToString(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(255 - i));
    // These lengths leave 1, 0 and 2 bytes in the last group of three, which covers "==", no
    // padding and "=".
    for (std::size_t cut : {256u, 255u, 254u}) {
        std::vector<std::uint8_t> bytes(all.begin(), all.begin() + cut);
        std::string text = base::base64Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(base::base64Decode(text), bytes);
    }
    // The bits split into 62, 63 and 60, which are '+', '/' and '8'; the third byte is absent,
    // hence one '='.
    EXPECT_EQ(base::base64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, InvalidTextDecodesAsNone) {
    // Covers missing, misplaced and surplus padding, text after padding, spaces and line breaks,
    // bytes outside ASCII, and the URL alphabet's '-' and '_'.
    for (const char* bad : {"Zg", "Zg=", "Zm9vY", "Z===", "=Zg=", "Zg==Zg==", "Zm9v=", "Zm9v!", "Zm 9v", "Zm9v\n",
                            "Zm9v\xC3\xA9", "-_8="})
        EXPECT_EQ(base::base64Decode(bad), std::nullopt) << bad;
}

TEST(Base64, IgnoringUnknownCharactersSkipsLineBreaksAndSpacesOnlyWhenAsked) {
    EXPECT_EQ(base::base64DecodeToString("Zm9v\r\nYmFy", Options::IgnoreUnknownCharacters), "foobar");
    EXPECT_EQ(base::base64DecodeToString(" Zm 9v YmE= \n", Options::IgnoreUnknownCharacters), "fooba");
    EXPECT_EQ(base::base64DecodeToString("Zm9v\r\nYmFy"), std::nullopt);
    // Still padded Base64 underneath: the count and the padding are checked.
    EXPECT_EQ(base::base64Decode("Zm9vY\n", Options::IgnoreUnknownCharacters), std::nullopt);
    // The line break is skipped, but x is in the alphabet, so "Zg==x" remains, with a character
    // after the padding.
    EXPECT_EQ(base::base64Decode("Zg=\n=x", Options::IgnoreUnknownCharacters), std::nullopt);
}

}  // namespace
