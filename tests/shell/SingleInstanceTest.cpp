// What a later launch sends the running browser: one line, read back exactly, and anything
// else on the socket refused.
#include <gtest/gtest.h>

#include "shell/TSingleInstance.h"

TEST(TSingleInstance, ARequestReadsBackAndAnythingElseIsRefused) {
    TSingleInstance::TRequest sent;
    sent.newWindow = true;
    sent.addresses = {"http://a.example/?q=\"x\"\n", "页面", ""};
    const std::string line = TSingleInstance::Encode(sent);
    ASSERT_EQ(line.find('\n'), line.size() - 1);  // one line, whatever the addresses hold
    TSingleInstance::TRequest read;
    ASSERT_TRUE(TSingleInstance::Decode(line, read));
    EXPECT_TRUE(read.newWindow);
    EXPECT_EQ(read.addresses, sent.addresses);

    for (const char* other : {"", "GET / HTTP/1.1", "[]", "{}", R"({"addresses":"http://a/"})",
                              R"({"addresses":[1]})", "{\"addresses\":[\"http://a/\"]"}) {
        TSingleInstance::TRequest request;
        EXPECT_FALSE(TSingleInstance::Decode(other, request)) << other;
    }
}
