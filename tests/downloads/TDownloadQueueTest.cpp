/*
 * Tests how TDownloadQueue keeps one stored row per URL, with its file name, position, total,
 * state and reason, and how Start, Stop, ClearInactive, Remove, shutdown and reopening change that
 * row. Each test uses the DownloadFixture's test server, temporary folder, database, inbox and
 * owner, and waits on the worker with PumpUntil or PumpUntilDone. The progress, finished and ended
 * lists hold the worker's reports as they reach the queue. Tests that reset the queue and build a
 * new one on the same database check what the row keeps across a shutdown.
 */
#include "DownloadFixture.h"

TEST_F(DownloadFixture, StartInsertsOnceAndRestartsTheWorker) {
    TTestFileHost file(server, "/q.bin");
    file.SetGenerated(8 * 1024 * 1024, 5);
    // The stall halts the first worker after 64 × 1024 = 65536 bytes, which is why the second
    // request asks for "bytes=65536-".
    file.AddFault({TTestFileHost::TFault::Kind::Stall, 64 * 1024, 10000});
    const std::string url = server.Url("/q.bin");
    queue->Start(url, dir.File("q.bin"), file.Size());
    // The row exists, downloading, before the worker has done anything.
    EXPECT_EQ(queue->ReadRecord(url).State, TDownloadInfo::kDownloading);
    EXPECT_EQ(queue->ReadRecord(url).Position, 0);
    // Waiting for a first progress report makes sure bytes are on disk and the worker is stuck in
    // the stall before Start is called again.
    ASSERT_TRUE(PumpUntil([this] { return !progress.empty(); }));
    queue->Start(url, dir.File("q.bin"), file.Size());  // the stalled worker is replaced
    ASSERT_TRUE(PumpUntilDone());
    // Two Starts for the same URL still leave a single row.
    EXPECT_EQ(queue->LoadAll().size(), 1u);
    EXPECT_TRUE(FileHolds(dir.File("q.bin"), file.Content()));
    // The new worker resumes from the bytes on disk: all that came before the stall.
    EXPECT_EQ(file.Requests().at(1).Header("range"), "bytes=65536-");
}

TEST_F(DownloadFixture, StopWithoutAWorkerLeavesTheRowAlone) {
    ASSERT_TRUE(
        queue->AddRecord({dir.File("a"), "http://x/a", 10, 20, TDownloadInfo::kFinished, ""}));
    // With no worker running, Stop must not turn the finished row into a paused one.
    queue->Stop("http://x/a");
    EXPECT_EQ(queue->ReadRecord("http://x/a").State, TDownloadInfo::kFinished);
}

TEST_F(DownloadFixture, RowsKeepQuotesAndClearInactiveKeepsRunningOnes) {
    // Apostrophes in both the URL and the file name must come back from the database exactly as
    // they were stored.
    const std::string url = "http://x/it's?name='q'";
    ASSERT_TRUE(queue->AddRecord({dir.File("o'brien.txt"), url, 1, 2, TDownloadInfo::kPaused, ""}));
    ASSERT_TRUE(
        queue->AddRecord({dir.File("b"), "http://x/b", 1, 2, TDownloadInfo::kFinished, ""}));
    ASSERT_TRUE(
        queue->AddRecord({dir.File("c"), "http://x/c", 1, 2, TDownloadInfo::kDownloading, ""}));
    EXPECT_TRUE(queue->Exists(url));
    EXPECT_EQ(queue->ReadRecord(url).FileName, dir.File("o'brien.txt"));
    const auto all = queue->LoadAll();
    ASSERT_EQ(all.size(), 3u);
    // LoadAll returns the rows in the order they were added, so the quoted URL comes first and the
    // downloading one last.
    EXPECT_EQ(all[0].Url, url);
    EXPECT_EQ(all[2].Url, "http://x/c");
    // The paused and finished rows go; only the downloading row stays.
    queue->ClearInactive();
    ASSERT_EQ(queue->LoadAll().size(), 1u);
    EXPECT_EQ(queue->LoadAll()[0].Url, "http://x/c");
    queue->Remove("http://x/c");
    EXPECT_FALSE(queue->Exists("http://x/c"));
    EXPECT_EQ(queue->ReadRecord("http://x/c").Url, "");  // an all-zero record
}

TEST_F(DownloadFixture, OverlongAddressesAndPathsAreRefusedNotCut) {
    const std::string longUrl = "http://x/" + std::string(992, 'u');  // 1001 characters
    EXPECT_EQ(queue->Start(longUrl, dir.File("f"), 0), TDownloadQueue::TStartResult::UrlTooLong);
    const std::string fits = "http://x/" + std::string(991, 'u');  // exactly 1000
    // The URL fits, so the refusal can only come from the 262-character path.
    EXPECT_EQ(queue->Start(fits, "/" + std::string(261, 'p'), 0),
              TDownloadQueue::TStartResult::FileNameTooLong);
    // Characters, not bytes: 260 Chinese characters fit.
    std::string chinese = "/";
    // One slash and 259 characters make 260 characters, but 1 + 259 × 3 = 778 bytes in UTF-8, so a
    // byte count would refuse this path.
    for (int i = 0; i < 259; ++i) chinese += "中";
    // Nothing listens on port 1, so the worker that starts here only fails; Stop at the end ends
    // it.
    EXPECT_EQ(queue->Start("http://127.0.0.1:1/x", chinese, 0),
              TDownloadQueue::TStartResult::Started);
    EXPECT_EQ(queue->Start("", dir.File("f"), 0), TDownloadQueue::TStartResult::Invalid);
    // A refused Start adds no row.
    EXPECT_FALSE(queue->Exists(longUrl));
    queue->Stop("http://127.0.0.1:1/x");
}

TEST_F(DownloadFixture, ShutdownPausesRunningDownloadsAndKeepsTheirPositions) {
    TTestFileHost a(server, "/a.bin");
    TTestFileHost b(server, "/b.bin");
    a.SetGenerated(4 * 1024 * 1024, 1);
    b.SetGenerated(4 * 1024 * 1024, 2);
    a.AddFault({TTestFileHost::TFault::Kind::Stall, 512 * 1024, 10000});
    b.AddFault({TTestFileHost::TFault::Kind::Stall, 512 * 1024, 10000});
    queue->Start(server.Url("/a.bin"), dir.File("a.bin"), a.Size());
    queue->Start(server.Url("/b.bin"), dir.File("b.bin"), b.Size());
    // Both workers must report a position above zero before shutdown, so each row has something to
    // keep.
    ASSERT_TRUE(PumpUntil([this] {
        return std::count_if(progress.begin(), progress.end(),
                             [](const auto& p) { return p.Position > 0; }) >= 2 &&
               progress.size() >= 2;
    }));
    // Destroying the queue is the shutdown being tested; the new queue reads whatever the
    // destructor left in the shared database.
    queue.reset();
    TDownloadQueue reopened(db, inbox, owner);
    for (const auto& row : reopened.LoadAll()) {
        EXPECT_EQ(row.State, TDownloadInfo::kPaused) << row.Url;
        EXPECT_GT(row.Position, 0) << row.Url;
    }
}

TEST_F(DownloadFixture, StaleReportsOfAStoppedWorkerDoNotReviveItsRow) {
    TTestFileHost file(server, "/s.bin");
    file.SetGenerated(2 * 1024 * 1024, 4);
    file.AddFault({TTestFileHost::TFault::Kind::Stall, 256 * 1024, 10000});
    const std::string url = server.Url("/s.bin");
    queue->Start(url, dir.File("s.bin"), file.Size());
    TMessage report;
    // The worker's first report is taken out of the inbox before the queue sees it, so it can be
    // delivered after Stop.
    ASSERT_TRUE(inbox.WaitFor(report, std::chrono::seconds(10)));  // held back, as if still queued
    queue->Stop(url);
    // A report from a stopped worker must neither turn the row back to downloading nor add a
    // progress entry.
    queue->HandleMessage(report);
    EXPECT_EQ(queue->ReadRecord(url).State, TDownloadInfo::kPaused);
    EXPECT_TRUE(progress.empty());
}

TEST_F(DownloadFixture, RequestHeadersGoWithEveryAttemptAndAreNeverStored) {
    TTestFileHost file(server, "/behind-login.bin");
    file.SetContent("secret file");
    const std::string url = server.Url("/behind-login.bin");
    // Extra headers and the user agent are set for this URL before Start and must go with its
    // requests.
    queue->SetRequestHeaders(url, {"Cookie: session=abc123", "Referer: http://a.test/page"},
                             "TestAgent/1.0");
    queue->Start(url, dir.File("behind-login.bin"), 0);
    ASSERT_TRUE(PumpUntilDone());
    const auto request = file.Requests().at(0);
    EXPECT_EQ(request.Header("cookie"), "session=abc123");
    EXPECT_EQ(request.Header("referer"), "http://a.test/page");
    EXPECT_EQ(request.Header("user-agent"), "TestAgent/1.0");
    // Searching both columns for the cookie value and finding no row shows the headers never
    // reached the table.
    EXPECT_EQ(db.Query("SELECT * FROM wb_download WHERE file_name LIKE '%abc123%' OR url LIKE "
                       "'%abc123%'")
                  ->RowCount(),
              0);
}

TEST_F(DownloadFixture, DownloadsRunningAtTheEndAreOfferedOnceAtTheNextStart) {
    TTestFileHost slow(server, "/slow.bin");
    slow.SetGenerated(50 * 1024 * 1024, 3);
    slow.AddFault({TTestFileHost::TFault::Kind::Stall, 1024 * 1024, 10000});
    const std::string url = server.Url("/slow.bin");
    ASSERT_TRUE(queue->AddRecord(
        {dir.File("done.bin"), "http://done.test/", 1, 1, TDownloadInfo::kFinished, ""}));
    queue->Start(url, dir.File("slow.bin"), slow.Size());
    ASSERT_TRUE(PumpUntil([&] { return !progress.empty(); }));
    // A browser that closes pauses it; the next one offers it.
    queue.reset();
    // Resetting first lets the old queue pause the running download before the new queue reads the
    // rows.
    queue = std::make_unique<TDownloadQueue>(db, inbox, owner);
    EXPECT_EQ(queue->ReadRecord(url).State, TDownloadInfo::kPaused);
    // TakeInterrupted hands back only the row that was running, with its position, and a second
    // call returns nothing.
    auto offered = queue->TakeInterrupted();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].Url, url);
    EXPECT_GT(offered[0].Position, 0);
    EXPECT_TRUE(queue->TakeInterrupted().empty());
    // One that a killed browser left marked as running is offered the same way.
    ASSERT_TRUE(db.Execute("UPDATE wb_download SET finished = 2 WHERE url = ?", {url}));
    queue = std::make_unique<TDownloadQueue>(db, inbox, owner);
    EXPECT_EQ(queue->ReadRecord(url).State, TDownloadInfo::kPaused);
    ASSERT_EQ(queue->TakeInterrupted().size(), 1u);
}
