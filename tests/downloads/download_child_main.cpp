// A browser's download, alone in a process that a test can kill: one address into one file
// through the queue and its worker, over the database given, four connections at once.
//
//   download_child <database> <address> <file>
#include <chrono>

#include "common/Messages.h"
#include "common/TMessageQueue.h"
#include "downloads/TDownloadQueue.h"
#include "store/TDb.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    TDb db;
    if (!db.Open(argv[1])) return 2;
    TMessageQueue inbox;
    TMessageQueue owner;
    TDownloadQueue queue(db, inbox, owner);
    queue.Options.connections = 4;
    bool done = false;
    bool ok = false;
    queue.OnFinished = [&](const TDownloadInfo&) { done = ok = true; };
    queue.OnEnded = [&](const TDownloadInfo&) { done = true; };
    queue.Start(argv[2], argv[3], 0);
    while (!done) {
        TMessage message;
        if (inbox.WaitFor(message, std::chrono::milliseconds(100))) queue.HandleMessage(message);
    }
    return ok ? 0 : 1;
}
