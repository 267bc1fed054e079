// One browser process per profile, tried with the real program: a later launch hands its
// address to the running browser and ends, and a run killed on the spot leaves its session and
// a lock that the next start takes over, and its tabs come back.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>

#include "ProgramFixture.h"
#include "store/TDb.h"

namespace {

class SingleInstanceE2eTest : public ProgramFixture {
protected:
    std::vector<std::string> Session() {
        TDb db;
        db.Open(profile + "dat/data.dat");
        std::vector<std::string> rows;
        auto table = db.Query("SELECT url || ' ' || win FROM wb_page_log ORDER BY win, id");
        for (; table && !table->Eof(); table->Next()) rows.push_back(table->FieldAsString(0));
        return rows;
    }
    // The process that holds the profile's lock, by the lock file's first line.
    qint64 LockHolder() {
        QFile file(QString::fromStdString(profile + "instance.lock"));
        if (!file.open(QIODevice::ReadOnly)) return 0;
        return file.readLine().trimmed().toLongLong();
    }
};

}  // namespace

TEST_F(SingleInstanceE2eTest, ALaterLaunchHandsOverAndAKilledRunComesBack) {
    QProcess* first = Launch({QString::fromStdString(server.Url("/first"))});
    ASSERT_TRUE(Served("/first"));

    // The later launch ends at once, with success, and its page opens in the running browser.
    QProcess* later = Launch({QString::fromStdString(server.Url("/second"))});
    ASSERT_TRUE(later->waitForFinished(20000));
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later->exitCode(), 0);
    ASSERT_TRUE(Served("/second"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(LockHolder(), first->processId());

    // "--new-window" asks the running browser for a window of its own.
    QProcess* windowed =
        Launch({QStringLiteral("--new-window"), QString::fromStdString(server.Url("/third"))});
    ASSERT_TRUE(windowed->waitForFinished(20000));
    EXPECT_EQ(windowed->exitCode(), 0);
    ASSERT_TRUE(Served("/third"));

    // Killed on the spot a moment after its last change: every tab of both windows is in the
    // session.
    const std::vector<std::string> all = {server.Url("/first") + " 0", server.Url("/second") + " 0",
                                          server.Url("/third") + " 1"};
    ASSERT_TRUE(WaitUntil([&] { return Session() == all; }, 10000))
        << ::testing::PrintToString(Session());
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(10000));

    // The lock and the socket the killed run left do not stop the next start, which owns the
    // profile from then on and finds the killed run's session in place.
    const size_t servedBefore = ServedCount("/first");
    QProcess* next = Launch({QStringLiteral("--restore-session")});
    ASSERT_TRUE(WaitUntil([&] { return LockHolder() == next->processId(); }, 20000));
    EXPECT_EQ(next->state(), QProcess::Running);
    // The killed run's tabs come back: the shown one loads again, in each window.
    EXPECT_TRUE(WaitUntil([&] { return ServedCount("/first") > servedBefore; }));
    EXPECT_TRUE(WaitUntil([&] { return ServedCount("/third") > 1; }));
}
