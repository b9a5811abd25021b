#include "Platform/Foundation/Value.h"

#include <gtest/gtest.h>

namespace {

using base::Value;

TEST(Value, JSONRoundTripKeepsKeyOrderAndNumberKinds) {
    const std::string text = R"({"zeta":1,"alpha":1.0,"mid":true,"n":null,"list":[3,2.5,false,"é😀"],"big":18446744073709551615})";
    auto parsed = base::parseJSON(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(base::toJSONString(*parsed), text);

    std::vector<std::string> keys;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid", "n", "list", "big"}));

    EXPECT_TRUE((*parsed)["zeta"].is_number_integer());
    EXPECT_TRUE((*parsed)["alpha"].is_number_float());
    EXPECT_TRUE((*parsed)["mid"].is_boolean());
    EXPECT_TRUE((*parsed)["list"][2].is_boolean());
}

TEST(Value, ReaderTellsNullFromMissingAndWrongKinds) {
    auto v = *base::parseJSON(R"({"s":"x","i":2,"d":2.5,"b":true,"n":null,"o":{},"a":[]})");
    EXPECT_EQ(base::find(v, "missing"), nullptr);
    ASSERT_NE(base::find(v, "n"), nullptr);
    EXPECT_TRUE(base::find(v, "n")->is_null());

    EXPECT_EQ(base::stringFor(v, "s"), "x");
    EXPECT_EQ(base::stringFor(v, "i"), std::nullopt);
    EXPECT_EQ(base::integerFor(v, "i"), 2);
    EXPECT_EQ(base::integerFor(v, "d"), std::nullopt);
    EXPECT_EQ(base::numberFor(v, "i"), 2.0);
    EXPECT_EQ(base::numberFor(v, "d"), 2.5);
    EXPECT_EQ(base::boolFor(v, "b"), true);
    EXPECT_EQ(base::boolFor(v, "i"), std::nullopt);
    EXPECT_NE(base::dictionaryFor(v, "o"), nullptr);
    EXPECT_EQ(base::dictionaryFor(v, "a"), nullptr);
    EXPECT_NE(base::arrayFor(v, "a"), nullptr);
    EXPECT_EQ(base::find(Value::array(), "s"), nullptr);
}

TEST(Value, InvalidJSONAnswersNoneWithAReason) {
    for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nul"}) {
        std::string error;
        EXPECT_FALSE(base::parseJSON(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Value, WritingInvalidUTF8ReplacesInsteadOfThrowing) {
    Value v = {{"k", std::string("a\xff" "b")}};
    EXPECT_EQ(base::toJSONString(v), "{\"k\":\"a\xEF\xBF\xBD" "b\"}");
}

TEST(Value, DeepEqualityComparesNestedContent) {
    auto a = *base::parseJSON(R"({"x":[1,{"y":"z"}]})");
    auto b = *base::parseJSON(R"({"x":[1,{"y":"z"}]})");
    auto c = *base::parseJSON(R"({"x":[1,{"y":"w"}]})");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
