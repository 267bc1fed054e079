/*
 * Registers the browser with the desktop through XDG files: a desktop entry in the user's
 * applications folder, and the [Default Applications] section of mimeapps.list in the config
 * folder. Reads go through ReadDefaults, which maps each type to its first listed desktop id.
 * Writes rebuild the whole text with WithDefaults or WithoutDefaults and store it with
 * WriteFileSafely, keeping other sections and keys. The map GetOtherBrowserDefaults returns can
 * later be passed to RestoreBrowserDefaults to refill types that have no default at that time. The
 * file also deletes files from the engines' cache folder and maps shift-state bits to hot-key
 * modifier bits.
 */
#include "common/SystemIntegration.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "common/FileUtils.h"
#include "common/TextUtils.h"

namespace fs = std::filesystem;

namespace {

// The id every default written here names, and the value WithoutDefaults and
// GetOtherBrowserDefaults recognise as this browser's own.
const char kDesktopId[] = "marlowind.desktop";
// The three types made default on registration and looked up by GetOtherBrowserDefaults.
const char* const kBrowserTypes[] = {"x-scheme-handler/http", "x-scheme-handler/https",
                                     "text/html"};
// Reported by GetDefaultBrowserProgId in place of kDesktopId.
const char kProgId[] = "Marlowind";
const char kDefaultsSection[] = "[Default Applications]";

std::string MimeAppsPath() {
    return GetConfigFolder() + "mimeapps.list";
}

// Sets key=value in the [Default Applications] section, adding the section when missing.
std::string WithDefaults(const std::string& content, const std::vector<std::string>& keys,
                         const std::string& value) {
    std::istringstream in(content);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Ends at the last line whose trimmed text is the header, or at lines.size() when there is
    // none.
    size_t sectionStart = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (Trim(lines[i]) == kDefaultsSection) sectionStart = i;
    if (sectionStart == lines.size()) {
        // A blank line separates a new section from a preceding non-blank line; the header is then
        // appended at index sectionStart, which equals the old size.
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
        lines.push_back(kDefaultsSection);
    }
    // The section runs up to the next line whose trimmed text starts with "[", or to the end.
    size_t sectionEnd = sectionStart + 1;
    while (sectionEnd < lines.size() && !StartsWith(Trim(lines[sectionEnd]), "[")) ++sectionEnd;
    for (const auto& key : keys) {
        bool replaced = false;
        for (size_t i = sectionStart + 1; i < sectionEnd; ++i) {
            // Every line of the key inside the section is rewritten, so duplicates all take the
            // new value; a line without "=" gets npos from find, so substr takes the whole line,
            // which matches only if it equals the key.
            if (Trim(lines[i].substr(0, lines[i].find('='))) == key) {
                lines[i] = key + "=" + value;
                replaced = true;
            }
        }
        if (!replaced) {
            // A new key goes at the section's end, before any following section, and sectionEnd
            // grows so the next one follows it; empty content with keys {a, b} and value v gives
            // "[Default Applications]\na=v\nb=v\n".
            lines.insert(lines.begin() + static_cast<long>(sectionEnd), key + "=" + value);
            ++sectionEnd;
        }
    }
    std::string out;
    // Each line gets "\n", so a file without a final newline gains one.
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// Removes the keys of the [Default Applications] section whose value is exactly value.
std::string WithoutDefaults(const std::string& content, const std::string& value) {
    std::istringstream in(content);
    std::string out;
    bool inDefaults = false;
    for (std::string line; std::getline(in, line);) {
        const std::string trimmed = Trim(line);
        // Inside the section, the value must equal the given one exactly, so a list that holds the
        // id among other ids stays; header lines contain no "=" and are always kept.
        if (StartsWith(trimmed, "[")) inDefaults = trimmed == kDefaultsSection;
        const size_t eq = trimmed.find('=');
        if (inDefaults && eq != std::string::npos && Trim(trimmed.substr(eq + 1)) == value)
            continue;
        out += line + "\n";
    }
    return out;
}

// The [Default Applications] section of mimeapps.list: type → the first desktop id named.
std::map<std::string, std::string> ReadDefaults() {
    std::map<std::string, std::string> defaults;
    // A missing file reads as no lines and gives an empty map.
    std::ifstream in(MimeAppsPath());
    bool inDefaults = false;
    for (std::string line; std::getline(in, line);) {
        const std::string trimmed = Trim(line);
        if (StartsWith(trimmed, "[")) {
            inDefaults = trimmed == kDefaultsSection;
            continue;
        }
        const size_t eq = trimmed.find('=');
        if (!inDefaults || eq == std::string::npos) continue;
        std::string id = Trim(trimmed.substr(eq + 1));
        const size_t semicolon = id.find(';');
        // Values are ;-separated lists; only the first id counts, e.g. "a.desktop;b.desktop;"
        // gives "a.desktop".
        if (semicolon != std::string::npos) id.erase(semicolon);
        // emplace keeps the first line for a type, so a later duplicate is ignored.
        defaults.emplace(Trim(trimmed.substr(0, eq)), Trim(id));
    }
    return defaults;
}

bool IsCookieStore(const fs::path& path) {
    const std::string name = path.filename().string();
    // Decided by file name alone: ".txt" is compared in lower case, the other two names exactly.
    return EndsWith(LowerAscii(name), ".txt") || name == "Cookies" || name == "Cookies-journal";
}

}  // namespace

std::string GetConfigFolder() {
    const char* value = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts; otherwise HOME + "/.config", with "/tmp" when HOME
    // is unset or empty.
    if (value && *value == '/') return IncludeTrailingSlash(value);
    const char* home = std::getenv("HOME");
    return IncludeTrailingSlash(std::string(home && *home ? home : "/tmp") + "/.config");
}

std::string GetDefaultBrowserProgId() {
    const std::map<std::string, std::string> defaults = ReadDefaults();
    const auto http = defaults.find("x-scheme-handler/http");
    if (http == defaults.end()) return {};
    // Only the http type is consulted.
    return http->second == kDesktopId ? std::string(kProgId) : http->second;
}

std::string ExecProgram(const std::string& path) {
    static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
    // Quotes only when a reserved character appears: "/opt/a b/x" becomes "\"/opt/a b/x\"", while
    // "/usr/bin/x" stays bare.
    const bool quote = path.find_first_of(kReserved) != std::string::npos;
    std::string out = quote ? "\"" : "";
    for (char c : path) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
        if (c == '%') out.push_back('%');
        out.push_back(c);
    }
    return quote ? out + "\"" : out;
}

std::string BrowserDesktopEntry(const std::string& exePath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillmere\n"
           "GenericName=网页浏览器\n"
           "Comment=Quillmere网页浏览器\n"
           "Exec=" +
           ExecProgram(exePath) +
           " %u\n"
           "Icon=marlowind\n"
           "Terminal=false\n"
           "StartupNotify=true\n"
           "StartupWMClass=Skerrow1\n"
           "Categories=Network;WebBrowser;\n"
           "MimeType=text/html;text/xml;application/xhtml+xml;x-scheme-handler/http;"
           "x-scheme-handler/https;\n"
           "Actions=new-window;\n"
           "\n"
           "[Desktop Action new-window]\n"
           "Name=新建窗口\n"
           "Exec=" +
           ExecProgram(exePath) + " --new-window\n";
}

std::string BrowserDesktopEntryPath() {
    return GetLocalAppDataFolder() + "applications/" + kDesktopId;
}

std::string MimeAppsListPath() {
    return MimeAppsPath();
}

void RegisterAsDefaultBrowser(const std::string& exePath) {
    // Each step ends the sequence on failure, so mimeapps.list is changed only after the entry it
    // names has been written.
    if (!ForceDirectories(GetLocalAppDataFolder() + "applications/")) return;
    if (!WriteFileSafely(BrowserDesktopEntryPath(), BrowserDesktopEntry(exePath))) return;
    if (!ForceDirectories(GetConfigFolder())) return;
    // A missing mimeapps.list reads as "", so WithDefaults produces a file holding only the
    // section.
    WriteFileSafely(
        MimeAppsPath(),
        WithDefaults(ReadFileText(MimeAppsPath()),
                     std::vector<std::string>(std::begin(kBrowserTypes), std::end(kBrowserTypes)),
                     kDesktopId));
}

void UnregisterAsDefaultBrowser() {
    if (!FileExists(MimeAppsPath())) return;
    const std::string content = ReadFileText(MimeAppsPath());
    const std::string kept = WithoutDefaults(content, kDesktopId);
    // The file is rewritten only when a line was actually dropped.
    if (kept != content) WriteFileSafely(MimeAppsPath(), kept);
}

std::map<std::string, std::string> GetOtherBrowserDefaults() {
    std::map<std::string, std::string> others;
    const std::map<std::string, std::string> defaults = ReadDefaults();
    for (const char* type : kBrowserTypes) {
        const auto it = defaults.find(type);
        // Empty ids and this browser's own id are left out, so only other handlers remain.
        if (it != defaults.end() && !it->second.empty() && it->second != kDesktopId)
            others.insert(*it);
    }
    return others;
}

void RestoreBrowserDefaults(const std::map<std::string, std::string>& earlier) {
    const std::map<std::string, std::string> now = ReadDefaults();
    std::string content = ReadFileText(MimeAppsPath());
    bool changed = false;
    for (const auto& [type, id] : earlier) {
        // A type with any default now is left alone, as is an id that is empty or contains a
        // newline, "=" or "[".
        if (now.count(type) || id.empty() || id.find_first_of("\n=[") != std::string::npos)
            continue;
        // Each type is merged into the running text, so several restored types end up in one
        // write.
        content = WithDefaults(content, {type}, id);
        changed = true;
    }
    if (changed && ForceDirectories(GetConfigFolder())) WriteFileSafely(MimeAppsPath(), content);
}

// Accepts the name and does nothing.
void SetBrowserEmulation(const std::string&) {}

std::vector<std::string> GetMozillaPluginPaths() {
    std::vector<std::string> candidates;
    // MOZ_PLUGIN_PATH is colon-separated; empty parts, from "::" or a colon at either end, are
    // dropped.
    if (const char* env = std::getenv("MOZ_PLUGIN_PATH")) {
        std::istringstream in(env);
        for (std::string part; std::getline(in, part, ':');)
            if (!part.empty()) candidates.push_back(part);
    }
    if (const char* home = std::getenv("HOME"))
        candidates.push_back(std::string(home) + "/.mozilla/plugins");
    candidates.push_back("/usr/lib/mozilla/plugins");
    std::vector<std::string> result;
    // Keeps only existing folders, in this order: environment entries, the home folder, then the
    // system folder.
    for (const auto& path : candidates)
        if (DirectoryExists(path)) result.push_back(path);
    return result;
}

void DeleteUrlCacheEntries(const std::string& cacheFolder, const std::string& filter, bool cookies,
                           const std::atomic<bool>& cancel) {
    std::error_code ec;
    std::vector<fs::path> files;
    // The error_code increment stops the walk at the first error instead of throwing; files are
    // collected before any removal, so deleting cannot disturb the iteration.
    for (auto it = fs::recursive_directory_iterator(cacheFolder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (cancel) return;
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    for (const auto& path : files) {
        if (cancel) return;
        const std::string text = path.string();
        const bool cookie = IsCookieStore(path);
        bool remove;
        // With cookies set, only cookie stores go, narrowed by the filter when it is non-empty;
        // without cookies but with a filter, any path containing the filter goes, cookie store or
        // not; with neither, every file except cookie stores goes.
        if (cookies) {
            remove = cookie && (filter.empty() || text.find(filter) != std::string::npos);
        } else if (!filter.empty()) {
            remove = text.find(filter) != std::string::npos;
        } else {
            remove = !cookie;
        }
        // A failed removal is ignored, and the loop moves on to the next file.
        if (remove) fs::remove(path, ec);
    }
}

// The two bit sets differ, so each flag is mapped by name: ssShift|ssCtrl = 3 gives
// MOD_SHIFT|MOD_CONTROL = 6.
unsigned ShiftStateToModifiers(unsigned shiftState) {
    unsigned modifiers = 0;
    if (shiftState & ssShift) modifiers |= MOD_SHIFT;
    if (shiftState & ssCtrl) modifiers |= MOD_CONTROL;
    if (shiftState & ssAlt) modifiers |= MOD_ALT;
    return modifiers;
}
