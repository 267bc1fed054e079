// The payload appended to the installer and its unpacking into the install folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Payload.h"
#include "SetupTestArchive.h"
#include "common/FileUtils.h"
#include "support/TTempDir.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(PayloadTest, TheAppendedArchiveComesOutWhole) {
    TTempDir dir;
    WriteTestArchive(dir.File("payload.tar.xz"), {{"Skerrow1", "#!/bin/sh\n"}});
    const std::string payload = Bytes(dir.File("payload.tar.xz"));
    // A program whose own bytes happen to hold the mark does not confuse the reader.
    dir.WriteFile("installer", std::string("\x7f"
                                           "ELF program |DRUMLIN-PAYLOAD\n") +
                                   payload + "\n" + std::to_string(payload.size()) +
                                   Payload::kMark);
    EXPECT_EQ(Payload::ExtractAppended(dir.File("installer"), dir.File("out.tar.xz")), "");
    EXPECT_EQ(Bytes(dir.File("out.tar.xz")), payload);

    // Without a payload, or with a size larger than the file, it says so.
    dir.WriteFile("bare",
                  "\x7f"
                  "ELF program");
    EXPECT_NE(Payload::ExtractAppended(dir.File("bare"), dir.File("x")), "");
    dir.WriteFile("short", "abc\n99999|DRUMLIN-PAYLOAD\n");
    EXPECT_NE(Payload::ExtractAppended(dir.File("short"), dir.File("x")), "");
}

TEST(PayloadTest, UnpacksWithFullPathsOverwritingAndSaysWhatItWrote) {
    TTempDir dir;
    WriteTestArchive(dir.File("p.tar.xz"), {{"dat/", ""},
                                            {"dat/data.dat", "database"},
                                            {"Skerrow1", "#!/bin/sh\necho hi\n"},
                                            {"./res/finished.wav", "RIFF"}});
    const std::string folder = dir.File("装 在 这里/");
    ForceDirectories(folder);
    dir.WriteFile("装 在 这里/Skerrow1", "old version");
    Payload::TUnpacked unpacked;
    std::vector<int> progress;
    EXPECT_EQ(Payload::Unpack(dir.File("p.tar.xz"), folder, &unpacked,
                              [&](int percent) { progress.push_back(percent); }),
              "");
    EXPECT_EQ(dir.ReadFile("装 在 这里/Skerrow1"), "#!/bin/sh\necho hi\n");
    EXPECT_EQ(dir.ReadFile("装 在 这里/dat/data.dat"), "database");
    EXPECT_EQ(dir.ReadFile("装 在 这里/res/finished.wav"), "RIFF");
    EXPECT_EQ(access((folder + "Skerrow1").c_str(), X_OK), 0);
    EXPECT_EQ(unpacked.files,
              (std::vector<std::string>{folder + "dat/data.dat", folder + "Skerrow1",
                                        folder + "res/finished.wav"}));
    // The folders it made, not the one that was there.
    EXPECT_EQ(unpacked.folders, (std::vector<std::string>{folder + "dat", folder + "res"}));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
}

TEST(PayloadTest, EntriesOutsideTheFolderAndBrokenArchivesStopIt) {
    for (const char* evil : {"../escaped", "dat/../../escaped", "/tmp/escaped-absolute"}) {
        TTempDir dir;
        WriteTestArchive(dir.File("p.tar.xz"), {{evil, "x"}});
        ForceDirectories(dir.File("in/"));
        const std::string error =
            Payload::Unpack(dir.File("p.tar.xz"), dir.File("in/"), nullptr, {});
        EXPECT_NE(error, "") << evil;
        EXPECT_FALSE(FileExists(dir.File("escaped"))) << evil;
    }
    EXPECT_FALSE(FileExists("/tmp/escaped-absolute"));

    TTempDir dir;
    std::string big(200000, 'z');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919) % 26);
    WriteTestArchive(dir.File("p.tar.xz"), {{"Skerrow1", big}});
    const std::string whole = Bytes(dir.File("p.tar.xz"));
    dir.WriteFile("cut.tar.xz", whole.substr(0, whole.size() / 2));
    ForceDirectories(dir.File("in/"));
    EXPECT_NE(Payload::Unpack(dir.File("cut.tar.xz"), dir.File("in/"), nullptr, {}), "");
    EXPECT_NE(Payload::Unpack(dir.File("missing.tar.xz"), dir.File("in/"), nullptr, {}), "");
}
