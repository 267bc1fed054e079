/*
 * Tests the download manager's parts. The DownloadRows helpers lay out a row's clickable zones,
 * texts and bar; TSizeCheck follows redirects and filters headers; TNewDownload chooses a folder.
 * TFormDownload is tested against a real TDownloadQueue over a copy of the shipped database. Form
 * tests fire the queue's callbacks directly and click at points computed by the same Zones
 * function the form uses, so layout and hit-testing are checked against one source.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QTimer>
#include <QUrl>
#include <map>
#include <mutex>

#include "common/FileUtils.h"
#include "common/TMessageQueue.h"
#include "downloads/TDownloadQueue.h"
#include "downloads/ui/DownloadRows.h"
#include "downloads/ui/TFormDownload.h"
#include "downloads/ui/TFormDownloadDeleteConfirm.h"
#include "downloads/ui/TNewDownload.h"
#include "downloads/ui/TSizeCheck.h"
#include "store/TConfig.h"
#include "store/TDb.h"
#include "support/TTempDir.h"
#include "support/TTestHttpServer.h"
#include "support/UiTestHelpers.h"

using namespace DownloadRows;

TEST(DownloadRows, ZonesFollowTheState) {
    // In a row 621 wide with a text height of 16, a finished row has open-file and open-folder
    // zones but no pause zone. The folder zone's right edge is 579 inclusive, with 580 outside.
    const int width = 621;
    const TZones finished = Zones(TDownloadInfo::kFinished, width, 16);
    EXPECT_TRUE(finished.pause.Empty());
    EXPECT_TRUE(finished.openFile.Contains(470, 14));
    EXPECT_TRUE(finished.openFolder.Contains(579, 14));
    EXPECT_FALSE(finished.openFolder.Contains(580, 14));
    for (uint8_t state : {TDownloadInfo::kPaused, TDownloadInfo::kDownloading}) {
        const TZones running = Zones(state, width, 16);
        EXPECT_TRUE(running.openFile.Empty());
        EXPECT_TRUE(running.openFolder.Empty());
        // The pause zone of a running or paused row starts at width minus 75, here 546: 546 is
        // inside and 545 outside.
        EXPECT_TRUE(running.pause.Contains(width - 75, 12));
        EXPECT_FALSE(running.pause.Contains(width - 76, 12));
    }
    // Paused and finished rows both have a remove zone that reaches (width minus 31, 31), here
    // (590, 31).
    for (uint8_t state : {TDownloadInfo::kPaused, TDownloadInfo::kFinished})
        EXPECT_TRUE(Zones(state, width, 16).remove.Contains(width - 50 + 19, 12 + 19));
}

TEST(DownloadRows, TextsAndBars) {
    // The sixth field, "stale" here, does not show in a paused row's text, which is built from the
    // position and the total.
    TDownloadInfo row{"/home/u/下载/报告.DOCX", "http://a/", 512, 1024,
                      TDownloadInfo::kPaused,   "stale"};
    // The name is the last path part with its case kept, and ".DOCX" still maps to the Word image.
    EXPECT_EQ(NameOf(row), "报告.DOCX");
    EXPECT_EQ(TypeImage(row), kWord);
    // Paused: what is on disk of the total; failed: the reason too.
    EXPECT_EQ(RightText(row), "已暂停 512B/1.00K");
    row.Reason = "服务器返回错误（HTTP 404）";
    // With a Reason set, the paused text turns into the failure form and keeps the same byte
    // counts.
    EXPECT_EQ(RightText(row), "失败：服务器返回错误（HTTP 404） 512B/1.00K");
    row.Reason.clear();
    // The bar width is the position over the total, times the width given: 512 of 1024 across 300
    // gives 150.
    EXPECT_EQ(ProgressWidth(row, 300), 150);
    row.State = TDownloadInfo::kDownloading;
    row.Speed = "12.00K/S 512B/1.00K";
    // A downloading row shows its Speed text as it stands.
    EXPECT_EQ(RightText(row), "12.00K/S 512B/1.00K");
    row.TotalSize = 0;  // unknown: no bar rather than a division by zero
    EXPECT_EQ(ProgressWidth(row, 300), 0);
    row.TotalSize = 100;
    row.Position = 5000;
    // A position past the total is clamped: 5000 of 100 gives the full 300, not 15000.
    EXPECT_EQ(ProgressWidth(row, 300), 300);
    EXPECT_EQ(NameWidth(TDownloadInfo::kFinished), 420);
    row.State = TDownloadInfo::kFinished;
    // A finished row shows the total, now 100, with a zero rate.
    EXPECT_EQ(RightText(row), "100B - 0K/S");
    EXPECT_EQ(NameWidth(TDownloadInfo::kPaused), 380);
    // A name with no extension gets the default image.
    EXPECT_EQ(TypeImage({"noext", "", 0, 0, 0, ""}), kDefault);
}

// The size check follows redirects itself: the page's cookies and sign-in go only to the host
// they were given for, not to the host a redirect names.
TEST(TSizeCheck, SignInGoesOnlyToItsOwnHost) {
    // The logger runs on the server's threads, so the map is guarded by this lock.
    std::mutex lock;
    std::map<std::string, std::string> cookieAt;  // path -> Cookie header it received
    TTestHttpServer server;
    server.Routes().set_logger([&](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard<std::mutex> guard(lock);
        cookieAt[req.path] =
            req.get_header_value("Cookie") + "|" + req.get_header_value("Authorization");
    });
    server.Routes().Get("/same", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/file");
    });
    // Read by the redirect handler at request time. It is set just after Start, before any request
    // is made.
    int port = 0;
    server.Routes().Get("/away", [&port](const httplib::Request&, httplib::Response& res) {
        // Because the recorded headers at /elsewhere are empty, this redirect's host counts as
        // different from the starting address's, even though the server is the same.
        res.set_redirect("http://localhost:" + std::to_string(port) + "/elsewhere");
    });
    for (const char* path : {"/file", "/elsewhere"})
        server.Routes().Get(path, [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1234, 'x'), "application/octet-stream");
        });
    server.Start();
    port = server.Port();
    const std::vector<std::string> headers = {
        "Cookie: sid=secret", "Authorization: Basic eA==", "Referer: http://127.0.0.1/page"};
    for (const char* start : {"/same", "/away"}) {
        int64_t length = 0;
        TDownloadOffer offer;
        offer.url = server.Url(start);
        offer.headers = headers;
        // The callback runs off this thread, so WaitUntil polls until it reports a length. Here
        // that is the 1234-byte body reached through either redirect.
        TSizeCheck check(offer, [&length](int64_t known) { length = known; });
        EXPECT_TRUE(WaitUntil([&] { return length > 0; })) << start;
        EXPECT_EQ(length, 1234) << start;
    }
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(cookieAt["/same"], "sid=secret|Basic eA==");
    EXPECT_EQ(cookieAt["/file"], "sid=secret|Basic eA==");
    // The first hop of both runs gets the sign-in headers; only the redirect to another host
    // arrives with neither.
    EXPECT_EQ(cookieAt["/away"], "sid=secret|Basic eA==");
    EXPECT_EQ(cookieAt["/elsewhere"], "|");
    // The host comparison ignores case, so all headers pass. A different port counts as another
    // host, which leaves only Referer.
    EXPECT_EQ(TSizeCheck::HeadersFor("http://a.example/x", "http://A.example/y", headers), headers);
    EXPECT_EQ(TSizeCheck::HeadersFor("http://a.example/x", "http://a.example:81/y", headers),
              std::vector<std::string>{"Referer: http://127.0.0.1/page"});
}

TEST(TNewDownload, ProposedFolder) {
    // Only "/gone/" counts as missing.
    const auto exists = [](const std::string& folder) { return folder != "/gone/"; };
    // With a first argument of 0, the last-used folder wins while it exists; otherwise the default
    // is used, including when the last folder is empty.
    EXPECT_EQ(TNewDownload::ProposedFolder(0, "/options/", "/last/", "/default/", exists),
              "/last/");
    EXPECT_EQ(TNewDownload::ProposedFolder(0, "/options/", "/gone/", "/default/", exists),
              "/default/");
    EXPECT_EQ(TNewDownload::ProposedFolder(0, "/options/", "", "/default/", exists), "/default/");
    // With 1, the options folder wins while it exists, and the default is used when it is gone.
    EXPECT_EQ(TNewDownload::ProposedFolder(1, "/options/", "/last/", "/default/", exists),
              "/options/");
    EXPECT_EQ(TNewDownload::ProposedFolder(1, "/gone/", "/last/", "/default/", exists),
              "/default/");
}

namespace {

class TFormDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a fresh copy of the shipped database, so records added here don't
        // carry over.
        ASSERT_TRUE(db.Open(dir.CopyShippedDatabase()));
        config = std::make_unique<TConfig>(db);
        config->Load();
        queue = std::make_unique<TDownloadQueue>(db, inbox, owner);
        // Three one-byte files with paused records at position 1 of 10, giving rows a.zip, b.zip
        // and c.zip in that order.
        for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
            dir.WriteFile(name, "x");
            ASSERT_TRUE(queue->AddRecord({dir.File(name), std::string("http://d.test/") + name, 1,
                                          10, TDownloadInfo::kPaused, ""}));
        }
    }
    TDownloadInfo Progress(const std::string& url, int64_t position) {
        return {"", url, position, 10, TDownloadInfo::kDownloading, "speed"};
    }
    QPoint ZonePoint(TFormDownload& form, int row, TBox TZones::*zone) {
        // The zones come from the row's state, the cell's width and the height of one CJK glyph,
        // the same inputs the form uses. Adding 2 to x and y lands just inside the box's corner.
        const QRect cell = form.StringGrid1->visualItemRect(form.StringGrid1->item(row));
        const TZones zones = Zones(form.Rows()[static_cast<size_t>(row)].State, cell.width(),
                                   form.StringGrid1->fontMetrics().boundingRect("啊").height());
        const TBox box = zones.*zone;
        return cell.topLeft() + QPoint(box.x + 2, box.y + 2);
    }

    TTempDir dir;
    TDb db;
    TMessageQueue inbox, owner;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDownloadQueue> queue;
};

}  // namespace

TEST_F(TFormDownloadTest, RowsKeepTheirOwnProgressAfterADeleteAndUpdatesComeOnceASecond) {
    config->DownloadDeletePrompt = false;
    // Made with new so that deleting it can be checked to detach the queue's callbacks.
    auto* form = new TFormDownload(*queue, nullptr, *config, nullptr);
    ASSERT_EQ(form->Rows().size(), 3u);
    // With the prompt off, deleting removes the record but leaves the file.
    form->Delete(0);
    ASSERT_EQ(form->Rows().size(), 2u);
    EXPECT_FALSE(queue->Exists("http://d.test/a.zip"));
    EXPECT_TRUE(FileExists(dir.File("a.zip")));  // no question asked: the file stays
    // After the delete, b.zip is row 0 and c.zip row 1, so this update moves row 1 and row 0 keeps
    // position 1.
    queue->OnProgress(Progress("http://d.test/c.zip", 7));
    queue->OnProgress(Progress("http://d.test/b.zip", 5));  // within the same second: dropped
    EXPECT_EQ(form->Rows()[1].Position, 7);
    EXPECT_EQ(form->Rows()[1].State, TDownloadInfo::kDownloading);
    EXPECT_EQ(form->Rows()[0].Position, 1);
    // A new download goes below the others.
    form->AddRow({dir.File("d.zip"), "http://d.test/d.zip", 0, 0, TDownloadInfo::kDownloading, ""});
    EXPECT_EQ(form->RowOf("http://d.test/d.zip"), 2);
    // Closing the window lets go of the queue's events.
    delete form;
    // The destructor empties each callback the form installed, so the queue never calls into a
    // deleted form.
    EXPECT_FALSE(queue->OnProgress);
    EXPECT_FALSE(queue->OnFinished);
}

// A download that gave up looks failed, with its reason and the bytes on disk, and a retry
// clears it; a paused one says how much is there.
TEST_F(TFormDownloadTest, AFailedRowShowsItsReasonUntilItIsTriedAgain) {
    TFormDownload form(*queue, nullptr, *config, nullptr);
    form.resize(760, 300);
    form.show();
    queue->OnProgress(Progress("http://d.test/b.zip", 4));
    TDownloadInfo ended{"", "http://d.test/b.zip", 6, 10, TDownloadInfo::kPaused, ""};
    // An ended download keeps the paused state; its Reason and Position come from the event.
    ended.Reason = "服务器发来的不是这个文件（可能需要重新登录网站），已下载的部分已保留";
    queue->OnEnded(ended);
    const TDownloadInfo& row = form.Rows()[1];
    EXPECT_EQ(row.State, TDownloadInfo::kPaused);
    EXPECT_EQ(row.Position, 6);
    // rfind with position 0 checks that the text starts with the failure prefix.
    EXPECT_EQ(RightText(row).rfind("失败：服务器发来的不是这个文件", 0), 0u);
    EXPECT_EQ(RightText(form.Rows()[0]), "已暂停 1B/10B");
    // Lets the shown window paint before its picture is saved.
    QApplication::processEvents();
    SaveShot(&form, "download_manager_failed_row.png");
    // The pause zone of a failed row restarts it, which sets the row downloading and clears its
    // reason.
    form.ClickAt(ZonePoint(form, 1, &TZones::pause));
    EXPECT_EQ(form.Rows()[1].State, TDownloadInfo::kDownloading);
    EXPECT_EQ(form.Rows()[1].Reason, "");
    // Stops the download just started so it does not outlive the test.
    queue->Stop("http://d.test/b.zip");
}

TEST_F(TFormDownloadTest, DeleteAsksAndCanTakeTheFileAlong) {
    config->DownloadDeletePrompt = true;
    TFormDownload form(*queue, nullptr, *config, nullptr);
    // Delete shows the confirmation modally and blocks. The dialog is therefore answered from a
    // timer that fires inside its event loop, after 50 ms.
    QTimer::singleShot(50, [] {
        auto* confirm =
            dynamic_cast<TFormDownloadDeleteConfirm*>(QApplication::activeModalWidget());
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->windowTitle(), QStringLiteral("下载文件删除确认"));
        // Checking the box asks for the file to be removed along with the record.
        confirm->bsSkinCheckRadioBoxDeleteFile->setChecked(true);
        confirm->accept();
    });
    form.Delete(1);
    EXPECT_FALSE(FileExists(dir.File("b.zip")));
    EXPECT_FALSE(queue->Exists("http://d.test/b.zip"));
    // Closing the dialog cancels the delete, so the record stays.
    QTimer::singleShot(50, [] { QApplication::activeModalWidget()->close(); });
    form.Delete(0);
    EXPECT_TRUE(queue->Exists("http://d.test/a.zip"));  // cancelled

    // With the last row gone the window says there is nothing, instead of a blank list.
    config->DownloadDeletePrompt = false;
    // isVisible is only true once the window is shown.
    form.show();
    EXPECT_FALSE(form.LabelEmpty->isVisible());
    // With b.zip gone, rows 1 and 0 are c.zip and a.zip; removing both empties the list.
    form.Delete(1);
    form.Delete(0);
    EXPECT_TRUE(form.LabelEmpty->isVisible());
    EXPECT_FALSE(form.StringGrid1->isVisible());
    SaveShot(&form, "download_manager_empty.png");
}

TEST_F(TFormDownloadTest, ZonesOpenTheFileAndItsFolderOfAFinishedRow) {
    // Marks c.zip finished in the store before the form loads, so row 2 opens with open-file and
    // open-folder zones.
    ASSERT_TRUE(
        queue->SaveProgress({"", "http://d.test/c.zip", 10, 10, TDownloadInfo::kFinished, ""}));
    TFormDownload form(*queue, nullptr, *config, nullptr);
    form.resize(644, 400);
    form.show();
    std::vector<QUrl> opened;
    // Collects the addresses instead of opening them on the desktop.
    form.OpenUrl = [&](const QUrl& url) { opened.push_back(url); };
    form.ClickAt(ZonePoint(form, 2, &TZones::openFile));
    form.ClickAt(ZonePoint(form, 2, &TZones::openFolder));
    // A paused row has neither; its zone is the one that starts it.
    form.ClickAt(ZonePoint(form, 0, &TZones::pause));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), dir.File("c.zip"));
    // The folder is opened as the directory holding the file, here the temp dir's path.
    EXPECT_EQ(opened[1].toLocalFile().toStdString(), dir.Path());
    EXPECT_EQ(form.Rows()[0].State, TDownloadInfo::kDownloading);
    // The click both changes the row and starts the queue's transfer.
    EXPECT_TRUE(queue->IsRunning("http://d.test/a.zip"));
}
