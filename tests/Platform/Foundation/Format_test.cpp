/*
 * Checks the text that printf-style formatting gives for objects, strings, optionals, numbers and
 * JSON-like values, with "(null)" standing in for whatever is absent.
 */
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Value.h"

#include <gtest/gtest.h>

namespace {

class Named : public base::Object {
public:
    std::string description() const override { return "named"; }
};

TEST(Format, ObjectConversionPrintsDescriptionOrNull) {
    auto named = std::make_shared<Named>();
    // An empty pointer keeps its static type, so the object conversion must test it before calling
    // description.
    std::shared_ptr<Named> missing;
    EXPECT_EQ(base::format("%@ and %@", named, missing), "named and (null)");
    EXPECT_EQ(base::format("%@", nullptr), "(null)");
    EXPECT_EQ(base::format("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(base::format("[%@]", std::string("text")), "[text]");
    EXPECT_EQ(base::format("%@/%@", std::optional<std::string>("a"), std::optional<std::string>()), "a/(null)");
}

TEST(Format, NumericConversions) {
    // 2.25 lies exactly between 2.2 and 2.3 and rounds to the even digit; width 5 with zero
    // padding then gives "002.2", and the doubled percent sign prints one.
    struct Case {
        std::string got, want;
    } cases[] = {
        {base::format("%1.0f", 50.6), "51"},
        {base::format("%f", 1.5), "1.500000"},
        {base::format("%ld", -12L), "-12"},
        {base::format("%lu", 12UL), "12"},
        {base::format("%lx", 255UL), "ff"},
        {base::format("%d/%i", 3, 4), "3/4"},
        {base::format("%05.1f%%", 2.25), "002.2%"},
        {base::format("%-4s|", "ab"), "ab  |"},
        {base::format("%d", true), "1"},
        {base::format("%@ <weight %1.0f>", std::string("x"), 2.0), "x <weight 2>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, MissingArgumentsPrintNullAndDoNotCrash) { EXPECT_EQ(base::format("%@ %d"), "(null) 0"); }

TEST(Format, ValueArgumentsPrintAsTextOrJSON) {
    base::Value v = {{"a", 1}};
    EXPECT_EQ(base::format("%@", v), "{\"a\":1}");
    // A text value prints bare, without the quotes JSON would add.
    EXPECT_EQ(base::format("%@", base::Value("s")), "s");
}

}  // namespace
