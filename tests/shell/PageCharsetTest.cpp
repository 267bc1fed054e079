// What a page declares and what its undeclared bytes are, on real-world-like documents.
#include <gtest/gtest.h>

#include <QTextCodec>

#include "shell/page/PageCharset.h"

namespace {

std::string In(const char* codec, const char* utf8) {
    return QTextCodec::codecForName(codec)->fromUnicode(QString::fromUtf8(utf8)).toStdString();
}

const char kSimplified[] =
    "<html><head><title>新闻中心</title></head><body><p>今天上午，市政府召开新闻发布会，"
    "介绍了今年经济社会发展的主要情况和下一步的工作安排。</p></body></html>";
const char kTraditional[] =
    "<html><head><title>繁體中文網頁</title></head><body><p>這個網頁沒有宣告字元集，使用大五碼"
    "編寫，內容是繁體中文的說明文字。</p></body></html>";

}  // namespace

TEST(PageCharsetTest, DeclaredAsBrowsersReadIt) {
    struct TCase {
        const char* contentType;
        std::string bytes;
        const char* declared;
    } cases[] = {
        {"text/html", "<html><head><title>x</title>", ""},
        {"text/html; charset=utf-8", "<html>", "utf-8"},
        {"text/html;Charset=\"GBK\"", "<html>", "gbk"},
        {"text/html", "<meta charset=big5><title>", "big5"},
        {"text/html", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">",
         "gb2312"},
        {"text/html", "<meta charset='utf-8' />", "utf-8"},
        // The header wins over the META, as in both engines.
        {"text/html; charset=utf-8", "<meta charset=gbk>", "utf-8"},
        // A META about something else, or one past the first 1024 bytes, declares nothing.
        {"text/html", "<meta name=\"description\" content=\"charset=utf-8 tips\">", ""},
        {"text/html", std::string(1100, ' ') + "<meta charset=utf-8>", ""},
        {"text/html", "\xEF\xBB\xBF<html>", "UTF-8"},
        {"", "\xFF\xFE<\0h\0", "UTF-16LE"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PageCharset::Declared(c.contentType, c.bytes), c.declared) << c.bytes;
}

TEST(PageCharsetTest, UndeclaredBytesAreReadForWhatTheyAre) {
    std::string longUtf8;
    for (int i = 0; i < 3000; ++i) longUtf8 += kSimplified;
    struct TCase {
        const char* what;
        std::string bytes;
        const char* detected;
    } cases[] = {
        {"ascii", "<html><title>Hello</title></html>", ""},
        {"short utf-8", "<title>短页</title>", "UTF-8"},
        {"long utf-8", longUtf8, "UTF-8"},
        // A sample cut inside a character is still UTF-8.
        {"cut utf-8", std::string("<p>中文").substr(0, 5), "UTF-8"},
        {"gbk", In("GBK", kSimplified), "GB18030"},
        {"short gbk", In("GBK", "<title>短页</title>"), "GB18030"},
        {"big5", In("Big5", kTraditional), "Big5"},
        {"stray high byte", "<p>caf\xE9</p>", "GB18030"},
        // A GBK character at the very end is no cut UTF-8 one.
        {"gbk at the end", "<p>abc" + In("GBK", "中"), "GB18030"},
    };
    for (const TCase& c : cases) EXPECT_EQ(PageCharset::Detect(c.bytes), c.detected) << c.what;
}

TEST(PageCharsetTest, NamesOfOneFamilyReadAlike) {
    EXPECT_TRUE(PageCharset::SameFamily("gb2312", "GB18030"));
    EXPECT_TRUE(PageCharset::SameFamily("GBK", "gbk"));
    EXPECT_TRUE(PageCharset::SameFamily("Big5", "big5-hkscs"));
    EXPECT_TRUE(PageCharset::SameFamily("UTF-8", "utf8"));
    EXPECT_FALSE(PageCharset::SameFamily("UTF-8", "GBK"));
    EXPECT_FALSE(PageCharset::SameFamily("Big5", "GB18030"));
}
