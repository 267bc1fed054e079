#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/THttpClient.h"

// A stretch of the file, first to last byte, of which the first done bytes are on disk.
struct TPiece {
    int64_t first = 0;
    int64_t last = 0;
    int64_t done = 0;

    int64_t Size() const { return last - first + 1; }
    bool Whole() const { return done >= Size(); }
};

// Fetches the missing parts of a file's pieces over several connections at once, each piece
// with a ranged request of its own whose answer must prove it is that stretch of the same
// file (range, total, validator). A connection whose piece is whole takes the next piece, or
// halves the largest one still running, so that no connection idles while another has far to
// go. Writes go straight into the file at their place.
class TPieceFetch {
public:
    enum class TResult { Whole, Progress, Failed, StartOver };

    // request is the template of every piece's request (address, headers, time-outs); the
    // validator and total are the file's as its first answer gave them.
    TPieceFetch(int fd, THttpRequest request, std::string validator, int64_t total,
                std::vector<TPiece> pieces, int connections);

    // Equal pieces, one for each connection.
    static std::vector<TPiece> Plan(int64_t total, int connections);

    // Runs the connections until every piece is whole or no connection can go on. tick is
    // called on the calling thread about once a second and at the end, with the pieces as
    // they stand (never ahead of the disk) and the bytes on disk.
    TResult Run(const std::function<void(const std::vector<TPiece>&, int64_t)>& tick);
    // Cuts every connection; safe from any thread.
    void Abort();
    // Why the fetch did not end whole, as the user reads it.
    std::string Reason() const;

private:
    // One connection: fetches pieces until none is left or its transfer fails.
    void Connection();
    // Under lock_: the index of a piece no connection holds, splitting one if need be; -1
    // when nothing is left to take.
    int TakePiece();
    // Fetches the rest of one piece; false when the connection should give up.
    bool FetchPiece(int index, THttpClient& client);
    void Fail(TResult kind, const std::string& reason);
    int64_t Have() const;

    const int fd_;
    const THttpRequest request_;
    const std::string validator_;
    const int64_t total_;
    const int connections_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<TPiece> pieces_;
    std::vector<bool> held_;          // a connection is fetching the piece
    std::set<THttpClient*> clients_;  // the running transfers, for Abort
    int running_ = 0;                 // connections still going
    bool aborted_ = false;
    TResult failure_ = TResult::Progress;  // Failed or StartOver once one was seen
    std::string reason_;
};
