#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One browser process per profile. The first launch owns the profile (a lock file in it) and
// listens on a local socket in the same folder, which only its user can reach; a later launch
// with the same profile hands its request over and ends.
class TSingleInstance {
public:
    struct TRequest {
        bool newWindow = false;
        std::vector<std::string> addresses;
    };
    enum class TRole { Owner, HandedOver, Unanswered };

    // folder: the profile's own folder, ending with "/".
    explicit TSingleInstance(const std::string& folder);
    ~TSingleInstance();

    // Hands the request to the running owner; false when none answers. Needs no application
    // object, so that a later launch ends before it starts anything of its own.
    bool HandOver(const TRequest& request) const;
    // After the application object exists: the request goes to a running owner, or this
    // process becomes the owner (a lock or socket a crashed owner left is taken over). An owner
    // that holds the lock and does not answer within waitMs leaves Unanswered.
    TRole Claim(const TRequest& request, int waitMs = 10000);
    // Whether the last owner of the profile ended without closing (killed, crashed, power cut).
    bool LastRunCrashed() const { return lastRunCrashed_; }

    // The requests of later launches, on the owner's main thread.
    std::function<void(const TRequest&)> OnRequest;

    // The request as one line on the socket, and back.
    static std::string Encode(const TRequest& request);
    static bool Decode(const std::string& line, TRequest& request);

private:
    void Listen();

    std::string socketPath_;
    std::string lockPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    bool lastRunCrashed_ = false;
};
