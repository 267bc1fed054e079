// The payload appended to the installer and its unpacking into the install folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Payload.h"
#include "SetupTestArchive.h"
#include "common/FileUtils.h"
#include "support/TTempDir.h"

namespace {

// Reads a whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(PayloadTest, TheAppendedArchiveComesOutWhole) {
    TTempDir dir;
    WriteTestArchive(dir.File("payload.tar.xz"), {{"Skerrow1", "#!/bin/sh\n"}});
    // The installer built next has this layout: program bytes, the payload, a newline, the
    // payload's size in decimal, then Payload::kMark. The program part already contains the mark
    // text, so the reader has to take the trailer from the end of the file.
    const std::string payload = Bytes(dir.File("payload.tar.xz"));
    // A program whose own bytes happen to hold the mark does not confuse the reader.
    dir.WriteFile("installer", std::string("\x7f"
                                           "ELF program |DRUMLIN-PAYLOAD\n") +
                                   payload + "\n" + std::to_string(payload.size()) +
                                   Payload::kMark);
    // The extracted archive must equal the appended bytes exactly.
    EXPECT_EQ(Payload::ExtractAppended(dir.File("installer"), dir.File("out.tar.xz")), "");
    EXPECT_EQ(Bytes(dir.File("out.tar.xz")), payload);

    // Without a payload, or with a size larger than the file, it says so.
    dir.WriteFile("bare",
                  "\x7f"
                  "ELF program");
    // A file with no trailer at all is refused with a message.
    EXPECT_NE(Payload::ExtractAppended(dir.File("bare"), dir.File("x")), "");
    dir.WriteFile("short", "abc\n99999|DRUMLIN-PAYLOAD\n");
    // The trailer claims 99999 bytes but only "abc" comes before it, so the size is rejected.
    EXPECT_NE(Payload::ExtractAppended(dir.File("short"), dir.File("x")), "");
}

TEST(PayloadTest, UnpacksWithFullPathsOverwritingAndSaysWhatItWrote) {
    TTempDir dir;
    // The archive contains an explicit directory entry and a name beginning with "./", and both
    // must land inside the folder.
    WriteTestArchive(dir.File("p.tar.xz"), {{"dat/", ""},
                                            {"dat/data.dat", "database"},
                                            {"Skerrow1", "#!/bin/sh\necho hi\n"},
                                            {"./res/finished.wav", "RIFF"}});
    const std::string folder = dir.File("装 在 这里/");
    ForceDirectories(folder);
    // A file that is already there is overwritten by the archive's version.
    dir.WriteFile("装 在 这里/Skerrow1", "old version");
    Payload::TUnpacked unpacked;
    std::vector<int> progress;
    EXPECT_EQ(Payload::Unpack(dir.File("p.tar.xz"), folder, &unpacked,
                              [&](int percent) { progress.push_back(percent); }),
              "");
    EXPECT_EQ(dir.ReadFile("装 在 这里/Skerrow1"), "#!/bin/sh\necho hi\n");
    EXPECT_EQ(dir.ReadFile("装 在 这里/dat/data.dat"), "database");
    EXPECT_EQ(dir.ReadFile("装 在 这里/res/finished.wav"), "RIFF");
    // The executable mode stored in the archive is applied to the unpacked file.
    EXPECT_EQ(access((folder + "Skerrow1").c_str(), X_OK), 0);
    // Files are listed with full paths in archive order, with "./" dropped and directory entries
    // left out.
    EXPECT_EQ(unpacked.files,
              (std::vector<std::string>{folder + "dat/data.dat", folder + "Skerrow1",
                                        folder + "res/finished.wav"}));
    // The folders it made, not the one that was there.
    EXPECT_EQ(unpacked.folders, (std::vector<std::string>{folder + "dat", folder + "res"}));
    // The progress callback is called at least once and finishes at 100.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
}

TEST(PayloadTest, EntriesOutsideTheFolderAndBrokenArchivesStopIt) {
    // A climbing path, a path that climbs after a subfolder, and an absolute path are each
    // refused, and nothing is written outside.
    for (const char* evil : {"../escaped", "dat/../../escaped", "/tmp/escaped-absolute"}) {
        TTempDir dir;
        WriteTestArchive(dir.File("p.tar.xz"), {{evil, "x"}});
        ForceDirectories(dir.File("in/"));
        // A null result and an empty callback are accepted when the caller needs neither the list
        // nor the progress.
        const std::string error =
            Payload::Unpack(dir.File("p.tar.xz"), dir.File("in/"), nullptr, {});
        EXPECT_NE(error, "") << evil;
        EXPECT_FALSE(FileExists(dir.File("escaped"))) << evil;
    }
    EXPECT_FALSE(FileExists("/tmp/escaped-absolute"));

    TTempDir dir;
    std::string big(200000, 'z');
    // The letters vary with position so the compressed archive stays large, and cutting it in half
    // breaks into the file's data.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919) % 26);
    WriteTestArchive(dir.File("p.tar.xz"), {{"Skerrow1", big}});
    const std::string whole = Bytes(dir.File("p.tar.xz"));
    // Only the first half of the archive is kept, so reading ends early and Unpack must report it.
    dir.WriteFile("cut.tar.xz", whole.substr(0, whole.size() / 2));
    ForceDirectories(dir.File("in/"));
    EXPECT_NE(Payload::Unpack(dir.File("cut.tar.xz"), dir.File("in/"), nullptr, {}), "");
    // An archive file that does not exist also gives a message rather than an empty result.
    EXPECT_NE(Payload::Unpack(dir.File("missing.tar.xz"), dir.File("in/"), nullptr, {}), "");
}

// Payloads made to reach past the install folder: each stops the install with a message, and
// nothing outside the folder (a file the user has, a folder a link points at) changes.
TEST(PayloadTest, HostileEntriesStopItAndTouchNothingOutside) {
    namespace fs = std::filesystem;
    // Each case gives a label for failure output, raw tar entries of chosen type, mode and link
    // target, and optionally the name of a link to outside/ placed in the folder before unpacking.
    const struct {
        const char* what;
        std::vector<TTestEntry> entries;
        std::string plantedLink;  // a link already in the install folder, to "outside/"
    } cases[] = {
        {"hard link out", {{"h", AE_IFREG, 0644, "", "", "../outside/secret"}}, ""},
        {"hard link in", {{"a", AE_IFREG, 0644, "x"}, {"h", AE_IFREG, 0644, "", "", "a"}}, ""},
        {"device", {{"null", AE_IFCHR, 0666}}, ""},
        {"fifo", {{"pipe", AE_IFIFO, 0644}}, ""},
        {"setuid", {{"su", AE_IFREG, 04755, "#!/bin/sh\n"}}, ""},
        {"setgid", {{"sg", AE_IFREG, 02755, "#!/bin/sh\n"}}, ""},
        {"link out, absolute", {{"l", AE_IFLNK, 0777, "", "/"}}, ""},
        {"link out, climbing", {{"l", AE_IFLNK, 0777, "", "sub/../../outside"}}, ""},
        {"link in, then a file through it",
         {{"sub/", AE_IFDIR, 0755}, {"l", AE_IFLNK, 0777, "", "sub"}, {"l/x", AE_IFREG, 0644, "x"}},
         ""},
        {"a file through a link already there",
         {{"planted/secret", AE_IFREG, 0644, "owned"}},
         "planted"},
        {"a file over a link already there", {{"planted", AE_IFREG, 0644, "owned"}}, "planted"},
        {"a folder over a link already there",
         {{"planted/", AE_IFDIR, 0755}, {"planted/x"}},
         "planted"},
        {"dot-dot inside", {{"a/../../outside/secret", AE_IFREG, 0644, "owned"}}, ""},
        {"absolute", {{"/tmp/skr-absolute-entry", AE_IFREG, 0644, "owned"}}, ""},
    };
    // Each case starts in a fresh directory with outside/secret holding "mine".
    for (const auto& c : cases) {
        TTempDir dir;
        ForceDirectories(dir.File("outside/"));
        dir.WriteFile("outside/secret", "mine");
        ForceDirectories(dir.File("in/"));
        if (!c.plantedLink.empty())
            fs::create_directory_symlink(dir.File("outside"), dir.File("in/" + c.plantedLink));
        // An uncompressed tar is written directly, so entries can carry any type, mode and link
        // target.
        WriteRawTestArchive(dir.File("p.tar"), c.entries);
        const std::string error = Payload::Unpack(dir.File("p.tar"), dir.File("in/"), nullptr, {});
        EXPECT_NE(error, "") << c.what;
        // Whatever the case, the secret's contents are unchanged, and the loop below checks that
        // no new name appeared beside it.
        EXPECT_EQ(dir.ReadFile("outside/secret"), "mine") << c.what;
        std::vector<std::string> outside;
        for (const auto& e : fs::directory_iterator(dir.File("outside")))
            outside.push_back(e.path().filename().string());
        EXPECT_EQ(outside, std::vector<std::string>{"secret"}) << c.what;
        if (!c.plantedLink.empty()) {
            // A link that was already in place is neither replaced nor followed.
            EXPECT_TRUE(fs::is_symlink(dir.File("in/" + c.plantedLink))) << c.what;
        }
        struct stat st {};
        // Only the setuid case has an entry named su; this check shows that such a file is not
        // left behind, even with its mode bits removed.
        EXPECT_NE(lstat(dir.File("in/su").c_str(), &st), 0) << c.what;
    }
    // The absolute-path case must not create its file under /tmp.
    EXPECT_FALSE(fs::exists("/tmp/skr-absolute-entry"));

    // A link that stays inside is kept as a link.
    TTempDir dir;
    ForceDirectories(dir.File("in/"));
    // A relative link within the folder, in the usual shared-library naming style, is allowed.
    WriteRawTestArchive(dir.File("p.tar"), {{"lib/", AE_IFDIR, 0755},
                                            {"lib/libx.so.1", AE_IFREG, 0644, "elf"},
                                            {"lib/libx.so", AE_IFLNK, 0777, "", "libx.so.1"}});
    EXPECT_EQ(Payload::Unpack(dir.File("p.tar"), dir.File("in/"), nullptr, {}), "");
    EXPECT_TRUE(fs::is_symlink(dir.File("in/lib/libx.so")));
    // Reading through the kept link reaches its target's contents.
    EXPECT_EQ(dir.ReadFile("in/lib/libx.so"), "elf");
}

// The install folder reached through links (a parent that is a link, a folder that is one):
// the links stay links and the files land where they lead.
TEST(PayloadTest, LinksOnThePathToTheFolderStayLinks) {
    namespace fs = std::filesystem;
    TTempDir dir;
    ForceDirectories(dir.File("real/inst/"));
    fs::create_directory_symlink(dir.File("real"), dir.File("parent-link"));
    fs::create_directory_symlink(dir.File("real/inst"), dir.File("folder-link"));
    WriteTestArchive(dir.File("p.tar.xz"), {{"dat/data.dat", "db"}, {"Skerrow1", "#!/bin/sh\n"}});
    // The folder is reached once through a linked parent and once as a link itself, and both paths
    // must end in real/inst.
    for (const char* folder : {"parent-link/inst/", "folder-link/"}) {
        EXPECT_EQ(Payload::Unpack(dir.File("p.tar.xz"), dir.File(folder), nullptr, {}), "")
            << folder;
        EXPECT_EQ(dir.ReadFile("real/inst/dat/data.dat"), "db") << folder;
    }
    // Unpacking must not replace either link with a real folder.
    EXPECT_TRUE(fs::is_symlink(dir.File("parent-link")));
    EXPECT_TRUE(fs::is_symlink(dir.File("folder-link")));
}
