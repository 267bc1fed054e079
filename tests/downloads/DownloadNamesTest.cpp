/*
 * Checks how a download's file name is chosen and placed. SuggestedFileName reads the
 * Content-Disposition header, preferring filename*, decoding raw UTF-8 or GB18030 bytes and
 * stripping folders, leading dots and control bytes, then falls back to the address's last segment
 * and a default name. SafeFileName shortens long names and FreePathIn finds a name that no file or
 * link in the folder holds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/TextUtils.h"
#include "downloads/DownloadNames.h"
#include "support/TTempDir.h"

TEST(DownloadNames, SuggestedFileName) {
    // The header gets GB18030 bytes of a name, to show that raw bytes that are not UTF-8 are
    // decoded rather than kept.
    const std::string gbk = Utf8ToGb18030("报告.doc");
    const struct {
        std::string disposition;
        std::string url;
        std::string expected;
    } cases[] = {
        {"attachment; filename=\"plain.zip\"", "http://a.test/x", "plain.zip"},
        {"attachment; filename=unquoted.txt; size=3", "http://a.test/x", "unquoted.txt"},
        // filename* wins over filename, in either order.
        {"attachment; filename=\"fallback.pdf\"; filename*=UTF-8''%E4%B8%AD%E6%96%87.pdf",
         "http://a.test/x", "中文.pdf"},
        {"attachment; filename*=utf-8''%E6%96%87%E4%BB%B6.zip; filename=\"x.zip\"",
         "http://a.test/x", "文件.zip"},
        {"attachment; filename*=ISO-8859-1''caf%E9.txt", "http://a.test/x", "café.txt"},
        // Raw bytes: UTF-8 as it stands, GBK decoded.
        {"attachment; filename=\"直接.txt\"", "http://a.test/x", "直接.txt"},
        {"attachment; filename=\"" + gbk + "\"", "http://a.test/x", "报告.doc"},
        {"attachment; filename=\"with \\\"quote\\\".txt\"", "http://a.test/x",
         "with \"quote\".txt"},
        // Hostile names lose their folders and dots.
        {"attachment; filename=\"../../x\"", "http://a.test/y", "x"},
        {"attachment; filename=\"..\\\\..\\\\evil.bat\"", "http://a.test/y", "evil.bat"},
        {"attachment; filename=\".bashrc\"", "http://a.test/y", "bashrc"},
        {"attachment; filename=\"..\"", "http://a.test/y", "下载文件"},
        {"attachment; filename=\"a\x01\x1f"
         "b.txt\"",
         "http://a.test/y", "ab.txt"},
        // No header: the address's last segment, decoded; else the default.
        {"", "http://a.test/dir/%E8%AE%BA%E6%96%87.pdf?v=2#top", "论文.pdf"},
        {"inline", "http://a.test/files/setup.exe", "setup.exe"},
        {"", "http://a.test/", "下载文件"},
        {"", "http://a.test", "下载文件"},
    };
    // A name made only of dots, like a missing segment, gives the default 下载文件; control bytes such
    // as \x01 and \x1f are dropped, not replaced.
    for (const auto& c : cases)
        EXPECT_EQ(SuggestedFileName(c.disposition, c.url), c.expected)
            << c.disposition << " " << c.url;
}

TEST(DownloadNames, LongNamesKeepTheirExtensionAndWholeCharacters) {
    std::string longName;
    // 200 three-byte characters make 600 bytes, past the 255-byte limit, so the name is cut; the
    // cut keeps .gz and falls between whole characters.
    for (int i = 0; i < 200; ++i) longName += "长";
    const std::string safe = SafeFileName(longName + ".tar.gz");
    EXPECT_LE(safe.size(), 255u);
    EXPECT_TRUE(EndsWith(safe, ".gz"));
    EXPECT_TRUE(IsValidUtf8(safe));
}

TEST(DownloadNames, FreePathNeverReplacesAFileOrLeavesTheFolder) {
    TTempDir dir;
    const std::string folder = dir.Path();
    EXPECT_EQ(FreePathIn(folder, "a.txt"), folder + "a.txt");
    dir.WriteFile("a.txt", "1");
    // A taken name gets a counter before its extension, starting at (2); a name with no extension
    // gets it at the end, and a path in the name is cut to its last part so the result stays in
    // the folder.
    EXPECT_EQ(FreePathIn(folder, "a.txt"), folder + "a (2).txt");
    dir.WriteFile("a (2).txt", "2");
    EXPECT_EQ(FreePathIn(folder, "a.txt"), folder + "a (3).txt");
    EXPECT_EQ(FreePathIn(folder, "../../etc/passwd"), folder + "passwd");
    dir.WriteFile("noext", "3");
    EXPECT_EQ(FreePathIn(folder, "noext"), folder + "noext (2)");
    // A link at the name is not a free name, even one that leads nowhere.
    ASSERT_EQ(symlink((folder + "nowhere/x").c_str(), (folder + "l.txt").c_str()), 0);
    EXPECT_EQ(FreePathIn(folder, "l.txt"), folder + "l (2).txt");
}
