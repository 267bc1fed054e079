// One browser process per profile, tried with the real program: a later launch hands its
// address to the running browser and ends, and a run killed on the spot leaves its session and
// a lock that the next start takes over, and its tabs come back.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <fstream>
#include <memory>
#include <mutex>

#include "E2eFixture.h"
#include "store/TDb.h"
#include "support/TTempHome.h"

namespace {

class SingleInstanceE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server.Routes();
        r.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            if (req.get_header_value("User-Agent") == "WyfGetIP") return;  // the icon fetcher
            std::lock_guard<std::mutex> guard(lock);
            served.push_back(req.path);
        });
        r.Get(R"(/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Page(req.matches[1].str()), "text/html; charset=utf-8");
        });
        server.Start();
        // A service that is not there, given up on at once.
        std::filesystem::create_directories(profile);
        std::ofstream(profile + "skerrow1.conf")
            << "ServiceBaseUrl=http://127.0.0.1:1/\nServiceRetryPauseMs=10\n";
    }
    void TearDown() override {
        for (auto& p : launched) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(10000);
        }
    }
    QProcess* Launch(const QStringList& arguments) {
        launched.push_back(std::make_unique<QProcess>());
        QProcess* program = launched.back().get();
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(QStringLiteral(SKR_PROGRAM_DIR "Skerrow1"),
                       QStringList{QStringLiteral("--profile"), QString::fromStdString(profile)} +
                           arguments);
        EXPECT_TRUE(program->waitForStarted(10000));
        return program;
    }
    bool Served(const std::string& path) {
        return WaitUntil([&] { return ServedCount(path) > 0; }, 30000);
    }
    size_t ServedCount(const std::string& path) {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<size_t>(std::count(served.begin(), served.end(), path));
    }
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

    TTempHome home;
    TTempDir dir;
    std::string profile = dir.Path() + "profile/";
    std::mutex lock;
    std::vector<std::string> served;
    TTestHttpServer server;
    std::vector<std::unique_ptr<QProcess>> launched;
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
    QProcess* windowed = Launch({QStringLiteral("--new-window"),
                                 QString::fromStdString(server.Url("/third"))});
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
