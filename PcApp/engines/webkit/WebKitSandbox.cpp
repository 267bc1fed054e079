#include "engines/webkit/WebKitSandbox.h"

namespace WebKitSandbox {

namespace {

std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::vector<std::string> Arguments(const TPaths& paths, const std::vector<std::string>& command) {
    std::vector<std::string> args = {
        "--die-with-parent", "--new-session", "--unshare-pid", "--unshare-uts",
        "--unshare-cgroup-try", "--cap-drop", "ALL",
        // The system, read-only; Debian's /lib and /bin are links into /usr.
        "--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64",
        "/lib64", "--symlink", "usr/bin", "/bin", "--symlink", "usr/sbin", "/sbin", "--proc",
        "/proc", "--dev", "/dev", "--tmpfs", "/dev/shm", "--tmpfs", "/tmp", "--tmpfs", "/run",
        "--tmpfs", "/var/tmp"};
    // What the libraries read from /etc: fonts, certificates, name resolution, time zone,
    // the linker's cache and the program alternatives /usr/bin points into.
    for (const char* file :
         {"/etc/fonts", "/etc/ssl", "/etc/ca-certificates", "/etc/resolv.conf", "/etc/hosts",
          "/etc/nsswitch.conf", "/etc/gai.conf", "/etc/host.conf", "/etc/localtime",
          "/etc/ld.so.cache", "/etc/alternatives", "/etc/mime.types", "/etc/machine-id", "/etc/xdg",
          "/var/cache/fontconfig", "/var/lib/dbus/machine-id",
          // The X server's socket and the printers' (printing is done in the process).
          "/tmp/.X11-unix", "/run/cups"}) {
        args.insert(args.end(), {"--ro-bind-try", file, file});
    }
    const std::string home = WithoutSlash(paths.home);
    if (!home.empty() && home != "/") {
        args.insert(args.end(), {"--tmpfs", home});
        // Caches that would otherwise be built again at every start, the user's fonts and the
        // input method's address.
        for (const char* folder :
             {"/.cache/fontconfig", "/.cache/gstreamer-1.0", "/.fonts", "/.local/share/fonts",
              "/.config/fontconfig", "/.config/ibus", "/.cache/ibus"}) {
            const std::string path = home + folder;
            args.insert(args.end(), {"--ro-bind-try", path, path});
        }
    }
    if (!paths.xauthority.empty())
        args.insert(args.end(), {"--ro-bind-try", paths.xauthority, paths.xauthority});
    for (const std::string* folder : {&paths.programDir, &paths.pagesDir}) {
        const std::string path = WithoutSlash(*folder);
        args.insert(args.end(), {"--ro-bind", path, path});
    }
    const std::string cache = WithoutSlash(paths.cacheDir);
    args.insert(args.end(), {"--bind", cache, cache, "--chdir", "/", "--"});
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

}  // namespace WebKitSandbox
