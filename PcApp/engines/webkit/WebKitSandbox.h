#pragma once

#include <string>
#include <vector>

// The walls of a compatibility-engine process (bubblewrap): the system's programs and
// libraries, fonts, certificates, name resolution and the X server are there, read-only; its
// own folder of the browser's cache is writable; the browser's own pages are readable. The
// user's files, the profile with its database and every other process are not there: /tmp,
// /run and the home folder are empty and its own, and it sees only its own processes. It
// keeps the network (pages come from it).
namespace WebKitSandbox {

struct TPaths {
    std::string programDir;  // the folder of the engine's program
    std::string pagesDir;    // the browser's own pages
    std::string cacheDir;    // the engine's cache: the only place it writes to
    std::string home;
    std::string xauthority;  // the X server's cookie file, when there is one
};

// bwrap's arguments, up to and including the command to run inside.
std::vector<std::string> Arguments(const TPaths& paths, const std::vector<std::string>& command);

}  // namespace WebKitSandbox
