/*
 * Tests text helpers: MD5 of UTF-8 bytes, readable file sizes, UTF-8 validation, decoding of
 * legacy Chinese code-page text, trimming, leading-digit parsing, and the rule that adds a default
 * icon to message box flags.
 */
#include <gtest/gtest.h>

#include "common/MessageBoxRules.h"
#include "common/TextUtils.h"

TEST(TextUtils, Md5HexHashesUtf8Bytes) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Different non-ASCII texts never share a hash (the old "?" rule made these equal).
    EXPECT_NE(Md5Hex("百度"), Md5Hex("新浪"));
    // Hashing runs over the UTF-8 bytes, so a literal and its byte-escaped spelling hash alike
    // while different texts hash apart.
    EXPECT_EQ(Md5Hex("百度"), Md5Hex("\xE7\x99\xBE\xE5\xBA\xA6"));
}

TEST(TextUtils, FormatFileSizeTable) {
    // Under 1024 the size is shown in bytes; each larger unit starts at the next power of 1024 and
    // shows two decimals, so 1048575 is still 1024.00K.
    const struct {
        int64_t n;
        const char* text;
    } cases[] = {{-5, "-5B"},           {0, "0B"},
                 {1023, "1023B"},       {1024, "1.00K"},
                 {1536, "1.50K"},       {1048575, "1024.00K"},
                 {1048576, "1.00M"},    {1073741823, "1024.00M"},
                 {1073741824, "1.00G"}, {5368709120LL, "5.00G"}};
    for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.n), c.text) << c.n;
}

TEST(TextUtils, Utf8ValidationAndLegacyDecoding) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("中文"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xE4\xB8"));      // cut short
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    // "中文" in code page 936 comes back readable.
    EXPECT_EQ(DecodeLegacyText("\xD6\xD0\xCE\xC4"), "中文");
    // Text that is already valid UTF-8 comes back unchanged.
    EXPECT_EQ(DecodeLegacyText("中文"), "中文");
    EXPECT_EQ(Utf8ToGb18030("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(CharsetToUtf8("\xD6\xD0", "GBK"), "中");
}

TEST(TextUtils, TrimAndLeadingDigits) {
    // Trim removes whitespace and control characters at both ends, while TrimSpaces is checked
    // only with spaces.
    EXPECT_EQ(Trim(" \t\r\nabc \x01"), "abc");
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(LeadingDigits("32856"), 32856);
    // Parsing stops at the first non-digit, and text with no leading digit gives 0.
    EXPECT_EQ(LeadingDigits("12abc"), 12);
    EXPECT_EQ(LeadingDigits("abc"), 0);
    EXPECT_EQ(LeadingDigits(""), 0);
}

TEST(MessageBoxRules, IconsAddedOnlyToPlainButtonSets) {
    EXPECT_EQ(EffectiveMessageBoxFlags(MB_OK), MB_OK | MB_ICONINFORMATION);
    for (int set = MB_OKCANCEL; set <= MB_RETRYCANCEL; ++set)
        EXPECT_EQ(EffectiveMessageBoxFlags(set), set | MB_ICONQUESTION);
    EXPECT_EQ(EffectiveMessageBoxFlags(36), 36);
    // Flags that already name an icon keep it and gain no other.
    EXPECT_EQ(EffectiveMessageBoxFlags(MB_OK | MB_ICONERROR), MB_OK | MB_ICONERROR);
}
