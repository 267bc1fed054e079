// Download benchmark against a local server on 127.0.0.1:
//  1. throughput of the download worker and of the curl program, alternating, with the
//     median MB/s of each, their ratio and the peak memory of each process;
//  2. a resume check: the downloading process is killed with SIGKILL halfway and started
//     again; the final file's SHA-256 must equal the source's;
//  3. a fault run: the server drops, resets and stalls its first responses, then behaves;
//     the download must finish intact within its attempts, and the bytes served over all
//     attempts must stay within 1% of the file size;
//  4. a server that limits each connection to 20 MB/s: the worker over one connection and
//     over four, beside curl and aria2c -x4 (Debian's aria2 package; skipped when missing).
//     Goals: four connections >= 3.5 x one, and >= 1.0 x aria2c -x4.
//
//   build/bin/download_throughput [size in MiB, default 1024] [runs, default 3]
//
// Sections 1-3 use one connection, as the figures beside curl compare one stream each.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/FileUtils.h"
#include "common/Messages.h"
#include "common/TMessageQueue.h"
#include "common/TextUtils.h"
#include "downloads/TDownloadQueue.h"
#include "store/TDb.h"
#include "support/TRawHttpServer.h"
#include "support/TSha256.h"
#include "support/TTestFileHost.h"

namespace {

using Clock = std::chrono::steady_clock;

// The child side: one download through the queue and its worker, in a profile folder that
// survives the process, as the browser would run it.
int Fetch(const std::string& url, const std::string& file, const std::string& folder,
          int connections) {
    const std::string database = folder + "data.dat";
    if (!FileExists(database)) CopyFileSafely(GetExecutableDir() + "dat/data.dat", database);
    TDb db;
    if (!db.Open(database)) return 2;
    TMessageQueue inbox;
    TMessageQueue owner;
    TDownloadQueue queue(db, inbox, owner);
    queue.Options.connections = connections;
    bool done = false;
    bool ok = false;
    queue.OnFinished = [&](const TDownloadInfo&) { done = ok = true; };
    queue.OnEnded = [&](const TDownloadInfo&) { done = true; };
    queue.Start(url, file, 0);
    while (!done) {
        TMessage message;
        if (inbox.WaitFor(message, std::chrono::milliseconds(100))) queue.HandleMessage(message);
    }
    return ok ? 0 : 1;
}

struct TRun {
    double seconds = 0;
    long peakRssKb = 0;
    int status = -1;
};

// Starts a program, optionally kills it once the file reaches a size, and waits.
TRun RunChild(const std::vector<std::string>& args, const std::string& watchFile = "",
              int64_t killAtBytes = -1) {
    TRun run;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (killAtBytes >= 0) {
        for (;;) {
            struct stat st {};
            if (stat(watchFile.c_str(), &st) == 0 && st.st_size >= killAtBytes) {
                kill(pid, SIGKILL);
                break;
            }
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                run.status = status;
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakRssKb = usage.ru_maxrss;
    run.status = status;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--fetch")
        return Fetch(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    const int64_t mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const int64_t size = mib * 1024 * 1024;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    char pattern[] = "/tmp/skr-download-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = std::string(pattern) + "/";

    TRawHttpServer server;
    TTestFileHost file(server, "/big.bin");
    file.SetGenerated(size, 7);
    server.Start();
    const std::string url = server.Url("/big.bin");
    const std::string source = file.Sha256();
    std::printf("file: %lld MiB, sha256 %s\n\n", static_cast<long long>(mib), source.c_str());

    // 1. Throughput, alternating worker and curl.
    std::vector<double> worker, curl;
    long workerRss = 0, curlRss = 0;
    for (int i = 0; i < runs; ++i) {
        const std::string profile = folder + "run" + std::to_string(i) + "/";
        ForceDirectories(profile);
        TRun w = RunChild({self, "--fetch", url, profile + "worker.bin", profile, "1"});
        worker.push_back(size / 1048576.0 / w.seconds);
        workerRss = std::max(workerRss, w.peakRssKb);
        const bool intact = TSha256::OfFile(profile + "worker.bin") == source;
        std::filesystem::remove(profile + "worker.bin");
        sync();  // the next run should not pay for this one's write-back
        TRun c = RunChild({"curl", "-s", "-o", profile + "curl.bin", url});
        curl.push_back(size / 1048576.0 / c.seconds);
        curlRss = std::max(curlRss, c.peakRssKb);
        std::filesystem::remove(profile + "curl.bin");
        sync();
        std::printf("run %d: worker %.1f MB/s%s, curl %.1f MB/s\n", i + 1, worker.back(),
                    intact ? "" : " (CORRUPT)", curl.back());
    }
    std::printf("\nmedian MB/s: worker %.1f, curl %.1f, ratio %.1f%%\n", Median(worker),
                Median(curl), 100.0 * Median(worker) / Median(curl));
    std::printf("peak RSS: worker process %ld KiB, curl %ld KiB\n", workerRss, curlRss);

    // 2. Killed halfway, started again.
    const std::string resumeProfile = folder + "resume/";
    ForceDirectories(resumeProfile);
    const std::string resumed = resumeProfile + "resumed.bin";
    RunChild({self, "--fetch", url, resumed, resumeProfile, "1"}, resumed, size / 2);
    struct stat st {};
    stat(resumed.c_str(), &st);
    const int64_t servedBefore = file.bytesServed;
    const TRun second = RunChild({self, "--fetch", url, resumed, resumeProfile, "1"});
    std::printf(
        "\nresume after SIGKILL at %.0f MiB: exit %d, sha256 %s, %.0f MiB fetched after the "
        "restart\n",
        st.st_size / 1048576.0, WEXITSTATUS(second.status),
        TSha256::OfFile(resumed) == source ? "matches" : "DIFFERS",
        (file.bytesServed - servedBefore) / 1048576.0);
    std::filesystem::remove(resumed);

    // 3. Faults first, then a good server.
    const std::string faultProfile = folder + "faults/";
    ForceDirectories(faultProfile);
    const int64_t chunk = size / 8;
    file.AddFault({TTestFileHost::TFault::Kind::Drop, chunk});
    file.AddFault({TTestFileHost::TFault::Kind::Reset, chunk});
    file.AddFault({TTestFileHost::TFault::Kind::Stall, chunk, 20000});
    file.bytesServed = 0;
    const TRun faulted =
        RunChild({self, "--fetch", url, faultProfile + "faults.bin", faultProfile, "1"});
    std::printf("\nfault run (drop, reset, 20 s stall): exit %d in %.1f s, sha256 %s\n",
                WEXITSTATUS(faulted.status), faulted.seconds,
                TSha256::OfFile(faultProfile + "faults.bin") == source ? "matches" : "DIFFERS");
    std::printf("bytes served over all attempts: %lld (%.2f%% of the file)\n",
                static_cast<long long>(file.bytesServed.load()), 100.0 * file.bytesServed / size);

    // 4. Twenty megabytes a second per connection.
    const int64_t limited = std::min<int64_t>(size, 256 * 1024 * 1024);
    const int64_t rate = 20 * 1000 * 1000;
    file.SetGenerated(limited, 9);
    file.bytesPerSecond = rate;
    const std::string limitedSource = file.Sha256();
    const std::string limitedUrl = server.Url("/big.bin");
    const std::string limitedProfile = folder + "limited/";
    ForceDirectories(limitedProfile);
    std::printf("\nper-connection limit %.0f MB/s, file %lld MiB:\n", rate / 1e6,
                static_cast<long long>(limited / 1048576));
    const bool haveAria2 = std::system("command -v aria2c >/dev/null 2>&1") == 0;
    struct TContender {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    const std::string out = limitedProfile + "limited.bin";
    std::vector<TContender> contenders = {
        {"worker, 1 connection", {self, "--fetch", limitedUrl, out, limitedProfile, "1"}, out},
        {"worker, 4 connections", {self, "--fetch", limitedUrl, out, limitedProfile, "4"}, out},
        {"curl", {"curl", "-s", "-o", out, limitedUrl}, out},
    };
    if (haveAria2) {
        contenders.push_back(
            {"aria2c -x4 -s4",
             {"aria2c", "-q", "-x4", "-s4", "--file-allocation=none", "--allow-overwrite=true",
              "-d", limitedProfile, "-o", "limited.bin", limitedUrl},
             out});
    } else {
        std::printf("aria2c is not installed (apt-get install aria2): its figure is skipped\n");
    }
    std::vector<double> figures;
    for (const auto& contender : contenders) {
        std::vector<double> speeds;
        bool intact = true;
        for (int i = 0; i < runs; ++i) {
            std::filesystem::remove(limitedProfile + "data.dat");  // a new profile each run
            const TRun run = RunChild(contender.args);
            speeds.push_back(limited / 1048576.0 / run.seconds);
            intact = intact && TSha256::OfFile(contender.out) == limitedSource;
            std::filesystem::remove(contender.out);
        }
        figures.push_back(Median(speeds));
        std::printf("  %-22s %7.1f MB/s%s\n", contender.name, figures.back(),
                    intact ? ", sha256 matches" : ", sha256 DIFFERS");
    }
    std::printf("  4 connections / 1 connection: %.2f x (goal >= 3.5)\n", figures[1] / figures[0]);
    std::printf("  1 connection / curl: %.2f x (goal >= 1.0)\n", figures[0] / figures[2]);
    if (haveAria2)
        std::printf("  4 connections / aria2c -x4: %.2f x (goal >= 1.0)\n",
                    figures[1] / figures[3]);

    server.Stop();
    std::filesystem::remove_all(folder);
    return 0;
}
