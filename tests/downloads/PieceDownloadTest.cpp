/*
 * Tests split downloads against a raw HTTP server: a large file is fetched as ranged pieces over
 * up to four connections and joined, pieces resume after broken connections, a killed process or a
 * hole on disk, and servers that lie about ranges, refuse extra connections or ignore ranges still
 * end with the exact file. Each test starts a transfer, pumps the inbox until a finish or an end
 * is reported, compares the file's SHA-256 with the served content and reads the recorded requests
 * through their Range headers. Once a download finishes, no pieces stay stored.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "DownloadFixture.h"
#include "common/FileUtils.h"
#include "common/TextUtils.h"
#include "support/TSha256.h"

namespace {

// The range a request asks for, end inclusive; to is -1 when it runs to the file's end.
void AskedRange(const TRawRequest& request, int64_t& from, int64_t& to) {
    // Expects bytes=N-M: substr(6) skips bytes= so the leading digits are the start. For
    // bytes=100-199, from is 100 and to 199; bytes=100- gives to -1, and no header gives 0 and -1.
    const std::string range = request.Header("range");
    from = range.empty() ? 0 : LeadingDigits(range.substr(6));
    const size_t dash = range.find('-');
    to = dash == std::string::npos || dash + 1 == range.size()
             ? -1
             : LeadingDigits(range.substr(dash + 1));
}

class PieceDownloadTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        // Four connections replace the fixture's single one, so files can be split.
        queue->Options.connections = 4;
    }
    std::vector<TPiece> StoredPieces(const std::string& url) { return queue->ReadPieces(url); }
};

}  // namespace

TEST_F(PieceDownloadTest, ALargeFileComesOverSeveralConnectionsAndIsJoinedWhole) {
    TTestFileHost file(server, "/big.bin");
    // 24 MiB plus 5 bytes, so the size does not divide evenly among the pieces.
    file.SetGenerated(24 * 1024 * 1024 + 5, 11);
    file.bytesPerSecond = 16 * 1024 * 1024;  // slow enough for every connection to take part
    const std::string url = server.Url("/big.bin");
    queue->Start(url, dir.File("big.bin"), 0);
    ASSERT_TRUE(PumpUntilDone(60000));
    ASSERT_EQ(finished.size(), 1u) << (ended.empty() ? "" : ended[0].Reason);
    EXPECT_EQ(TSha256::OfFile(dir.File("big.bin")), file.Sha256());
    EXPECT_EQ(finished[0].Position, file.Size());
    EXPECT_EQ(queue->ReadRecord(url).TotalSize, file.Size());
    // Pieces from several places, each asked with the file's validator, none refetched.
    EXPECT_GE(file.piecesAsked.load(), 3);
    for (const auto& request : file.Requests()) {
        int64_t from, to;
        AskedRange(request, from, to);
        // Only bounded ranges are pieces; each must send If-Range with the validator the host
        // gave, so a changed file would come back whole instead of mixing two versions.
        if (to >= 0) {
            EXPECT_EQ(request.Header("if-range"), "\"v2\"");
        }
    }
    // At most 2 MiB beyond the file's size was served, which a piece fetched a second time would
    // exceed.
    EXPECT_LE(file.bytesServed.load(), file.Size() + 2 * 1024 * 1024);
    EXPECT_TRUE(StoredPieces(url).empty());
    // Progress only ever grew, and told the bytes on disk against the whole size.
    int64_t previous = 0;
    // Each report must be at least the one before, within the size, and carry the full total.
    for (const auto& report : progress) {
        EXPECT_GE(report.Position, previous);
        EXPECT_LE(report.Position, file.Size());
        EXPECT_EQ(report.TotalSize, file.Size());
        previous = report.Position;
    }
}

TEST_F(PieceDownloadTest, SmallFilesAndServersWithoutRangesUseOneConnection) {
    TTestFileHost small(server, "/small.bin");
    // One byte under the split minimum stays one request; the host that ignores ranges also gets a
    // single request, since its first answer is already the whole file.
    small.SetGenerated(TDownload::kSplitMinimum - 1, 2);
    TTestFileHost whole(server, "/whole.bin");
    whole.SetGenerated(12 * 1024 * 1024, 3);
    whole.honourRanges = false;
    for (TTestFileHost* host : {&small, &whole}) {
        // Cleared per file so each finish is counted alone.
        finished.clear();
        const std::string path = host == &small ? "/small.bin" : "/whole.bin";
        queue->Start(server.Url(path), dir.File(path.substr(1)), 0);
        ASSERT_TRUE(PumpUntilDone());
        ASSERT_EQ(finished.size(), 1u) << path;
        EXPECT_EQ(host->Requests().size(), 1u) << path;
        EXPECT_EQ(TSha256::OfFile(dir.File(path.substr(1))), host->Sha256()) << path;
    }
}

TEST_F(PieceDownloadTest, BrokenConnectionsResumeTheirPiecesOnly) {
    TTestFileHost file(server, "/faults.bin");
    file.SetGenerated(16 * 1024 * 1024, 5);
    file.bytesPerSecond = 32 * 1024 * 1024;
    // The probe passes, then pieces break in each way a connection can.
    file.AddFault({TTestFileHost::TFault::Kind::Drop, 1 << 30});
    file.AddFault({TTestFileHost::TFault::Kind::Drop, 700 * 1024});
    file.AddFault({TTestFileHost::TFault::Kind::Reset, 300 * 1024});
    file.AddFault({TTestFileHost::TFault::Kind::Stall, 500 * 1024, 5000});
    // A 1 s read timeout is shorter than the 5000 ms stall, so the stalled piece is given up and
    // resumed instead of waited out.
    queue->Options.readTimeoutMs = 1000;
    queue->Start(server.Url("/faults.bin"), dir.File("faults.bin"), 0);
    ASSERT_TRUE(PumpUntilDone(60000));
    ASSERT_EQ(finished.size(), 1u) << (ended.empty() ? "" : ended[0].Reason);
    EXPECT_EQ(TSha256::OfFile(dir.File("faults.bin")), file.Sha256());
    // Every broken piece went on from where it stood: nothing but the first request asked
    // from the start, and little was sent twice (what a cut connection's buffers held aside).
    const auto requests = file.Requests();
    // Index 0 is the first request, allowed to start at 0.
    for (size_t i = 1; i < requests.size(); ++i) {
        int64_t from, to;
        AskedRange(requests[i], from, to);
        // A resumed piece asks from a nonzero start or names an end; only an open range from 0
        // would refetch from the start.
        EXPECT_TRUE(from > 0 || to >= 0) << requests[i].Header("range");
    }
    // Total served stays within 5/4 of the size: 20 MiB for this 16 MiB file.
    EXPECT_LE(file.bytesServed.load(), file.Size() * 5 / 4);
}

TEST_F(PieceDownloadTest, APieceThatIsNotTheFilesNeverFinishesAWrongFile) {
    const int64_t size = 6 * 1024 * 1024;
    std::string content(static_cast<size_t>(size), '\0');
    // Bytes follow their offset, so a piece put at the wrong place changes the file and its
    // comparison fails.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 / 3);
    // Gives the 206 status line and Content-Range; each caller adds the other headers, the blank
    // line and the body.
    const auto rangeHead = [](int64_t first, int64_t last, const std::string& total) {
        return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) +
               "-" + std::to_string(last) + "/" + total + "\r\n";
    };
    // What the lying server sends instead of the first piece asked (from, to).
    using TLie = std::function<std::string(int64_t, int64_t)>;
    // Each row breaks one rule for a piece: a wrong start, a wrong total, another validator, a 200
    // where 206 was asked, more bytes than the range, fewer bytes, and a content encoding.
    const struct {
        const char* what;
        TLie lie;
    } cases[] = {
        {
            "a piece from elsewhere",
            [&](int64_t from, int64_t to) {
                // Starts 10 bytes late: the body runs from from+10 to to, to-from-9 bytes, so the
                // data is real but would land in the wrong place.
                return rangeHead(from + 10, to, std::to_string(size)) +
                       "ETag: \"v1\"\r\nConnection: close\r\n\r\n" +
                       content.substr(static_cast<size_t>(from + 10),
                                      static_cast<size_t>(to - from - 9));
            },
        },
        {
            "a piece of another total",
            [&](int64_t from, int64_t to) {
                // The total says size+1, and the body is filler.
                return rangeHead(from, to, std::to_string(size + 1)) +
                       "ETag: \"v1\"\r\nConnection: close\r\n\r\n" +
                       std::string(static_cast<size_t>(to - from + 1), 'x');
            },
        },
        {
            "a piece of a new version",
            [&](int64_t from, int64_t to) {
                // Same range and total, but the validator differs and there is neither a length
                // nor Connection: close.
                return rangeHead(from, to, std::to_string(size)) + "ETag: \"v9\"\r\n\r\n" +
                       std::string(static_cast<size_t>(to - from + 1), 'y');
            },
        },
        {
            "the whole file where a piece was asked",
            [&](int64_t, int64_t) {
                // A 200 with a full-length body of filler instead of the piece.
                return "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: " +
                       std::to_string(size) + "\r\n\r\n" +
                       std::string(static_cast<size_t>(size), 'w');
            },
        },
        {
            "a piece longer than asked, ended by the close",
            [&](int64_t from, int64_t to) {
                // The right piece followed by 100000 extra bytes, with only the close to end it.
                return rangeHead(from, to, std::to_string(size)) +
                       "ETag: \"v1\"\r\nConnection: close\r\n\r\n" +
                       content.substr(static_cast<size_t>(from),
                                      static_cast<size_t>(to - from + 1)) +
                       std::string(100000, 'z');
            },
        },
        {
            "a piece that ends early",
            [&](int64_t from, int64_t to) {
                // Only half of the asked bytes before the close.
                return rangeHead(from, to, std::to_string(size)) +
                       "ETag: \"v1\"\r\nConnection: close\r\n\r\n" +
                       content.substr(static_cast<size_t>(from),
                                      static_cast<size_t>((to - from) / 2));
            },
        },
        {
            "an encoding never asked for",
            [&](int64_t from, int64_t to) {
                // 20 bytes said to be gzip, though no encoding was asked for.
                return rangeHead(from, to, std::to_string(size)) +
                       "ETag: \"v1\"\r\nContent-Encoding: gzip\r\nContent-Length: 20\r\n"
                       "Connection: close\r\n\r\n" +
                       std::string(20, '\x1f');
            },
        },
    };
    // Two attempts: the lie spoils one, and the retry must bring the honest piece.
    queue->Options.maxAttempts = 2;
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = "/piece" + std::to_string(n++);
        // Shared and atomic because the handler runs on the server's side and the lambda holds a
        // copy; exchange lets exactly one request be lied to.
        auto lied = std::make_shared<std::atomic<bool>>(false);
        const TLie lie = c.lie;
        server.Route(path, [&, lied, lie](const TRawRequest& request, TRawConnection& connection) {
            int64_t from, to;
            AskedRange(request, from, to);
            // An open range is read as ending at the last byte.
            if (to < 0) to = size - 1;
            // Only a request starting past 0 meets the lie, so the first request from the start is
            // answered honestly.
            if (from > 0 && !lied->exchange(true)) {
                connection.Send(lie(from, to));
                return;
            }
            // The honest answer is a 206 with validator v1, Accept-Ranges and an exact length,
            // even for a request without a Range header.
            connection.Send(
                rangeHead(from, to, std::to_string(size)) +
                "ETag: \"v1\"\r\nAccept-Ranges: bytes\r\nContent-Length: " +
                std::to_string(to - from + 1) + "\r\nConnection: close\r\n\r\n" +
                content.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1)));
        });
        // n is already incremented here, so /piece0 is saved as piece1.bin.
        const std::string name = "piece" + std::to_string(n) + ".bin";
        finished.clear();
        ended.clear();
        queue->Start(server.Url(path), dir.File(name), 0);
        ASSERT_TRUE(PumpUntilDone(30000)) << c.what;
        // The lie is told once: what ends is the honest file, never one with the lie in it.
        ASSERT_EQ(finished.size(), 1u) << c.what << ": " << (ended.empty() ? "" : ended[0].Reason);
        EXPECT_TRUE(FileHolds(dir.File(name), content)) << c.what;
        // Proves the lie was sent, so the row really tested something.
        EXPECT_TRUE(lied->load()) << c.what;
    }
}

TEST_F(PieceDownloadTest, AServerThatTurnsAwayExtraConnectionsStillGivesTheWholeFile) {
    TTestFileHost file(server, "/file.bin");
    file.SetGenerated(12 * 1024 * 1024, 8);
    file.bytesPerSecond = 16 * 1024 * 1024;
    // At most two answers at once; a third connection is told to come back later.
    auto open = std::make_shared<std::atomic<int>>(0);
    auto refused = std::make_shared<std::atomic<int>>(0);
    server.Route("/limited.bin",
                 [&file, open, refused](const TRawRequest& request, TRawConnection& connection) {
                     if (++*open > 2) {
                         --*open;
                         ++*refused;
                         connection.Send(
                             "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: "
                             "close\r\n\r\n");
                         return;
                     }
                     // The path is rewritten so the file host's own range and validator handling
                     // answers the request.
                     TRawRequest same = request;
                     same.path = "/file.bin";
                     file.Serve(same, connection);
                     --*open;
                 });
    queue->Start(server.Url("/limited.bin"), dir.File("limited.bin"), 0);
    ASSERT_TRUE(PumpUntilDone(60000));
    ASSERT_EQ(finished.size(), 1u) << (ended.empty() ? "" : ended[0].Reason);
    // At least one connection was refused and the download still finished whole.
    EXPECT_GT(refused->load(), 0);
    EXPECT_EQ(TSha256::OfFile(dir.File("limited.bin")), file.Sha256());
}

TEST_F(PieceDownloadTest, AServerWhosePiecesComeWholeIsFetchedOverOneConnection) {
    // Ranges from the start are honoured, ranges elsewhere answered with the whole file.
    TTestFileHost file(server, "/file.bin");
    file.SetGenerated(8 * 1024 * 1024, 6);
    server.Route("/odd.bin", [&file](const TRawRequest& request, TRawConnection& connection) {
        TRawRequest same = request;
        same.path = "/file.bin";
        // substr(6) skips bytes=; a range starting past 0 loses its header, so the host answers it
        // with the whole file.
        if (LeadingDigits(request.Header("range").substr(6)) > 0) same.headers.erase("range");
        file.Serve(same, connection);
    });
    queue->Options.maxAttempts = 2;
    queue->Start(server.Url("/odd.bin"), dir.File("odd.bin"), 0);
    ASSERT_TRUE(PumpUntilDone(30000));
    ASSERT_EQ(finished.size(), 1u) << (ended.empty() ? "" : ended[0].Reason);
    EXPECT_EQ(TSha256::OfFile(dir.File("odd.bin")), file.Sha256());
}

// The pieces say what is in the file, not its size nor a row that had not heard of them yet:
// a file with a hole between two pieces is full length and still not whole.
TEST_F(PieceDownloadTest, TheStoredPiecesDecideTheResumeEvenWhereTheRowKnowsNothing) {
    TTestFileHost file(server, "/holed.bin");
    file.SetGenerated(8 * 1024 * 1024, 4);
    const int64_t size = file.Size();
    const std::string url = server.Url("/holed.bin");
    std::string onDisk = file.Content();
    // Bytes size/4 to size/2-1 are zeroed, 2 MiB to 4 MiB-1 for this 8 MiB file, matching the
    // undone part of the first stored piece.
    std::fill(onDisk.begin() + size / 4, onDisk.begin() + size / 2, '\0');  // not yet fetched
    dir.WriteFile("holed.bin", onDisk);
    // The record is added paused with zero counts, so only the stored pieces say what is on disk.
    ASSERT_TRUE(queue->AddRecord({dir.File("holed.bin"), url, 0, 0, TDownloadInfo::kPaused, ""}));
    // The same validator the host sends, so the stored pieces are accepted for a resume.
    queue->SaveValidator(url, "\"v2\"");
    // Pieces as first, last and done: the first spans 0 to size/2-1 with only size/4 done, leaving
    // the hole; the second is complete with size/2 done.
    queue->SavePieces(url, {{0, size / 2 - 1, size / 4}, {size / 2, size - 1, size / 2}});
    queue->Start(url, dir.File("holed.bin"), 0);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(finished.size(), 1u) << (ended.empty() ? "" : ended[0].Reason);
    EXPECT_EQ(TSha256::OfFile(dir.File("holed.bin")), file.Sha256());
    // Only the hole was asked for (by as many connections as it took).
    ASSERT_FALSE(file.Requests().empty());
    for (const auto& request : file.Requests()) {
        int64_t from, to;
        AskedRange(request, from, to);
        EXPECT_GE(from, size / 4) << request.Header("range");
        // Every request falls inside the hole: it starts at or after size/4 and has an end below
        // size/2.
        EXPECT_EQ(to >= 0 && to < size / 2, true) << request.Header("range");
    }
}

// The browser is killed while its pieces are on their way; the next run goes on from the
// pieces it stored and ends with the server's file.
TEST_F(PieceDownloadTest, KilledMidwayResumesPieceByPieceToTheServersFile) {
    TTestFileHost file(server, "/killed.bin");
    file.SetGenerated(32 * 1024 * 1024, 21);
    // At 2 MiB a second the 32 MiB file takes about 16 s, leaving time to kill the child midway.
    file.bytesPerSecond = 2 * 1024 * 1024;
    const std::string url = server.Url("/killed.bin");
    const std::string target = dir.File("killed.bin");
    // The fixture's queue and database are released; the child works on a fresh copy, which this
    // process opens after the kill.
    queue.reset();
    db.Close();
    const std::string database = dir.CopyShippedDatabase("child.dat");

    const std::string program = GetExecutableDir() + "download_child";
    // The helper program downloads in a separate process; _exit(127) ends the child if exec fails,
    // so it never goes on into the test's code.
    const pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), "download_child", database.c_str(), url.c_str(), target.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until a quarter of the file has been served, or 30 s.
    while (file.bytesServed.load() < file.Size() / 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A second more, so that the pieces' places reach the database.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // SIGKILL runs no shutdown code, so only what the child had already stored remains.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
    // Requests from here on belong to the second run.
    const size_t requestsBefore = file.Requests().size();

    ASSERT_TRUE(db.Open(database));
    queue = std::make_unique<TDownloadQueue>(db, inbox, owner);
    queue->Options.connections = 4;
    queue->Options.retryDelayMs = 20;
    queue->OnFinished = [this](const TDownloadInfo& info) { finished.push_back(info); };
    queue->OnEnded = [this](const TDownloadInfo& info) { ended.push_back(info); };
    const std::vector<TPiece> stored = StoredPieces(url);
    // At least four stored pieces, one for each connection.
    ASSERT_GE(stored.size(), 4u);
    int64_t storedDone = 0;
    for (const TPiece& piece : stored) storedDone += piece.done;
    EXPECT_GT(storedDone, 0);
    // Zero lifts the throttle for the second run.
    file.bytesPerSecond = 0;
    queue->Start(url, target, 0);
    ASSERT_TRUE(PumpUntilDone(60000));
    ASSERT_EQ(finished.size(), 1u) << (ended.empty() ? "" : ended[0].Reason);
    EXPECT_EQ(TSha256::OfFile(target), file.Sha256());
    // The second run went on with each stored piece where it stood, and never asked for the
    // file from its start again.
    const auto requests = file.Requests();
    std::set<int64_t> asked;
    for (size_t i = requestsBefore; i < requests.size(); ++i) {
        int64_t from, to;
        AskedRange(requests[i], from, to);
        // Every request of the second run names an end, so none asks for the file whole.
        EXPECT_GE(to, 0) << "the file was asked for whole again";
        asked.insert(from);
    }
    for (const TPiece& piece : stored) {
        // An unfinished piece must be asked from first plus done, the byte after what it held: a
        // piece at 8 MiB with 1 MiB done is asked from 9 MiB.
        if (!piece.Whole()) {
            EXPECT_EQ(asked.count(piece.first + piece.done), 1u) << piece.first;
        }
    }
    EXPECT_TRUE(StoredPieces(url).empty());
}
