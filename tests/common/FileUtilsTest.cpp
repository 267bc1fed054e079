/*
 * Tests helpers from common/FileUtils inside a fresh TTempDir folder: the extension-to-index
 * table, telling text-only files apart, a recursive search by mask, and a copy that never leaves a
 * partial file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/FileUtils.h"
#include "support/TTempDir.h"

TEST(FileUtils, FileTypeIndexTable) {
    const struct {
        const char* ext;
        int index;
    } cases[] = {{".MP4", 1},  {".mpeg", 1}, {".wav", 4},  {".JPG", 6}, {".gif", 6},
                 {".docx", 2}, {".xls", 10}, {".pptx", 7}, {".zip", 8}, {".log", 9},
                 {".pdf", 5},  {".exe", 3},  {"", 0},      {".tar", 0}, {"zip", 0}};
    // Matching ignores case and needs the leading dot: "zip" without it, the unlisted ".tar" and
    // "" all give 0.
    for (const auto& c : cases) EXPECT_EQ(GetFileTypeIndex(c.ext), c.index) << c.ext;
}

TEST(FileUtils, IsTextOnlyFile) {
    TTempDir dir;
    dir.WriteFile("icon.ico", std::string("\0\0\1\0", 4));
    dir.WriteFile("error.html", "<html><body>404</body></html>");
    dir.WriteFile("empty", "");
    EXPECT_FALSE(IsTextOnlyFile(dir.File("icon.ico")));
    EXPECT_TRUE(IsTextOnlyFile(dir.File("error.html")));
    EXPECT_TRUE(IsTextOnlyFile(dir.File("empty")));
    // A missing file counts as not text only, while an empty one counts as text only.
    EXPECT_FALSE(IsTextOnlyFile(dir.File("missing")));
}

TEST(FileUtils, FindFilesEntersOnlyMatchingFolders) {
    TTempDir dir;
    ForceDirectories(dir.File("a.log"));
    ForceDirectories(dir.File("other"));
    dir.WriteFile("x.log", "1");
    dir.WriteFile("y.txt", "2");
    dir.WriteFile("a.log/z.log", "3");
    dir.WriteFile("other/w.log", "4");
    std::vector<std::string> found;
    // The folder is passed without its trailing slash. The search enters a.log because that
    // folder's own name matches *.log, but not other, so other/w.log is not found.
    FindFiles(dir.Path().substr(0, dir.Path().size() - 1), "*.log", &found);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{dir.File("a.log/z.log"), dir.File("x.log")}));
    // With a null list the call must return without crashing.
    FindFiles(dir.Path(), "*", nullptr);  // no list: nothing happens
}

TEST(FileUtils, CopyFileSafelyNeverLeavesHalfAFile) {
    TTempDir dir;
    dir.WriteFile("src", "content");
    EXPECT_TRUE(CopyFileSafely(dir.File("src"), dir.File("dst")));
    EXPECT_EQ(dir.ReadFile("dst"), "content");
    // A failed copy leaves neither the target nor a .part file beside it.
    EXPECT_FALSE(CopyFileSafely(dir.File("missing"), dir.File("dst2")));
    EXPECT_FALSE(FileExists(dir.File("dst2")));
    EXPECT_FALSE(FileExists(dir.File("dst2.part")));
}
