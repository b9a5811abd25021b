// Reading numbers in a locale's decimal style: whole texts only, integers kept as integers.

#include "Platform/Foundation/NumberFormatter.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberFormatter, ReadsTheWholeTextInTheLocalesDecimalStyle) {
    struct Case {
        const char* locale;
        const char* text;
        std::optional<base::Value> number;
    };
    // The comma depends on the locale: in en_US it groups digits, so "1,234" is 1234, while in
    // de_DE it marks the decimals, so "12,5" is 12.5. Trailing letters or a leading space make the
    // whole text fail, even though a number could be read from part of it.
    const Case cases[] = {
        {"en_US", "1234", base::Value(1234)}, {"en_US", "1,234", base::Value(1234)}, {"en_US", "-7", base::Value(-7)},
        {"en_US", "12.5", base::Value(12.5)}, {"de_DE", "12,5", base::Value(12.5)},  {"en_US", "", std::nullopt},
        {"en_US", "abc", std::nullopt},       {"en_US", "12abc", std::nullopt},      {"en_US", " 12", std::nullopt},
    };
    for (const auto& c : cases) {
        base::NumberFormatter formatter;
        formatter.setLocale(c.locale);
        auto number = formatter.numberFromString(c.text);
        EXPECT_EQ(number.has_value(), c.number.has_value()) << c.locale << " " << c.text;
        if (number && c.number) {
            EXPECT_EQ(*number, *c.number) << c.locale << " " << c.text;
            // Equality does not tell 1234 from 1234.0, so the kind of number is compared
            // separately.
            EXPECT_EQ(number->is_number_integer(), c.number->is_number_integer()) << c.text;
        }
    }
}

}  // namespace
