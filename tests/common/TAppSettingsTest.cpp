/*
 * Tests layered key=value settings and profile location. Values from a profile file override those
 * from a program-folder file, which override built-in defaults, and files past kMaxFileBytes are
 * refused. The profile folder comes from a --profile option, else an environment variable, else
 * XDG_DATA_HOME, and Prepare copies the shipped database into it only when none is there.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/FileUtils.h"
#include "common/TAppSettings.h"
#include "common/TProfile.h"
#include "support/TTempDir.h"

TEST(TAppSettings, ProfileFileOverridesProgramFileOverridesDefaults) {
    TTempDir program;
    TTempDir profile;
    // The program file mixes a comment, spaces around '=' and a line with no '=', none of which
    // spoil the keys around them.
    program.WriteFile("skerrow1.conf",
                      "# comment\nServiceBaseUrl = http://program/\nA=1\nB = 2\nbroken line\n");
    // Only the first '=' splits key from value, so later signs stay in the value; this B overrides
    // the program file's B.
    profile.WriteFile("skerrow1.conf", "B=profile value with = sign\n");
    TAppSettings settings;
    // Before any file is loaded, the built-in default applies.
    EXPECT_EQ(settings.Value("ServiceBaseUrl"), "https://service.quillmere.invalid/");
    settings.LoadFor(program.Path(), profile.Path());
    EXPECT_EQ(settings.Value("ServiceBaseUrl"), "http://program/");
    EXPECT_EQ(settings.Value("A"), "1");
    EXPECT_EQ(settings.Value("B"), "profile value with = sign");
    EXPECT_EQ(settings.Value("Unknown"), "");
    EXPECT_EQ(settings.Value("ServiceClientSecret"), "");  // secrets come from the file only
    // A file that does not exist makes LoadFile return false.
    EXPECT_FALSE(settings.LoadFile(program.File("absent.conf")));
}

TEST(TAppSettings, AFileFarBeyondAnySettingsIsNotRead) {
    TTempDir dir;
    // big.conf is 9 bytes over the cap and fits.conf 2 bytes under it, so the limit lies between
    // them; even big.conf's valid first line must not be read.
    dir.WriteFile("big.conf", "A = 1\n# " + std::string(TAppSettings::kMaxFileBytes, 'x') + "\n");
    dir.WriteFile("fits.conf", "A = 2\n# " + std::string(TAppSettings::kMaxFileBytes - 10, 'x'));
    TAppSettings settings;
    EXPECT_FALSE(settings.LoadFile(dir.File("big.conf")));
    EXPECT_EQ(settings.Value("A"), "");
    EXPECT_TRUE(settings.LoadFile(dir.File("fits.conf")));
    EXPECT_EQ(settings.Value("A"), "2");
}

TEST(TProfile, OptionAndEnvironmentPointTheProfileElsewhere) {
    TTempDir dir;
    // Both "--profile PATH" and "--profile=PATH" are removed from args, leaving the other
    // arguments as they were.
    std::vector<std::string> args = {"http://e.com/", "--profile", dir.Path() + "p1"};
    EXPECT_EQ(TProfile::TakeProfileOption(args), dir.Path() + "p1");
    EXPECT_EQ(args, std::vector<std::string>{"http://e.com/"});
    args = {"--profile=" + dir.Path() + "p2"};
    EXPECT_EQ(TProfile::TakeProfileOption(args), dir.Path() + "p2");
    EXPECT_TRUE(args.empty());
    // With no option left in args, the environment variable supplies the path.
    setenv(TProfile::kEnvironmentVariable, (dir.Path() + "p3").c_str(), 1);
    EXPECT_EQ(TProfile::TakeProfileOption(args), dir.Path() + "p3");
    unsetenv(TProfile::kEnvironmentVariable);
}

TEST(TProfile, PrepareCopiesTheShippedDatabaseOnceAndNeverReplacesIt) {
    TTempDir program;
    TTempDir root;
    ForceDirectories(program.File("dat"));
    program.WriteFile("dat/data.dat", "shipped");
    // The profile path is given without a trailing slash; userDataDir gains one and the download
    // folder lies beneath it.
    const TProfile profile = TProfile::Resolve(program.Path(), root.Path() + "profile");
    EXPECT_EQ(profile.userDataDir, root.Path() + "profile/");
    EXPECT_EQ(profile.downloadFolder, root.Path() + "profile/downloads/Quillmere下载/");
    ASSERT_TRUE(profile.Prepare());
    EXPECT_EQ(root.ReadFile("profile/dat/data.dat"), "shipped");
    // A later Prepare must not overwrite a database the user has changed.
    root.WriteFile("profile/dat/data.dat", "the user's own");
    ASSERT_TRUE(profile.Prepare());
    EXPECT_EQ(root.ReadFile("profile/dat/data.dat"), "the user's own");
    EXPECT_TRUE(DirectoryExists(profile.cacheDir));
}

TEST(TProfile, StandardLayoutFollowsXdg) {
    // The variable is saved and restored afterwards so later tests see the environment unchanged.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    // An empty profile path selects the standard layout under XDG_DATA_HOME, and programDir gains
    // a trailing slash.
    const TProfile profile = TProfile::Resolve("/opt/app", "");
    EXPECT_EQ(profile.programDir, "/opt/app/");
    EXPECT_EQ(profile.userDataDir, "/xdg/data/Marlowind/");
    EXPECT_EQ(profile.DatabasePath(), "/xdg/data/Marlowind/dat/data.dat");
    EXPECT_EQ(profile.ShippedDatabasePath(), "/opt/app/dat/data.dat");
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}
