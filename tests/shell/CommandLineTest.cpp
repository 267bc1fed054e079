// The browser's command line answers --help and --version as command-line programs do: on
// standard output, exit code 0, and no window.
#include <gtest/gtest.h>

#include <QProcess>

#include "shell/TCommandLine.h"

TEST(TCommandLine, HelpAndVersionEndTheRunUnlessTheyComeAfterTheOptions) {
    using A = TCommandLine::TAnswer;
    const struct {
        std::vector<std::string> args;
        A answer;
    } cases[] = {
        {{}, A::Browse},
        {{"http://a.example/"}, A::Browse},
        {{"--help"}, A::Usage},
        {{"-h"}, A::Usage},
        {{"--profile", "/tmp/p", "--version"}, A::Version},
        {{"--", "--help"}, A::Browse},  // an address that looks like an option
        {{"--helpful"}, A::Browse},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(TCommandLine::Read(c.args), c.answer) << line;
    }
}

TEST(TCommandLine, TheProgramPrintsUsageAndVersionAndOpensNothing) {
    const struct {
        const char* option;
        QString output;
    } cases[] = {
        {"--help", QString::fromStdString(TCommandLine::UsageText())},
        {"--version", QStringLiteral("Skerrow1 1.0\n")},
    };
    for (const auto& c : cases) {
        QProcess program;
        // No display: a program that tried to open a window would fail instead of printing.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(SKR_PROGRAM_DIR "Skerrow1"), {QString::fromLatin1(c.option)});
        ASSERT_TRUE(program.waitForFinished(20000)) << c.option;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.option;
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), c.output) << c.option;
    }
    EXPECT_NE(TCommandLine::UsageText().find("--profile"), std::string::npos);
}
