/*
 * Tests that TGrantedFiles reads nothing until GrantFolderOf names an existing file. After that it
 * reads only regular files whose path resolves inside that file's folder, and a grant for a
 * missing file fails.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engines/webkit/GrantedFiles.h"
#include "support/TTempDir.h"

TEST(GrantedFiles, OnlyRegularFilesInsideAFolderTheUserOpenedAFileOf) {
    TTempDir dir;
    std::filesystem::create_directories(dir.Path() + "saved/page_files");
    std::filesystem::create_directories(dir.Path() + "other");
    dir.WriteFile("saved/page.html", "<html>");
    dir.WriteFile("saved/page_files/pic.png", "picture");
    dir.WriteFile("other/secret.txt", "secret");
    dir.WriteFile("saved-secret.txt", "beside the folder");
    // A link inside the granted folder that points at a file outside it; reading through it must
    // fail.
    symlink((dir.Path() + "other/secret.txt").c_str(), (dir.Path() + "saved/link.txt").c_str());

    TGrantedFiles files;
    std::string bytes;
    EXPECT_FALSE(files.Read(dir.Path() + "saved/page.html", bytes));  // nothing granted yet
    ASSERT_TRUE(files.GrantFolderOf(dir.Path() + "saved/page.html"));
    EXPECT_FALSE(files.GrantFolderOf(dir.Path() + "saved/missing.html"));

    // A ".." that leaves the folder is refused even though the path starts inside it, while one
    // that stays inside is allowed. Folders and missing files fail.
    const struct {
        const char* path;
        bool readable;
    } cases[] = {
        {"saved/page.html", true},
        {"saved/page_files/pic.png", true},
        {"saved/page_files/../page.html", true},
        {"saved/../other/secret.txt", false},
        {"saved/link.txt", false},  // a link out of the folder
        {"saved-secret.txt", false},  // a name that only begins like the folder
        {"saved/", false},             // a folder's listing
        {"saved/page_files", false},
        {"saved/missing.html", false},
    };
    for (const auto& c : cases) {
        bytes = "left over";
        EXPECT_EQ(files.Read(dir.Path() + c.path, bytes), c.readable) << c.path;
        if (c.readable) EXPECT_FALSE(bytes.empty()) << c.path;
    }
    // Beyond being non-empty, the bytes read must be exactly the file's content.
    ASSERT_TRUE(files.Read(dir.Path() + "saved/page_files/pic.png", bytes));
    EXPECT_EQ(bytes, "picture");
}
