/*
 * Checks the result address built for each search engine index and when a search opens the
 * promoted word's address instead.
 */
#include <gtest/gtest.h>

#include "common/TAppSettings.h"
#include "tools/TSearchEngines.h"

TEST(TSearchEngines, ResultAddressesAndThePromotedWord) {
    TAppSettings settings;
    const TSearchEngines engines(settings);
    // Queries are form-encoded: a space becomes "+", "&" becomes %26 and Chinese text is
    // percent-encoded UTF-8.
    EXPECT_EQ(engines.ResultUrl(1, "a b&c"), "www.google.com/search?q=a+b%26c");
    EXPECT_EQ(engines.ResultUrl(0, "中"),
              "www.so.com/s?ie=utf-8&shb=1&src=360sou_newhome&q=%E4%B8%AD");
    EXPECT_EQ(engines.ResultUrl(2, ""), "cn.bing.com/search?q=");
    EXPECT_EQ(engines.ResultUrl(3, "x"),
              "www.baidu.com/s?ie=utf-8&f=8&rsv_bp=0&rsv_idx=1&tn=baidu&wd=x");
    EXPECT_STREQ(TSearchEngines::Caption(3), "百度");

    // The typed text is trimmed before it is compared with the promoted word; only an exact match
    // opens the promoted address.
    EXPECT_EQ(engines.SearchTarget(3, " 热词 ", "热词", "http://hot/"), "http://hot/");
    EXPECT_EQ(engines.SearchTarget(3, "热词s", "热词", "http://hot/"),
              engines.ResultUrl(3, "热词s"));
    EXPECT_EQ(engines.SearchTarget(1, "   ", "热词", "http://hot/"), "www.google.com/search?q=");
    // Before any configuration the promoted word is empty: an empty search opens its (empty) page.
    EXPECT_EQ(engines.SearchTarget(1, "", "", ""), "");
}
