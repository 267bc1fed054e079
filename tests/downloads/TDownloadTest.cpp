/*
 * Tests single downloads end to end through the queue against scripted servers: new and resumed
 * transfers by range, retries after drops, resets and stalls, redirects to HTTPS, content codings,
 * servers that give wrong answers to a resume, and files that cannot or must not be written. Each
 * test sets up a TTestFileHost or a raw route, sometimes writes a partial file and a paused row
 * first, starts the download and waits for it to end. It then checks the bytes on disk, the
 * progress, finished and ended reports, the stored row, and the requests the server received.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>

#include "DownloadFixture.h"
#include "common/FileUtils.h"
#include "common/TextUtils.h"
#include "downloads/TDownload.h"
#include "support/TTestCertificate.h"
#include "support/TTestHttpServer.h"

namespace {

// Repeats 23 letters, so a block written at the wrong offset shows up unless the shift is a
// multiple of 23; Pattern(25) ends "...wab".
std::string Pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
    return text;
}

}  // namespace

TEST_F(DownloadFixture, NewDownloadCreatesTheFileAndAsksFromZero) {
    TTestFileHost file(server, "/f.bin");
    // 3 × 1048576 + 17 = 3145745 bytes, not a whole number of blocks; the progress line still
    // shows the total as "3.00M".
    file.SetGenerated(3 * 1024 * 1024 + 17, 1);
    const std::string target = dir.File("f.bin");
    ASSERT_EQ(queue->Start(server.Url("/f.bin"), target, file.Size()),
              TDownloadQueue::TStartResult::Started);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Position, file.Size());
    EXPECT_EQ(finished[0].Url, server.Url("/f.bin"));
    EXPECT_TRUE(FileHolds(target, file.Content()));
    const auto requests = file.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Even a new download asks for a range from zero rather than sending no Range header.
    EXPECT_EQ(requests[0].Header("range"), "bytes=0-");
    EXPECT_EQ(requests[0].Header("user-agent"), TDownload::kUserAgent);
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(progress[0].State, TDownloadInfo::kDownloading);
    // The progress line: speed, bytes so far and total.
    EXPECT_NE(progress[0].Speed.find("/S "), std::string::npos);
    EXPECT_NE(progress[0].Speed.find("/3.00M"), std::string::npos);
    const TDownloadInfo row = queue->ReadRecord(server.Url("/f.bin"));
    EXPECT_EQ(row.State, TDownloadInfo::kFinished);
    EXPECT_EQ(row.Position, file.Size());
    EXPECT_FALSE(queue->IsRunning(server.Url("/f.bin")));
    TMessage toOwner;
    // The owner is told separately when a download finishes.
    ASSERT_TRUE(owner.WaitFor(toOwner, std::chrono::milliseconds(100)));
    EXPECT_EQ(toOwner.id, WM_DOWNLOAD_FINISHED);
}

TEST_F(DownloadFixture, ResumeAsksForTheBytesNotOnDiskAndReportsWhatIsInTheFile) {
    TTestFileHost file(server, "/r.bin");
    file.SetContent(Pattern(5000));
    const std::string url = server.Url("/r.bin");
    const std::string target = dir.File("r.bin");
    // The first 1000 bytes on disk match the row's position of 1000, so only 4000 bytes are left
    // to fetch.
    dir.WriteFile("r.bin", file.Content().substr(0, 1000));
    ASSERT_TRUE(queue->AddRecord({target, url, 1000, 5000, TDownloadInfo::kPaused, ""}));
    queue->Start(url, target, 5000);
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_EQ(file.Requests().at(0).Header("range"), "bytes=1000-");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress[0].Position, 5000);  // 1000 on disk + 4000 received, no byte counted twice
    EXPECT_EQ(finished.at(0).Position, 5000);
    EXPECT_TRUE(FileHolds(target, file.Content()));
}

TEST_F(DownloadFixture, ResumeWithTheFileDeletedStartsOver) {
    TTestFileHost file(server, "/d.bin");
    file.SetContent(Pattern(3000));
    const std::string url = server.Url("/d.bin");
    // The row says 1000 bytes but no file exists, so the worker has to ask from zero and count
    // from zero.
    ASSERT_TRUE(queue->AddRecord({dir.File("d.bin"), url, 1000, 3000, TDownloadInfo::kPaused, ""}));
    queue->Start(url, dir.File("d.bin"), 3000);
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_EQ(file.Requests().at(0).Header("range"), "bytes=0-");
    EXPECT_EQ(progress.at(0).Position, 3000);
    EXPECT_TRUE(FileHolds(dir.File("d.bin"), file.Content()));
}

TEST_F(DownloadFixture, ChineseLastSegmentIsEncodedOnTheWireOnly) {
    // The host is registered under the percent-encoded path with the space as '+', while the URL
    // below uses raw UTF-8 and a space; the report and the file name keep the raw form.
    TTestFileHost file(server, "/files/%E4%B8%AD%E6%96%87+%E6%96%87%E4%BB%B6.zip");
    file.SetContent("zip bytes");
    const std::string url = server.Url("/files/中文 文件.zip");
    queue->Start(url, dir.File("中文 文件.zip"), 0);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Url, url);
    EXPECT_EQ(ReadFile(dir.File("中文 文件.zip")), "zip bytes");
}

TEST_F(DownloadFixture, UnknownTotalIsTakenFromTheResponseAndCompletionReported) {
    TTestFileHost file(server, "/z.bin");
    file.SetContent(Pattern(2500));
    // A total of 0 means unknown, so the 2500 must come from the response and be written back to
    // the row.
    queue->Start(server.Url("/z.bin"), dir.File("z.bin"), 0);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].TotalSize, 2500);
    EXPECT_EQ(progress.at(0).TotalSize, 2500);
    EXPECT_EQ(queue->ReadRecord(server.Url("/z.bin")).TotalSize, 2500);
}

TEST_F(DownloadFixture, ServerDownFiveAttemptsThenThePausedRowAndNoReport) {
    const std::string url = "http://127.0.0.1:1/nothing-listens-here";
    testing::internal::CaptureStderr();
    queue->Start(url, dir.File("never.bin"), 100);
    ASSERT_TRUE(PumpUntilDone());
    const std::string log = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    // Counts every occurrence of the error prefix by searching again from one past the last match;
    // one line is expected for each attempt.
    for (size_t at = log.find("[Marlowind 1.0]: DownloadThread Error: "); at != std::string::npos;
         at = log.find("[Marlowind 1.0]: DownloadThread Error: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 5u);
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(finished.empty());
    // A give-up sends one ended report and neither progress nor finished.
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_FALSE(queue->IsRunning(url));
    EXPECT_EQ(queue->ReadRecord(url).State, TDownloadInfo::kPaused);
    // Why it stopped is kept with the row, for the manager of this run and of the next.
    EXPECT_EQ(ended[0].Reason.rfind("连接出错：", 0), 0u) << ended[0].Reason;
    queue.reset();
    // A new queue on the same database must read the same reason from the row.
    queue = std::make_unique<TDownloadQueue>(db, inbox, owner);
    EXPECT_EQ(queue->LoadAll().at(0).Reason, ended[0].Reason);
    // Started again, it has no reason until it fails again.
    queue->Start(url, dir.File("never.bin"), 100);
    EXPECT_EQ(queue->ReadRecord(url).Reason, "");
    // Stop so that the worker started here does not outlive the test.
    queue->Stop(url);
}

TEST_F(DownloadFixture, StopCutsTheTransferAndNothingArrivesAfterwards) {
    TTestFileHost file(server, "/slow.bin");
    file.SetGenerated(4 * 1024 * 1024, 3);
    file.AddFault({TTestFileHost::TFault::Kind::Stall, 600 * 1024, 10000});
    const std::string url = server.Url("/slow.bin");
    queue->Start(url, dir.File("slow.bin"), file.Size());
    ASSERT_TRUE(PumpUntil([this] { return !progress.empty(); }));
    queue->Stop(url);
    inbox.TakeAll();  // what was posted before Stop returned
    // Anything a worker still posted during these 300 ms would show up as pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(inbox.Pending(), 0u);
    EXPECT_EQ(queue->ReadRecord(url).State, TDownloadInfo::kPaused);
    EXPECT_EQ(file.Requests().size(), 1u);  // no new attempt
}

TEST_F(DownloadFixture, WholeBodyAnswerToARangeIsWrittenFromTheStart) {
    TTestFileHost file(server, "/w.bin");
    file.SetContent(Pattern(4000));
    // With ranges ignored, the server answers the range request with a 200 and the whole body.
    file.honourRanges = false;
    const std::string url = server.Url("/w.bin");
    dir.WriteFile("w.bin", std::string(1500, 'X'));  // a longer, different start on disk
    ASSERT_TRUE(queue->AddRecord({dir.File("w.bin"), url, 1500, 4000, TDownloadInfo::kPaused, ""}));
    queue->Start(url, dir.File("w.bin"), 4000);
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_EQ(file.Requests().at(0).Header("range"), "bytes=1500-");
    // The 1500 'X's must be replaced from offset 0, not kept with the body appended after them.
    EXPECT_TRUE(FileHolds(dir.File("w.bin"), file.Content()));
    EXPECT_EQ(finished.at(0).Position, 4000);
}

TEST_F(DownloadFixture, PartialAnswerIsWrittenWhereItsRangeSays) {
    TTestFileHost file(server, "/p.bin");
    file.SetContent(Pattern(4000));
    // The 206 starts 300 bytes before the offset asked for, so the worker must write at 1700, over
    // bytes it already has, and not at 2000.
    file.rangeStartsEarlierBy = 300;
    const std::string url = server.Url("/p.bin");
    dir.WriteFile("p.bin", file.Content().substr(0, 2000));
    ASSERT_TRUE(queue->AddRecord({dir.File("p.bin"), url, 2000, 4000, TDownloadInfo::kPaused, ""}));
    queue->Start(url, dir.File("p.bin"), 4000);
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_TRUE(FileHolds(dir.File("p.bin"), file.Content()));
    EXPECT_EQ(finished.at(0).Position, 4000);
}

TEST_F(DownloadFixture, RangeBeyondACompleteFileCountsAsFinished) {
    TTestFileHost file(server, "/c.bin");
    file.SetContent(Pattern(1200));
    const std::string url = server.Url("/c.bin");
    // The whole file is already on disk, so the server answers "bytes=1200-" with 416 and sends no
    // body.
    dir.WriteFile("c.bin", file.Content());
    ASSERT_TRUE(queue->AddRecord({dir.File("c.bin"), url, 1200, 1200, TDownloadInfo::kPaused, ""}));
    queue->Start(url, dir.File("c.bin"), 1200);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Position, 1200);
    EXPECT_EQ(file.bytesServed, 0);
    EXPECT_TRUE(FileHolds(dir.File("c.bin"), file.Content()));
}

TEST_F(DownloadFixture, FileChangedOnTheServerIsFetchedWholeNotSpliced) {
    TTestFileHost file(server, "/v.bin");
    file.SetContent(Pattern(50000));
    // The connection is dropped after 20000 bytes, so the worker has to retry.
    file.AddFault({TTestFileHost::TFault::Kind::Drop, 20000});
    const std::string url = server.Url("/v.bin");
    // The 300 ms retry delay leaves room for the content to change after the drop and before the
    // retry.
    queue->Options.retryDelayMs = 300;
    queue->Start(url, dir.File("v.bin"), 0);
    // While the worker waits to retry, a new version of the file appears.
    ASSERT_TRUE(PumpUntil([&] { return file.Requests().size() == 1 && !progress.empty(); }));
    // Sleeping 100 ms, within the retry delay, makes the change land before the second request.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string changed = Pattern(42000);
    // A different first byte makes any splice with the old first 20000 bytes visible.
    changed[0] = '#';
    file.SetContent(changed);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(FileHolds(dir.File("v.bin"), changed));
    const auto requests = file.Requests();
    ASSERT_GE(requests.size(), 2u);
    // The retry carries If-Range with the validator from the first answer; because the file
    // changed, the answer is the whole new file.
    EXPECT_EQ(requests[1].Header("if-range"), "\"v2\"");
    // The new file is 42000 bytes, shorter than the old 50000, so the file on disk must be cut to
    // the new size.
    EXPECT_EQ(finished[0].Position, 42000);
}

TEST_F(DownloadFixture, BrokenResponsesAreResumedWithoutRefetching) {
    TTestFileHost file(server, "/faults.bin");
    file.SetGenerated(6 * 1024 * 1024, 9);
    file.AddFault({TTestFileHost::TFault::Kind::Drop, 1024 * 1024});
    file.AddFault({TTestFileHost::TFault::Kind::Reset, 1024 * 1024});
    file.AddFault({TTestFileHost::TFault::Kind::Stall, 1024 * 1024, 5000});
    // A 1000 ms read timeout is shorter than the 5000 stall, so the stall ends the attempt as a
    // timeout.
    queue->Options.readTimeoutMs = 1000;
    queue->Start(server.Url("/faults.bin"), dir.File("faults.bin"), file.Size());
    ASSERT_TRUE(PumpUntilDone(30000));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(FileHolds(dir.File("faults.bin"), file.Content()));
    // Every retry asked for the rest only, from further on each time; it never started over.
    const auto requests = file.Requests();
    // One first request and one retry for each of the three faults make four.
    ASSERT_EQ(requests.size(), 4u);
    int64_t previous = -1;
    for (const auto& request : requests) {
        // substr(6) skips "bytes=" and LeadingDigits reads the start offset.
        const int64_t from = LeadingDigits(request.Header("range").substr(6));
        EXPECT_GT(from, previous);
        previous = from;
    }
    // The last retry starts at least one fault's 1 MiB into the file.
    EXPECT_GE(previous, 1024 * 1024);
}

TEST_F(DownloadFixture, RedirectToHttpsIsFollowedWithVerifiedCertificates) {
    // A certificate made for this test is served by the TLS server and, through caFile, trusted by
    // the download.
    const TTestCertificate cert = TTestCertificate::Create(dir.Path());
    TTestHttpServer tls(cert.certFile, cert.keyFile);
    tls.Routes().Get("/secure.bin", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure payload", "application/octet-stream");
    });
    tls.Start();
    server.Route("/go", [&](const TRawRequest&, TRawConnection& c) {
        c.Send("HTTP/1.1 302 Found\r\nLocation: " + tls.Url("/secure.bin") +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    queue->Options.caFile = cert.certFile;
    queue->Start(server.Url("/go"), dir.File("secure.bin"), 0);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(ReadFile(dir.File("secure.bin")), "secure payload");
}

TEST_F(DownloadFixture, ErrorStatusIsAFailedAttemptNotAFile) {
    testing::internal::CaptureStderr();
    // Two attempts are enough to see a 404 counted as a failure without waiting out the default
    // retries.
    queue->Options.maxAttempts = 2;
    queue->Start(server.Url("/missing"), dir.File("missing.bin"), 0);
    ASSERT_TRUE(PumpUntilDone());
    // The captured log is only discarded here, to keep the error lines out of the test output.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished.empty());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].Reason, "服务器返回错误（HTTP 404）");
    EXPECT_EQ(queue->ReadRecord(server.Url("/missing")).Reason, "服务器返回错误（HTTP 404）");
}

TEST_F(DownloadFixture, AnswersThatEndBeforeTheFileDoesAreFollowedByAskingForTheRest) {
    // A server that caps each ranged answer, and one whose ranged answers have no length and
    // end when their connection does (here: closed early).
    for (const bool capped : {true, false}) {
        const std::string path = capped ? "/capped.bin" : "/close-delimited.bin";
        TTestFileHost file(server, path);
        file.SetContent(Pattern(5000));
        if (capped) {
            // Each ranged answer is capped at 1000 bytes, so the second request must continue from
            // 1000.
            file.maxRangedBytes = 1000;
        } else {
            file.rangedWithoutLength = true;
            // Ranged answers carry no length and the connection closes after 1200 bytes, so the
            // next range starts at 1200.
            file.AddFault({TTestFileHost::TFault::Kind::Drop, 1200});
        }
        // Reports from the previous loop iteration are cleared so the checks see only this path.
        finished.clear();
        ended.clear();
        const std::string target = dir.File(path.substr(1));
        queue->Start(server.Url(path), target, 5000);
        ASSERT_TRUE(PumpUntilDone()) << path;
        ASSERT_EQ(finished.size(), 1u) << path;
        EXPECT_EQ(finished[0].Position, 5000) << path;
        EXPECT_TRUE(FileHolds(target, file.Content())) << path;
        // Each answer went on where the file ended; none began again from 0.
        const auto requests = file.Requests();
        ASSERT_GE(requests.size(), 2u) << path;
        EXPECT_EQ(requests[1].Header("range"), capped ? "bytes=1000-" : "bytes=1200-") << path;
    }
}

TEST_F(DownloadFixture, AnEmptyFileThatAnswers416FromZeroIsComplete) {
    TTestFileHost file(server, "/empty.bin");
    // An empty file answers "bytes=0-" with 416, and that still has to count as complete at
    // position 0 and leave an empty file in place.
    file.SetContent("");
    const std::string target = dir.File("empty.bin");
    queue->Start(server.Url("/empty.bin"), target, 0);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Position, 0);
    EXPECT_TRUE(FileExists(target));
    EXPECT_EQ(queue->ReadRecord(server.Url("/empty.bin")).State, TDownloadInfo::kFinished);
}

// A link planted at the file's name, leading nowhere yet or to a file outside the folder: the
// download never writes where it points.
TEST_F(DownloadFixture, ALinkAtTheFilesNameIsNeverWrittenThrough) {
    // One attempt so that a refused open ends the download at once.
    queue->Options.maxAttempts = 1;
    for (bool dangling : {true, false}) {
        const std::string name = dangling ? "dangling.bin" : "existing.bin";
        TTestFileHost file(server, "/" + name);
        file.SetContent(Pattern(5000));
        const std::string outside = dir.File("outside-" + name);
        if (!dangling) std::ofstream(outside) << "mine";
        const std::string target = dir.File(name);
        // The target name is a symlink to the outside file, which either does not exist yet or
        // already holds "mine".
        ASSERT_EQ(symlink(outside.c_str(), target.c_str()), 0);
        finished.clear();
        ended.clear();
        queue->Start(server.Url("/" + name), target, 5000);
        ASSERT_TRUE(PumpUntilDone());
        EXPECT_TRUE(finished.empty()) << name;
        EXPECT_EQ(ReadFile(outside), dangling ? "" : "mine") << name;
        struct stat st {};
        // lstat on the outside path shows whether anything was created there; in the dangling case
        // nothing may exist.
        EXPECT_EQ(lstat(outside.c_str(), &st) == 0, !dangling) << name;
    }
}

TEST_F(DownloadFixture, AGiveUpOverAFileThatCannotBeOpenedKeepsTheBytesOnDisk) {
    // A program that is running cannot be opened for writing, not even by root: the partial
    // file is one while the download is resumed.
    const std::string url = server.Url("/busy.bin");
    const std::string target = dir.File("busy.bin");
    {
        // A copy of /bin/sleep that is then run; on Linux an executable being run cannot be opened
        // for writing.
        std::ifstream in("/bin/sleep", std::ios::binary);
        std::ofstream out(target, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(chmod(target.c_str(), 0755), 0);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    const int64_t onDisk = static_cast<int64_t>(st.st_size);
    TTestFileHost file(server, "/busy.bin");
    // The server's file is 1000 bytes longer than what is on disk, so the download tries to open
    // and append to the running program.
    file.SetContent(Pattern(static_cast<size_t>(onDisk) + 1000));
    pid_t runner = fork();
    if (runner == 0) {
        execl(target.c_str(), target.c_str(), "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(runner, 0);
    // 200 ms lets the child reach exec before the download tries to open the file.
    usleep(200 * 1000);
    ASSERT_TRUE(queue->AddRecord({target, url, onDisk, onDisk + 1000, TDownloadInfo::kPaused, ""}));
    queue->Options.maxAttempts = 2;
    queue->Start(url, target, onDisk + 1000);
    const bool done = PumpUntilDone();
    // The child is killed before the assertion so a failed assertion does not leave it running.
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    ASSERT_TRUE(done);
    ASSERT_EQ(ended.size(), 1u);
    // The give-up keeps the bytes on disk as the position, and no request was sent because opening
    // the file failed first.
    EXPECT_EQ(ended[0].Position, onDisk);
    EXPECT_EQ(queue->ReadRecord(url).Position, onDisk);
    EXPECT_TRUE(file.Requests().empty());
}

// Servers that lie when a download is resumed. Whatever the first answer is, the file is
// reported finished only as the server's one file, whole (the answers after the lie are
// honest), and it never grows past the file's size.
TEST_F(DownloadFixture, LyingAnswersToAResumeNeverFinishAWrongFile) {
    const std::string content = Pattern(300000);
    const int64_t onDisk = 150000;
    // The 150000 bytes that an honest server would send for "bytes=150000-".
    const std::string rest = content.substr(onDisk);
    const auto answer = [](const std::string& head, const std::string& body) {
        return head + "Connection: close\r\n\r\n" + body;
    };
    const struct {
        const char* what;
        std::string lie;
        // The queue holds the file's ETag from before, so an answer without one must be rejected.
        bool validatorBefore;
    } cases[] = {
        {"a sign-in page for the file",
         answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 55\r\n",
                std::string(55, '<')),
         false},
        {"an empty whole answer",
         answer(
             "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 0\r\n",
             ""),
         false},
        {"a range longer than asked, ended by the close",
         answer("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 150000-299999/300000\r\n",
                rest + std::string(233991, 'x')),
         false},
        {"a length longer than the range",
         answer("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 150000-299999/300000\r\n"
                "Content-Length: 200000\r\n",
                rest + std::string(50000, 'x')),
         false},
        {"a range of unknown total that ends early",
         answer("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 150000-299999/*\r\n",
                rest.substr(0, 50000)),
         false},
        {"another total and no validator",
         answer("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 150000-249999/250000\r\n"
                "Content-Length: 100000\r\n",
                std::string(100000, 'y')),
         false},
        {"the validator that was there is gone",
         answer("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 150000-299999/300000\r\n"
                "Content-Length: 150000\r\n",
                std::string(150000, 'z')),
         true},
        {"a total past 2^63",
         answer("HTTP/1.1 206 Partial Content\r\n"
                "Content-Range: bytes 150000-299999/99999999999999999999\r\n",
                rest),
         false},
        {"an encoding never asked for",
         answer("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 150000-299999/300000\r\n"
                "Content-Encoding: gzip\r\nContent-Length: 20\r\n",
                std::string(20, '\x1f')),
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = "/lie" + std::to_string(n++);
        auto answered = std::make_shared<std::atomic<int>>(0);
        const std::string lie = c.lie;
        server.Route(path, [answered, lie, content](const TRawRequest& request,
                                                    TRawConnection& connection) {
            // Only the first request gets the false answer; the retries get honest ones.
            if ((*answered)++ == 0) {
                connection.Send(lie);
                return;
            }
            // Honest from then on: ranges, If-Range and the file's one ETag.
            const std::string size = std::to_string(content.size());
            const std::string range = request.Header("range");
            const int64_t from = range.empty() ? 0 : LeadingDigits(range.substr(6));
            // A start at or past the end of the content gets 416 with the full size, as for a
            // complete file.
            if (from >= static_cast<int64_t>(content.size())) {
                connection.Send("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                                size +
                                "\r\nETag: \"v1\"\r\nContent-Length: 0\r\n"
                                "Connection: close\r\n\r\n");
                return;
            }
            // The honest answer sends everything from the asked offset, with 200 when no range was
            // asked and 206 otherwise.
            const std::string body = content.substr(static_cast<size_t>(from));
            connection.Send((range.empty()
                                 ? std::string("HTTP/1.1 200 OK\r\n")
                                 : "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                       std::to_string(from) + "-" +
                                       std::to_string(content.size() - 1) + "/" + size + "\r\n") +
                            "ETag: \"v1\"\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nConnection: close\r\n\r\n" + body);
        });
        const std::string url = server.Url(path);
        const std::string name = "lie" + std::to_string(n) + ".bin";
        dir.WriteFile(name, content.substr(0, onDisk));
        ASSERT_TRUE(
            queue->AddRecord({dir.File(name), url, onDisk, 300000, TDownloadInfo::kPaused, ""}));
        // Stores the ETag that the honest answers also carry, for the case where the false answer
        // drops it.
        if (c.validatorBefore) queue->SaveValidator(url, "\"v1\"");
        finished.clear();
        ended.clear();
        queue->Start(url, dir.File(name), 300000);
        ASSERT_TRUE(PumpUntilDone()) << c.what;
        ASSERT_EQ(finished.size(), 1u) << c.what;
        EXPECT_EQ(finished[0].Position, 300000) << c.what;
        EXPECT_TRUE(FileHolds(dir.File(name), content)) << c.what;
        // At least two answers show that the worker went back to the server after the false one
        // instead of finishing on it.
        EXPECT_GE(*answered, 2) << c.what;
    }
}

namespace {

// The content coded as a server codes it: windowBits 31 gzip, 15 zlib, -15 bare deflate.
std::string Coded(const std::string& plain, int windowBits) {
    // Level 6 and memLevel 8 with the given windowBits; the buffer is deflateBound plus 32 spare
    // bytes, so a single Z_FINISH call codes all of it, and it is cut to total_out.
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, plain.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

TEST_F(DownloadFixture, ACodedFileIsSavedDecodedAndOnlyWhenItsStreamEnded) {
    const std::string content = Pattern(900000);
    const std::string gzip = Coded(content, 31);
    const struct {
        const char* what;
        std::string head;
        std::string body;
        bool whole;  // the file is saved; else the download fails, never finished
    } cases[] = {
        {"gzip, whole", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", gzip, true},
        {"zlib-wrapped deflate", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n",
         Coded(content, 15), true},
        {"bare deflate", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n", Coded(content, -15),
         true},
        {"gzip as the whole range",
         "HTTP/1.1 206 Partial Content\r\nContent-Encoding: gzip\r\nContent-Range: bytes 0-" +
             std::to_string(gzip.size() - 1) + "/" + std::to_string(gzip.size()) + "\r\n",
         gzip, true},
        {"gzip cut short by the close", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n",
         gzip.substr(0, gzip.size() / 2), false},
        {"gzip with bytes after its end, dropped", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n",
         gzip + "trailing", true},
        {"gzip that is not", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", content, false},
        {"a coding nobody can undo", "HTTP/1.1 200 OK\r\nContent-Encoding: zstd\r\n",
         std::string(100, 'q'), false},
    };
    // Two attempts keep the failing cases short.
    queue->Options.maxAttempts = 2;
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = "/coded" + std::to_string(n++);
        // No Content-Length is sent, so the close of the connection is what ends each body.
        const std::string answer = c.head + "Connection: close\r\n\r\n" + c.body;
        server.Route(path, [answer](const TRawRequest&, TRawConnection& connection) {
            connection.Send(answer);
        });
        const std::string name = "coded" + std::to_string(n) + ".txt";
        finished.clear();
        ended.clear();
        queue->Start(server.Url(path), dir.File(name), 0);
        ASSERT_TRUE(PumpUntilDone()) << c.what;
        if (c.whole) {
            ASSERT_EQ(finished.size(), 1u)
                << c.what << ": " << (ended.empty() ? "" : ended[0].Reason);
            EXPECT_EQ(finished[0].Position, static_cast<int64_t>(content.size())) << c.what;
            EXPECT_TRUE(FileHolds(dir.File(name), content)) << c.what;
        } else {
            ASSERT_EQ(ended.size(), 1u) << c.what;
            EXPECT_FALSE(ended[0].Reason.empty()) << c.what;
            // A failed coded download leaves the row paused, not finished.
            EXPECT_EQ(queue->ReadRecord(server.Url(path)).State, TDownloadInfo::kPaused) << c.what;
        }
    }
}
