/*
 * Sets, reads and removes process environment variables, telling an absent variable (nullopt) from
 * an empty one. Refused names and values are reported as false. The environment belongs to the
 * whole process, so the first test clears its variable before relying on its absence.
 */
#include "Platform/Foundation/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Environment, SetReadAndUnset) {
    const std::string name = "ORVENDA_ENVIRONMENT_TEST";
    base::unsetEnvironmentVariable(name);
    EXPECT_EQ(base::environmentVariable(name), std::nullopt);
    EXPECT_TRUE(base::setEnvironmentVariable(name, ""));
    EXPECT_EQ(base::environmentVariable(name), "");  // empty is a value, not none
    EXPECT_TRUE(base::setEnvironmentVariable(name, "one"));
    // Without overwriting, the call still succeeds though the old value stays.
    EXPECT_TRUE(base::setEnvironmentVariable(name, "two", false));
    EXPECT_EQ(base::environmentVariable(name), "one");
    EXPECT_TRUE(base::setEnvironmentVariable(name, "two"));
    EXPECT_EQ(base::environmentVariable(name), "two");
    EXPECT_TRUE(base::unsetEnvironmentVariable(name));
    EXPECT_EQ(base::environmentVariable(name), std::nullopt);
}

TEST(Environment, InvalidNamesAreRefused) {
    // The explicit length keeps the zero byte, at which a C string would end and name plain A
    // instead.
    for (std::string name : {std::string(), std::string("A=B"), std::string("A\0B", 3)}) {
        EXPECT_FALSE(base::setEnvironmentVariable(name, "x"));
        EXPECT_EQ(base::environmentVariable(name), std::nullopt);
        EXPECT_FALSE(base::unsetEnvironmentVariable(name));
    }
    EXPECT_FALSE(base::setEnvironmentVariable("ORVENDA_ENVIRONMENT_TEST", std::string("a\0b", 3)));
}

TEST(Environment, ReadersAndWritersOnManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // Each thread has its own names, so it must read back what it just wrote; reusing
                // 20 names mixes additions with replacements.
                std::string name = "ORVENDA_ENV_THREAD_" + std::to_string(t) + "_" + std::to_string(i % 20);
                base::setEnvironmentVariable(name, std::to_string(i));
                auto value = base::environmentVariable(name);
                ASSERT_TRUE(value.has_value());
                EXPECT_EQ(*value, std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

}  // namespace
