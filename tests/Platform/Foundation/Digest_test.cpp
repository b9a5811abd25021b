/*
 * Compares MD5 and SHA-256 results with known digests and checks the length and variety of random
 * bytes. Text and byte vectors must give the same digest, and the raw form must agree with the hex
 * one.
 */
#include "Platform/Foundation/Digest.h"

#include <gtest/gtest.h>

namespace {

TEST(Digest, MD5OfKnownVectors) {
    struct Case {
        std::string text, hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},  // all bytes count, not up to a zero
    };
    for (const auto& c : cases) EXPECT_EQ(base::md5Hex(c.text), c.hex) << c.text;
    std::vector<std::uint8_t> bytes = {'a', 'b', 'c'};
    EXPECT_EQ(base::md5Hex(bytes), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(base::md5("abc")[0], 0x90);
}

TEST(Digest, SHA256OfKnownVectors) {
    // The last text has 56 bytes; with at least 9 bytes of padding it no longer fits one 64-byte
    // block.
    struct Case {
        std::string text, hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) EXPECT_EQ(base::sha256Hex(c.text), c.hex) << c.text;
    // Exactly 15625 blocks, so the padding needs a block of its own.
    std::string million(1000000, 'a');
    EXPECT_EQ(base::sha256Hex(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Digest, RandomBytesHaveTheLengthAskedAndDiffer) {
    EXPECT_TRUE(base::randomBytes(0).empty());
    auto a = base::randomBytes(32), b = base::randomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    // Two equal draws of 256 random bits are too unlikely to make this fail by chance.
    EXPECT_NE(a, b);
}

}  // namespace
