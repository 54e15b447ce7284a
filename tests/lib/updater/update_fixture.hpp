/*
 * Makes, in memory, what the updater takes in: a key pair, signature texts over given bytes, and
 * gzip-compressed tar archives laid out like a release. release_archive combines elf_program and
 * release_list_of through make_tar_gz, and the string it returns is what TestKey::sign has to be
 * given, since a signature holds for exactly the bytes it was made over. A TestKey keeps its id
 * and both key halves together, so two instances act as two different signers. Nothing here writes
 * to disk; elf_program reads the running test through /proc, which ties these helpers to Linux.
 */
#pragma once

// Test keys, minisign signatures and .tar.gz archives made on the spot.

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <array>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "lib/updater/update_feed.hpp"
#include "lib/updater/update_trust.hpp"
#include "records/base64.hpp"

namespace kivoro::test {

// The trusted comment minisign writes for this machine's release archive of `version`.
inline std::string release_comment(std::string_view version, std::string arch = update_arch()) {
    return "timestamp:1\tfile:" + release_archive_name(version, arch) + "\thashed";
}

// Each construction draws a new random id and key pair, so signatures of one instance fail against
// the public key of another. A copy shares the pair of its source.
struct TestKey {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

    TestKey() {
        // Has to come before the random and key calls. A repeated initialisation returns 1, not an
        // error, so a test may construct several keys; a negative result alone means failure.
        if (sodium_init() < 0) std::abort();
        randombytes_buf(id.data(), id.size());
        crypto_sign_keypair(pk.data(), sk.data());
    }

    // The Base64 of the public key file, as the build setting holds it.
    std::string public_key_setting() const {
        // Tag, id and public key make 2 + 8 + 32 = 42 bytes, which Base64 turns into 56 characters
        // without padding. That line is encoded once by itself and again as part of the whole
        // file.
        std::string raw = "Ed";
        raw.append(reinterpret_cast<const char*>(id.data()), id.size());
        raw.append(reinterpret_cast<const char*>(pk.data()), pk.size());
        return base64_encode("untrusted comment: minisign public key\n" + base64_encode(raw) +
                             "\n");
    }

    // The result is 64 raw bytes and may contain zeros, so pass it on as a string with its length,
    // not as a C string.
    std::string raw_sign(std::string_view message) const {
        std::string sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             sk.data());
        return sig;
    }

    // The Base64 of a signature file over `data` ("ED": over its BLAKE2b-512 hash).
    std::string sign(std::string_view data, bool prehashed = true,
                     std::string comment = release_comment("0.2.0")) const {
        std::string signature;
        if (prehashed) {
            // 64 bytes, hence BLAKE2b-512, and without a key. The signature then covers these 64
            // bytes instead of the data.
            unsigned char hash[crypto_generichash_BYTES_MAX];
            crypto_generichash(hash, sizeof hash,
                               reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                               nullptr, 0);
            signature = raw_sign(std::string_view(reinterpret_cast<char*>(hash), sizeof hash));
        } else {
            signature = raw_sign(data);
        }
        // The tag tells the verifier which of the two branches was taken, so it must follow the
        // same flag. Either way the line holds 2 + 8 + 64 = 74 bytes before Base64.
        std::string line = prehashed ? "ED" : "Ed";
        line.append(reinterpret_cast<const char*>(id.data()), id.size());
        line += signature;
        // The second signature binds the comment to the first one: it covers the 64 raw signature
        // bytes followed by the comment text, without the words that introduce it in the file.
        const std::string global = raw_sign(signature + comment);
        return base64_encode("untrusted comment: signature from minisign secret key\n" +
                             base64_encode(line) + "\ntrusted comment: " + comment + "\n" +
                             base64_encode(global) + "\n");
    }
};

// Tests fill this by position, so the order of the members matters. Data is written for a File
// alone, and link_target is read just for the two link kinds.
struct TarEntry {
    std::string path;
    std::string data;
    enum Kind { File, Folder, Symlink, Hardlink } kind = File;
    std::string link_target = {};
    unsigned perm = 0;  // 0: 0644 for a file, 0755 for a folder
};

// Writes the entries in the order given and checks nothing, so a test can ask for repeated names,
// paths with .. in them, links, or no entries whatever.
inline std::string make_tar_gz(const std::vector<TarEntry>& entries) {
    std::vector<char> buffer(16 * 1024 * 1024);
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    // The writer keeps pointers to the buffer and to used, so both must outlive the close. The
    // buffer does not grow: the compressed archive has to fit its 16 MiB.
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_perm(entry, e.perm != 0                  ? e.perm
                                      : e.kind == TarEntry::Folder ? 0755
                                                                   : 0644);
        switch (e.kind) {
            case TarEntry::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                // Must be set before the header is written, because tar stores the size there and
                // the data that follows is held to it.
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
                break;
            case TarEntry::Folder:
                archive_entry_set_filetype(entry, AE_IFDIR);
                break;
            case TarEntry::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.link_target.c_str());
                break;
            case TarEntry::Hardlink:
                // Tar has no file type for a hard link in this interface: it is a regular entry
                // with a link name and no data.
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_hardlink(entry, e.link_target.c_str());
                break;
        }
        archive_write_header(a, entry);
        if (e.kind == TarEntry::File && !e.data.empty()) {
            archive_write_data(a, e.data.data(), e.data.size());
        }
        archive_entry_free(entry);
    }
    // Closing flushes the end of the tar and gzip streams, so used has its final value from here
    // on and not before.
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), used);
}

// A program for this machine: the ELF header of the running test, then `tag`.
inline std::string elf_program(std::string_view tag) {
    // 64 bytes are the length of a 64-bit ELF header, which names the machine. The result passes
    // for a program when its header is read but cannot run; the tag makes two of them differ.
    std::ifstream self("/proc/self/exe", std::ios::binary);
    std::string header(64, '\0');
    self.read(header.data(), static_cast<std::streamsize>(header.size()));
    return header + std::string(tag);
}

// The list a release carries of `files` and the folders they lie in (and of itself).
inline std::string release_list_of(const std::vector<std::string>& files) {
    // The set sorts the lines and drops folders shared by several files: share/a.png and
    // share/b.png give release-files, share/, share/a.png and share/b.png.
    std::set<std::string> lines{"release-files"};
    for (const std::string& file : files) {
        lines.insert(file);
        for (auto slash = file.rfind('/'); slash != std::string::npos;
             slash = file.rfind('/', slash - 1)) {
            lines.insert(file.substr(0, slash + 1));
            // With a slash at position 0, slash - 1 would wrap to the largest value, the search
            // would start from the end again and the loop would not finish.
            if (slash == 0) break;
        }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A release archive: the folder kivoro/ holding its list first, the program (executable), its
// desktop entry and `files`.
inline std::string release_archive(const std::vector<std::pair<std::string, std::string>>& files,
                                   const std::string& program = elf_program("new binary"),
                                   unsigned program_perm = 0755) {
    // The list names files relative to the folder kivoro/, while the archive entries below carry
    // that prefix. Names are not checked, so ../x ends up in both.
    std::vector<std::string> names{"kivoro", "com.kivoro.desktop.desktop"};
    for (const auto& [name, text] : files) names.push_back(name);
    std::vector<TarEntry> entries{{"kivoro", "", TarEntry::Folder},
                                  {"kivoro/release-files", release_list_of(names)},
                                  {"kivoro/kivoro", program, TarEntry::File, "", program_perm},
                                  {"kivoro/com.kivoro.desktop.desktop", "[Desktop Entry]"}};
    for (const auto& [name, text] : files) entries.push_back({"kivoro/" + name, text});
    return make_tar_gz(entries);
}

}  // namespace kivoro::test
