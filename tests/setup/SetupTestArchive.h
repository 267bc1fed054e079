/*
 * Writes tar archives for tests through libarchive. WriteTestArchive builds an xz-compressed pax
 * archive from (name, content) pairs and works out each entry's type and permissions from the name
 * and content. WriteRawTestArchive writes an uncompressed archive from TTestEntry values, so a
 * caller can give the type, permissions, link target or hard link directly. Both follow the same
 * order: open the writer, then for each entry write a header and any data, then close and free the
 * writer.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sys/sysmacros.h>

#include <string>
#include <utility>
#include <vector>

// Writes a tar.xz archive of (name, content) entries; a name ending in "/" is a folder, a
// content starting with "#!" is an executable file.
inline void WriteTestArchive(const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& entries) {
    struct archive* out = archive_write_new();
    archive_write_add_filter_xz(out);
    archive_write_set_format_pax_restricted(out);
    archive_write_open_filename(out, path.c_str());
    for (const auto& [name, content] : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        // The empty check keeps back() from running on an empty string. An empty name is written
        // as a regular file.
        const bool folder = !name.empty() && name.back() == '/';
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        // rfind with position 0 only matches at the start, so it is a prefix test. For example,
        // "#!/bin/sh" gets 0755 and "echo" gets 0644. Folders always get 0755.
        archive_entry_set_perm(entry, folder || content.rfind("#!", 0) == 0 ? 0755 : 0644);
        // The size in the header must equal the number of bytes written after it, so folders
        // declare 0.
        archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(content.size()));
        archive_write_header(out, entry);
        if (!folder) archive_write_data(out, content.data(), content.size());
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

// One entry of a hand-made archive: any type, permission, link target or hard link.
struct TTestEntry {
    std::string name;
    // An entry left at its defaults is a regular file with permissions 0644.
    unsigned type = AE_IFREG;
    unsigned perm = 0644;
    std::string content{};
    std::string symlink{};   // for AE_IFLNK
    std::string hardlink{};  // a hard link to this path
};

// Unlike WriteTestArchive, no filter is added, so the output is plain tar. Every field is taken
// from the entry as given.
inline void WriteRawTestArchive(const std::string& path, const std::vector<TTestEntry>& entries) {
    struct archive* out = archive_write_new();
    archive_write_set_format_pax_restricted(out);
    archive_write_open_filename(out, path.c_str());
    for (const TTestEntry& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.perm);
        if (!e.symlink.empty()) archive_entry_set_symlink(entry, e.symlink.c_str());
        if (!e.hardlink.empty()) archive_entry_set_hardlink(entry, e.hardlink.c_str());
        // Character devices get a fixed device number.
        if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
        // Only regular files that are not hard links carry bytes. For example, {name "b", hardlink
        // "a"} is written with size 0 and no data, because it refers to the data of the "a" entry.
        const bool data = e.type == AE_IFREG && e.hardlink.empty();
        archive_entry_set_size(entry, data ? static_cast<la_int64_t>(e.content.size()) : 0);
        archive_write_header(out, entry);
        if (data) archive_write_data(out, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}
