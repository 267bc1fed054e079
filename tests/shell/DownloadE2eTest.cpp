// Files that pages offer, in both real engines: the new-download dialog, the browser's own
// downloader with the page's cookies, and the download manager. Runs under a (virtual) X
// display.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <fstream>
#include <sstream>
#include <thread>

#include "E2eFixture.h"
#include "common/TextUtils.h"
#include "downloads/TDownloadQueue.h"
#include "downloads/ui/DownloadRows.h"
#include "downloads/ui/TFormDownload.h"
#include "shell/page/TDownloadEntry.h"
#include "store/TConfig.h"
#include "store/TDb.h"
#include "support/TSha256.h"
#include "support/UiTestHelpers.h"

namespace {

// Builds deterministic test content. Each byte is the top 8 bits of a linear congruential state,
// and the seed is folded into the starting value. The same size and seed always give the same
// bytes, so the tests can compare a downloaded file with its source by digest.
std::string Bytes(size_t size, int seed) {
    std::string data(size, '\0');
    uint32_t x = 2166136261u + static_cast<uint32_t>(seed);
    for (auto& c : data) {
        x = x * 16777619u + 7u;
        c = static_cast<char>(x >> 24);
    }
    return data;
}

// Reads the whole file as raw bytes. If the path cannot be opened, the result is an empty string,
// so the digest comparison fails instead of the test throwing.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the hex SHA-256 of the data. A failed comparison then prints two short digests rather
// than megabytes of binary.
std::string Sha(const std::string& data) {
    TSha256 sha;
    sha.Update(data.data(), data.size());
    return sha.HexDigest();
}

// Each payload has its own seed, so one route's file cannot match another route's digest. kSlow is
// 6 MiB, sent as 32 KiB every 50 ms: 192 chunks, about 10 s. That is long enough to watch progress
// and pause the transfer midway.
const std::string kFile = Bytes(300 * 1024 + 11, 1);
const std::string kSecret = Bytes(40 * 1024, 2);
const std::string kSlow = Bytes(6 * 1024 * 1024, 3);
const std::string kHalf = Bytes(200 * 1024, 4);

class DownloadE2eBase : public ShellE2eTest {
protected:
    // The base fixture calls this before it adds its own catch-all route, so these paths take
    // precedence over it.
    void AddRoutes(httplib::Server& r) override {
        // A file served slowly, and a plain one.
        r.Get("/slow.bin", [](const httplib::Request&, httplib::Response& res) {
            // The provider waits 50 ms and then writes at most 32 KiB from the given offset.
            // httplib calls it again at the advanced offset until all the declared bytes are sent.
            res.set_content_provider(kSlow.size(), "application/octet-stream",
                                     [](size_t offset, size_t length, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         sink.write(kSlow.data() + offset,
                                                    std::min<size_t>(length, 32 * 1024));
                                         return true;
                                     });
        });
        r.Get("/half.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kHalf, "application/octet-stream");
        });
        // The helper holds r by reference but is only used inside this method. Each route copies
        // the disposition string and keeps a pointer to a namespace-level body, which outlives the
        // server.
        const auto attachment = [&r](const std::string& path, const std::string& disposition,
                                     const std::string* body) {
            r.Get(path, [disposition, body](const httplib::Request&, httplib::Response& res) {
                res.set_header("Content-Disposition", disposition);
                res.set_content(*body, "application/octet-stream");
            });
        };
        attachment("/file.bin", "attachment; filename=\"plain.bin\"", &kFile);
        // This route sends both a plain filename and an RFC 5987 filename* in percent-encoded
        // UTF-8. The test expects the decoded filename* to win.
        attachment("/cn", "attachment; filename=\"x.txt\"; filename*=UTF-8''%E4%B8%AD%E6%96%87.txt",
                   &kFile);
        attachment("/hostile", "attachment; filename=\"../../x\"", &kFile);
        // The page moves itself to the file by script, so the download starts from a load inside
        // the engine.
        r.Get("/navigate-to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("Get file", "<script>location.href = '/file.bin';</script>"),
                            "text/html; charset=utf-8");
        });
        r.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            // The cookie is HttpOnly, so page script cannot read it. Only the engine's cookie
            // store can pass it on.
            res.set_header("Set-Cookie", "session=granted; Path=/; HttpOnly");
            res.set_content(Page("Signed in"), "text/html; charset=utf-8");
        });
        r.Get("/secret.bin", [](const httplib::Request& req, httplib::Response& res) {
            // This route answers 403 unless the session cookie arrives. The downloaded digest can
            // therefore equal kSecret only if the downloader sent the page's cookies.
            if (req.get_header_value("Cookie").find("session=granted") == std::string::npos) {
                res.status = 403;
                res.set_content("not signed in", "text/plain");
                return;
            }
            res.set_header("Content-Disposition", "attachment; filename=\"secret.bin\"");
            res.set_content(kSecret, "application/octet-stream");
        });
    }
    // Default download folder inside the temporary profile, trailing slash included. The dialog's
    // folder field and the stored file names are compared against this exact string.
    std::string Folder() const { return profileDir.Path() + "profile/downloads/Quillmere下载/"; }
    // Answers the new-download dialog once it shows: reports its fields, then Enter or Esc.
    void WhenDialog(bool accept, QString* name = nullptr, QString* size = nullptr,
                    QString* folder = nullptr, const QString& shot = QString()) {
        // The callback runs later, once the dialog appears, so it captures by value. The
        // out-pointers must stay valid until then; the callers pass locals of their own test body.
        WhenModal([=](QWidget* dialog) {
            // A size the engine did not know comes from the server a moment later.
            auto* sizeLabel = dialog->findChild<QLabel*>("bsSkinLabelFileSize");
            // Waits up to 3 s for the size label to leave "0B". After a timeout the test carries
            // on and reports whatever text is shown.
            WaitUntil([&] { return sizeLabel->text() != "0B"; }, 3000);
            if (name) *name = dialog->findChild<QLineEdit*>("bsSkinEditFileName")->text();
            if (size) *size = dialog->findChild<QLabel*>("bsSkinLabelFileSize")->text();
            if (folder) *folder = dialog->findChild<QLineEdit*>("bsSkinEditSavePath")->text();
            if (!shot.isEmpty()) {
                WaitUntil([] { return false; }, 200);
                SaveShot(dialog, shot);
            }
            // Return accepts and Escape cancels. The key goes to the focused field if there is
            // one, and to the dialog itself otherwise.
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog,
                            accept ? Qt::Key_Return : Qt::Key_Escape);
        });
    }
    // True once the queue's record for the address reads finished, within 30 s. False on timeout,
    // which is why callers wrap it in ASSERT_TRUE.
    static bool Finished(TFormMain& w, const std::string& url) {
        return WaitUntil(
            [&] {
                return w.Services().DownloadQueue()->ReadRecord(url).State ==
                       TDownloadInfo::kFinished;
            },
            30000);
    }
};

class DownloadE2eTest : public DownloadE2eBase, public ::testing::WithParamInterface<int> {
protected:
    // 0 selects the Chromium engine and 1 the compatibility engine; EngineName puts these names in
    // the test names.
    int Engine() const { return GetParam(); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothEngines, DownloadE2eTest, ::testing::Values(0, 1), EngineName);

TEST_P(DownloadE2eTest, APageThatNavigatesToAFileOffersItAndEnterDownloadsIt) {
    auto w = Start();
    QString name, size, folder;
    // Only the Chromium run saves the screenshot, so the two runs never write the same image.
    WhenDialog(true, &name, &size, &folder,
               Engine() == 0 ? QStringLiteral("new_download_dialog.png") : QString());
    w->OpenInNewTab(base + "/navigate-to-file", Engine());
    const std::string url = base + "/file.bin";
    ASSERT_TRUE(Finished(*w, url));
    EXPECT_EQ(name, QStringLiteral("plain.bin"));
    // The dialog's size must match the shared formatter applied to 307211 bytes (300 × 1024 + 11).
    EXPECT_EQ(size.toStdString(), FormatFileSize(static_cast<int64_t>(kFile.size())));
    EXPECT_EQ(folder.toStdString(), Folder());
    const TDownloadInfo row = w->Services().DownloadQueue()->ReadRecord(url);
    EXPECT_EQ(row.FileName, Folder() + "plain.bin");
    // The page that offered the file stays as it was, with nothing new in its history.
    EXPECT_EQ(w->Tabs().CurrentTab()->Shown()->Url(), base + "/navigate-to-file");
    // No back entry shows that the navigation to the file did not add to the tab's history.
    EXPECT_FALSE(w->Tabs().CurrentTab()->Shown()->CanGoBack());
    EXPECT_EQ(Sha(ReadAll(row.FileName)), Sha(kFile));
    // The last folder used is proposed next time.
    EXPECT_EQ(w->Services().Config()->LastDownloadFolder, Folder());
    // The same address again is offered again, under a second name; the first file stays.
    QString second;
    // The answer is registered before the address opens, so it is ready when the dialog shows.
    WhenDialog(true, &second);
    w->OpenInNewTab(url, Engine());
    ASSERT_TRUE(WaitUntil([&] { return !second.isEmpty(); }, 30000));
    // The queue keeps one record per address and points it at the new copy. " (2)" goes before the
    // extension, so "plain.bin" becomes "plain (2).bin".
    ASSERT_TRUE(WaitUntil([&] {
        return w->Services().DownloadQueue()->ReadRecord(url).FileName ==
               Folder() + "plain (2).bin";
    }));
    ASSERT_TRUE(Finished(*w, url));
    EXPECT_EQ(Sha(ReadAll(Folder() + "plain (2).bin")), Sha(kFile));
    EXPECT_EQ(Sha(ReadAll(Folder() + "plain.bin")), Sha(kFile));
    // One record after two downloads of the same address shows the record was reused, not
    // duplicated.
    EXPECT_EQ(w->Services().DownloadQueue()->LoadAll().size(), 1u);
}

TEST_P(DownloadE2eTest, ServerNamesAreDecodedAndMadeSafe) {
    auto w = Start();
    // Both downloads are cancelled with Escape. "/cn" should give the decoded filename*, and
    // "/hostile" should keep only "x" once its "../../" is dropped.
    for (const auto& [path, expected] :
         {std::pair{"/cn", "中文.txt"}, std::pair{"/hostile", "x"}}) {
        QString name;
        WhenDialog(false, &name);
        w->OpenInNewTab(base + path, Engine());
        ASSERT_TRUE(WaitUntil([&] { return !name.isEmpty(); }, 30000)) << path;
        EXPECT_EQ(name, QString::fromUtf8(expected)) << path;
        // A 200 ms pause gives a download that started by mistake time to be recorded before
        // Exists is checked.
        WaitUntil([] { return false; }, 200);
        EXPECT_FALSE(
            w->Services().DownloadQueue()->Exists(base + path));  // cancelled: nothing started
    }
}

TEST_P(DownloadE2eTest, ADownloadBehindASignInCarriesThePagesCookies) {
    auto w = Start();
    w->OpenInNewTab(base + "/login", Engine());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Signed in")));
    // A one-second pause after sign-in, before the download that depends on the cookie.
    WaitUntil([] { return false; }, 1000);  // the engine's cookie store has spoken
    WhenDialog(true);
    // The page goes there itself (a typed address would open in its own site's engine).
    w->Tabs().CurrentTab()->Shown()->Load(base + "/secret.bin");
    const std::string url = base + "/secret.bin";
    ASSERT_TRUE(Finished(*w, url));
    // The digests can only match if the server skipped its 403 branch.
    EXPECT_EQ(Sha(ReadAll(w->Services().DownloadQueue()->ReadRecord(url).FileName)), Sha(kSecret));
}

// A plain fixture test, run once rather than once per engine.
TEST_F(DownloadE2eBase, TheManagerPausesResumesAndOffersWhatTheLastRunLeft) {
    // A slow file, a finished one and one the last run (killed) left half done on disk.
    const std::string& slow = kSlow;
    const std::string& half = kHalf;
    const std::string folder = profileDir.Path() + "files/";
    QDir().mkpath(QString::fromStdString(folder));
    {
        // Exactly 50 KiB of kHalf goes on disk, which matches the row's position of 51200. That
        // row's total is the full 204800 bytes.
        std::ofstream(folder + "half.bin", std::ios::binary) << half.substr(0, 50 * 1024);
        std::ofstream(folder + "done.txt", std::ios::binary) << "done";
        // The profile and its rows are set up before Start, so the window finds them at startup.
        // The block also ends db's lifetime before the application opens the same database.
        TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile").Prepare();
        TDb db;
        ASSERT_TRUE(db.Open(DatabasePath()));
        ASSERT_TRUE(
            db.Execute("INSERT INTO wb_download (file_name, url, position, total_size, finished, "
                       "create_time) VALUES (?, ?, 4, 4, 1, 1), (?, ?, 51200, ?, 2, 2)",
                       {folder + "done.txt", base + "/done.txt", folder + "half.bin",
                        base + "/half.bin", static_cast<long long>(half.size())}));
    }
    auto w = Start();
    // The download the killed run left is offered: the manager shows it, paused.
    ASSERT_TRUE(WaitUntil([&] { return w->Services().Downloads()->Manager() != nullptr; }));
    TFormDownload* manager = w->Services().Downloads()->Manager();
    // Two rows: the finished done.txt and the half-done half.bin.
    ASSERT_EQ(manager->Rows().size(), 2u);
    const int halfRow = manager->RowOf(base + "/half.bin");
    EXPECT_EQ(manager->Rows()[halfRow].State, TDownloadInfo::kPaused);

    // The slow file is started straight through the queue, without the dialog, and AddRow shows it
    // in the manager to match.
    w->Services().DownloadQueue()->Start(base + "/slow.bin", folder + "slow.bin", slow.size());
    manager->AddRow({folder + "slow.bin", base + "/slow.bin", 0, static_cast<int64_t>(slow.size()),
                     TDownloadInfo::kDownloading, ""});
    const int slowRow = manager->RowOf(base + "/slow.bin");
    // Waiting for a nonzero position ensures the pause below lands during the transfer.
    ASSERT_TRUE(WaitUntil([&] { return manager->Rows()[slowRow].Position > 0; }, 30000));
    // A fixed size keeps the screenshot reproducible.
    manager->resize(644, 400);
    WaitUntil([] { return false; }, 300);
    SaveShot(manager, "download_manager.png");

    // The pause zone pauses and resumes; a paused download's worker is gone.
    const auto clickPause = [&](int row) {
        // The click point comes from the row's cell and the pause zone that DownloadRows::Zones
        // lays out for the row's current state. The zones depend on state, so they are recomputed
        // on every click. The +5 lands inside the zone.
        const QRect cell = manager->StringGrid1->visualItemRect(manager->StringGrid1->item(row));
        const auto zones = DownloadRows::Zones(manager->Rows()[row].State, cell.width(),
                                               manager->StringGrid1->fontMetrics().height());
        manager->ClickAt(cell.topLeft() + QPoint(zones.pause.x + 5, zones.pause.y + 5));
    };
    clickPause(slowRow);
    EXPECT_EQ(manager->Rows()[slowRow].State, TDownloadInfo::kPaused);
    EXPECT_FALSE(w->Services().DownloadQueue()->IsRunning(base + "/slow.bin"));
    // A second click on the same zone resumes the download and starts a worker again.
    clickPause(slowRow);
    EXPECT_TRUE(w->Services().DownloadQueue()->IsRunning(base + "/slow.bin"));

    // The half-done one goes on from the bytes on disk and ends whole.
    clickPause(halfRow);
    ASSERT_TRUE(WaitUntil(
        [&] { return manager->Rows()[halfRow].State == TDownloadInfo::kFinished; }, 30000));
    EXPECT_EQ(Sha(ReadAll(folder + "half.bin")), Sha(half));
}
