#include <gtest/gtest.h>

#include "common/BoundedJson.h"
#include "support/HostileReplies.h"

TEST(BoundedJson, ValuesWithinTheBoundsParseAndOthersAreDiscarded) {
    const TJsonBounds small{64, 3};
    const struct {
        std::string text;
        bool kept;
    } cases[] = {
        {R"({"a":[1,{"b":2}]})", true},  // three levels
        {"[[[]]]", true},
        {"[[[[]]]]", false},  // four
        {R"({"a":{"b":{"c":{}}}})", false},
        {R"("[[[[[[")", true},  // brackets in a string are text
        {"7", true},
        {std::string(60, ' ') + "[1]", true},
        {std::string(62, ' ') + "[1]", false},  // 65 bytes
        {"[1] [2]", false},                     // a second value after the first
        {"[1,", false},
        {"", false},
        {"\xff\xfe", false},
    };
    for (const auto& c : cases) {
        const nlohmann::json value = ParseBoundedJson(c.text, small);
        EXPECT_EQ(!value.is_discarded(), c.kept) << c.text;
    }
}

TEST(BoundedJson, AValueNestedFarTooDeepIsRefusedBeforeAnythingIsBuilt) {
    for (const std::string& text : {DeepArray(100000), DeepObject(100000), DeepArray(65)}) {
        const nlohmann::json value = ParseBoundedJson(text);
        EXPECT_TRUE(value.is_discarded()) << text.substr(0, 20);
    }
    // At the default bound the value is whole, and can be copied and dumped.
    const nlohmann::json kept = ParseBoundedJson(DeepArray(64));
    ASSERT_FALSE(kept.is_discarded());
    const nlohmann::json copy = kept;
    EXPECT_EQ(copy.dump(), DeepArray(64));
}
