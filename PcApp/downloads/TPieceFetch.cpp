/*
 * Fetches the unfinished parts of a file's pieces over several connections at once, each writing
 * its bytes straight into the file at their offsets. Run starts one thread per connection. Each
 * thread takes a free piece, or splits the tail off the held piece with the most left, and fetches
 * it with a ranged request tied to the validator. It repeats until nothing is left, the fetch is
 * aborted or a failure is recorded. Piece bounds, held flags, the client set and the failure state
 * are shared under lock_. Run hands a snapshot of the pieces to its tick about once a second and
 * once at the end, and the first failure recorded aborts every connection.
 */
#include "downloads/TPieceFetch.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "downloads/FileWrites.h"
#include "downloads/RangeAnswers.h"

namespace {

// A running piece is halved for an idle connection only while both halves stay worth a
// request of their own.
constexpr int64_t kSmallestPiece = 512 * 1024;

}  // namespace

TPieceFetch::TPieceFetch(int fd, THttpRequest request, std::string validator, int64_t total,
                         std::vector<TPiece> pieces, int connections)
    : fd_(fd),
      request_(std::move(request)),
      validator_(std::move(validator)),
      total_(total),
      connections_(std::max(1, connections)),
      pieces_(std::move(pieces)),
      held_(pieces_.size(), false) {}

std::vector<TPiece> TPieceFetch::Plan(int64_t total, int connections) {
    std::vector<TPiece> pieces;
    // There are never more pieces than bytes, and always at least one. For example, total 10 with
    // 4 connections gives size 2 and pieces [0,1], [2,3], [4,5], [6,9], the last one taking the
    // remainder.
    const int64_t count = std::max<int64_t>(1, std::min<int64_t>(connections, total));
    const int64_t size = total / count;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t first = i * size;
        pieces.push_back({first, i + 1 == count ? total - 1 : first + size - 1, 0});
    }
    return pieces;
}

int64_t TPieceFetch::Have() const {
    int64_t have = 0;
    // Each piece counts at most its own size, so done adds no bytes beyond the piece's current
    // end.
    for (const TPiece& piece : pieces_) have += std::min(piece.done, piece.Size());
    return have;
}

TPieceFetch::TResult TPieceFetch::Run(
    const std::function<void(const std::vector<TPiece>&, int64_t)>& tick) {
    int64_t before;
    {
        std::lock_guard<std::mutex> guard(lock_);
        before = Have();
        // running_ is set before any thread starts, so the wait below cannot see zero before the
        // threads have begun.
        running_ = connections_;
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < connections_; ++i) threads.emplace_back([this] { Connection(); });
    for (;;) {
        std::unique_lock<std::mutex> guard(lock_);
        const bool ended =
            changed_.wait_for(guard, std::chrono::seconds(1), [this] { return running_ == 0; });
        const std::vector<TPiece> now = pieces_;
        const int64_t have = Have();
        // The lock is released before tick, which runs the caller's code while the connections
        // keep working.
        guard.unlock();
        tick(now, have);
        // The tick after the end still runs, so the caller always receives the final pieces.
        if (ended) break;
    }
    for (auto& thread : threads) thread.join();

    std::lock_guard<std::mutex> guard(lock_);
    // A file whose pieces are all whole counts as whole even when a failure was recorded.
    if (std::all_of(pieces_.begin(), pieces_.end(), [](const TPiece& p) { return p.Whole(); }))
        return TResult::Whole;
    // A recorded failure (Failed or StartOver) comes next. Without one, the outcome depends on
    // whether this run added bytes.
    if (failure_ != TResult::Progress) return failure_;
    if (reason_.empty()) reason_ = "下载已停止";
    return Have() > before ? TResult::Progress : TResult::Failed;
}

void TPieceFetch::Abort() {
    std::lock_guard<std::mutex> guard(lock_);
    aborted_ = true;
    // This runs under the same lock as FetchPiece's check of aborted_ and its registration, so
    // each client is either aborted here or never performs.
    for (THttpClient* client : clients_) client->Abort();
}

std::string TPieceFetch::Reason() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reason_;
}

void TPieceFetch::Fail(TResult kind, const std::string& reason) {
    std::lock_guard<std::mutex> guard(lock_);
    // Only the first failure keeps its kind and reason; later ones still abort every client.
    if (failure_ == TResult::Progress) {
        failure_ = kind;
        reason_ = reason;
    }
    for (THttpClient* client : clients_) client->Abort();
}

void TPieceFetch::Connection() {
    for (;;) {
        int index;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (aborted_ || failure_ != TResult::Progress) break;
            index = TakePiece();
            if (index < 0) break;
            held_[index] = true;
        }
        // Each piece is fetched with a fresh client.
        THttpClient client;
        const bool goOn = FetchPiece(index, client);
        {
            std::lock_guard<std::mutex> guard(lock_);
            held_[index] = false;
        }
        // A connection whose fetch made no progress ends here, and its piece is left to the
        // others.
        if (!goOn) break;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        --running_;
    }
    // Wakes Run's wait, which checks running_.
    changed_.notify_all();
}

int TPieceFetch::TakePiece() {
    // A free, unfinished piece is taken before any split.
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (!held_[i] && !pieces_[i].Whole()) return static_cast<int>(i);
    // Nothing free: take the second half of the running piece with the most to go.
    int widest = -1;
    int64_t most = 0;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const int64_t left = pieces_[i].Size() - pieces_[i].done;
        if (held_[i] && left > most) {
            most = left;
            widest = static_cast<int>(i);
        }
    }
    // A split needs at least 2 * kSmallestPiece left, so that both halves keep 512 KiB or more.
    if (widest < 0 || most < 2 * kSmallestPiece) return -1;
    const TPiece running = pieces_[widest];
    // For example, with first 0, done 1000000 and 3000000 left, middle is 2500000: the held piece
    // now ends at 2499999, and the new one starts at 2500000 and ends where the held one did.
    const int64_t middle = running.first + running.done + most / 2;
    pieces_[widest].last = middle - 1;  // its connection stops there
    // (After the shrink: adding the new piece may move the pieces in memory.)
    pieces_.push_back({middle, running.last, 0});
    held_.push_back(false);
    // The new piece is returned unheld; Connection marks it held.
    return static_cast<int>(pieces_.size() - 1);
}

bool TPieceFetch::FetchPiece(int index, THttpClient& client) {
    int64_t from;
    int64_t asked;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (aborted_) return false;
        // The request resumes right after the piece's done bytes; asked is the piece's end at this
        // moment.
        from = pieces_[index].first + pieces_[index].done;
        asked = pieces_[index].last;
        clients_.insert(&client);
    }
    THttpRequest request = request_;
    request.rangeFrom = from;
    request.rangeTo = asked;
    // If-Range ties the range to the validator: a server whose file changed answers 200 with the
    // whole file, which the head check turns into a start over.
    request.ifRange = validator_;

    int64_t writeAt = from;
    std::string failure;  // the answer is not the file's: the whole fetch stops
    std::string refused;  // the server turned this connection away
    TResult kind = TResult::Failed;
    const THttpResponse response = client.Perform(
        request,
        [&](const char* data, size_t size) {
            int64_t end;
            {
                std::lock_guard<std::mutex> guard(lock_);
                // The end is read again for each chunk, since TakePiece may shrink this piece
                // while it downloads.
                end = pieces_[index].last + 1;  // another connection may have taken the tail
            }
            // Bytes past the end are dropped. With end 2500000, writeAt 2499000 and a 16384-byte
            // chunk, only 1000 bytes are written.
            const auto n = static_cast<size_t>(
                std::max<int64_t>(0, std::min<int64_t>(static_cast<int64_t>(size), end - writeAt)));
            if (!WriteAt(fd_, data, n, writeAt)) {
                failure = WriteFailure();
                return false;
            }
            writeAt += static_cast<int64_t>(n);
            {
                std::lock_guard<std::mutex> guard(lock_);
                TPiece& piece = pieces_[index];
                // done only grows, and never beyond the piece's Size().
                piece.done = std::max(piece.done, std::min(writeAt - piece.first, piece.Size()));
            }
            // Returning false stops the transfer once the piece's end is reached, so it never
            // writes into a piece split off from it.
            return writeAt < end;
        },
        [&](const THttpResponse& head) {
            const std::string served = ValidatorOf(head);
            // A validator that differs from the one the download began with means another file, so
            // the whole fetch starts over.
            if (!validator_.empty() && !served.empty() && served != validator_) {
                kind = TResult::StartOver;
                failure = "服务器上的文件已经变了";
                return false;
            }
            if (head.status == 200) {
                // The server no longer sends pieces: the file is fetched again in one.
                kind = TResult::StartOver;
                failure = "服务器不再分段发送这个文件";
                return false;
            }
            // Only this connection stops. failure stays empty, so Fail is not called and the other
            // connections go on.
            if (head.status != 206) {
                // Many servers refuse connections beyond a few per client (503, 429): this
                // connection stops, the others go on with its piece.
                refused = "服务器返回错误（HTTP " + std::to_string(head.status) + "）";
                return false;
            }
            const std::string coding = ContentCoding(head);
            if (!coding.empty()) {
                // Coded pieces cannot be joined: the file comes again whole, and is undone.
                kind = TResult::StartOver;
                failure = "服务器分段发来了压缩编码（" + coding + "）的数据";
                return false;
            }
            int64_t first = -1;
            int64_t last = -1;
            int64_t total = -1;
            const std::string lengthText = head.Header("content-length");
            const int64_t length = lengthText.empty() ? -1 : ByteCount(lengthText);
            // A range starting after from would leave a gap, and one ending anywhere but asked is
            // not this piece; either stops the whole fetch as Failed.
            if (!ParseContentRange(head.Header("content-range"), first, last, total) ||
                first > from || last != asked || (length >= 0 && length != last - first + 1)) {
                failure = "服务器发来的数据范围与请求的不符";
                return false;
            }
            writeAt = first;  // an earlier start repeats bytes already there, unchanged
            // A different total size also means the server's file changed.
            if (total != total_) {
                kind = TResult::StartOver;
                failure = "服务器上的文件已经变了";
                return false;
            }
            return true;
        });
    {
        std::lock_guard<std::mutex> guard(lock_);
        clients_.erase(&client);
    }
    bool whole;
    {
        std::lock_guard<std::mutex> guard(lock_);
        whole = pieces_[index].Whole();
    }
    // A finished piece lets the connection go on to take another.
    if (whole) return true;
    if (!failure.empty()) {
        Fail(kind, failure);
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The first connection's reason is kept, and none is set after an Abort.
    if (reason_.empty() && !aborted_) {
        reason_ = !refused.empty()     ? refused
                  : response.completed ? "连接在文件传完之前断开"
                                       : "连接出错：" + response.error;
    }
    // A connection that moved the piece on asks for the rest at once; one that brought
    // nothing leaves the piece to the others and to the next attempt.
    return writeAt > from && !aborted_;
}
