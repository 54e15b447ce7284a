#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../net/fake_http_server.hpp"
#include "lib/updater/minisign.hpp"
#include "lib/updater/updater.hpp"
#include "support/temp_dir.hpp"
#include "update_fixture.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;
using test::TarEntry;
using test::TempDir;
using test::TestKey;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every path below `root`, relative, sorted.
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        out.push_back(fs::relative(e.path(), root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

UpdaterSettings with_key(std::string pubkey) {
    UpdaterSettings settings;
    settings.pubkey = std::move(pubkey);
    return settings;
}

UpdateInfo signed_update(std::string signature) {
    UpdateInfo info;
    info.version = "0.2.0";
    info.signature = std::move(signature);
    return info;
}

const std::string kArchive = test::make_tar_gz(
    {{"kivoro", "new binary"}, {"share", "", TarEntry::Folder}, {"share/notes.txt", "notes"}});

TEST(Minisign, AcceptsOnlyTheArchiveSignedByTheBuildKey) {
    const TestKey key;
    const TestKey other;
    auto pub = parse_minisign_public_key(key.public_key_setting());
    ASSERT_TRUE(pub.ok()) << pub.error();

    std::string tampered = kArchive;
    tampered[tampered.size() / 2] ^= 0x01;
    struct Case {
        const char* name;
        std::string data;
        std::string signature;
        bool ok;
    } cases[] = {
        {"hashed signature", kArchive, key.sign(kArchive), true},
        {"legacy signature", kArchive, key.sign(kArchive, false), true},
        {"tampered archive", tampered, key.sign(kArchive), false},
        {"other key", kArchive, other.sign(kArchive), false},
        {"unsigned", kArchive, "", false},
        {"not a signature", kArchive, base64_encode("hello"), false},
        {"truncated archive", kArchive.substr(0, kArchive.size() - 10), key.sign(kArchive), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verify_minisign(c.data, c.signature, *pub).ok(), c.ok) << c.name;
    }

    // A trusted comment changed after signing breaks the global signature.
    auto file = *base64_decode(key.sign(kArchive));
    file.replace(file.find("timestamp:1"), 11, "timestamp:2");
    EXPECT_FALSE(verify_minisign(kArchive, file, *pub).ok());
}

TEST(Minisign, ReadsTheKeyAsFileBase64OrKeyLine) {
    const TestKey key;
    const std::string file = *base64_decode(key.public_key_setting());
    const std::string line = file.substr(file.find('\n') + 1, 56);
    for (const std::string& text : {key.public_key_setting(), file, line}) {
        auto pub = parse_minisign_public_key(text);
        ASSERT_TRUE(pub.ok()) << text;
        EXPECT_TRUE(verify_minisign(kArchive, key.sign(kArchive), *pub).ok());
    }
    EXPECT_FALSE(parse_minisign_public_key("").ok());
    EXPECT_FALSE(parse_minisign_public_key(base64_encode("garbage\nlines\nthree")).ok());
}

TEST(UpdateArchive, UnpacksPlainFilesAndFolders) {
    TempDir dir;
    auto files = unpack_update_archive(kArchive, dir / "staging");
    ASSERT_TRUE(files.ok()) << files.error();
    EXPECT_EQ(files->size(), 2u);
    EXPECT_EQ(read_file(dir / "staging" / "share" / "notes.txt"), "notes");
    EXPECT_EQ(tree(dir.path()),
              (std::vector<std::string>{"staging", "staging/kivoro", "staging/share",
                                        "staging/share/notes.txt"}));
}

TEST(UpdateArchive, RefusesUnsafeEntriesWithoutWritingOutside) {
    struct Case {
        const char* name;
        std::string archive;
        UnpackLimits limits = {};
    } cases[] = {
        {"zip slip", test::make_tar_gz({{"ok.txt", "a"}, {"../evil.txt", "x"}})},
        {"nested zip slip", test::make_tar_gz({{"sub/../../evil.txt", "x"}})},
        {"absolute path", test::make_tar_gz({{"/tmp/kivoro-evil.txt", "x"}})},
        {"symlink",
         test::make_tar_gz({{"link", "", TarEntry::Symlink, "/etc"}, {"link/evil.txt", "x"}})},
        {"hardlink",
         test::make_tar_gz({{"ok.txt", "a"}, {"hard", "", TarEntry::Hardlink, "/etc/passwd"}})},
        {"own folders", test::make_tar_gz({{".kivoro-update-backup/x", "x"}})},
        {"truncated", kArchive.substr(0, kArchive.size() / 2)},
        {"not an archive", "<html>not found</html>"},
        {"empty", test::make_tar_gz({})},
        {"huge", test::make_tar_gz({{"big.bin", std::string(2 * 1024 * 1024, '\0')}}),
         UnpackLimits{10, 1024 * 1024}},
        {"too many entries", test::make_tar_gz({{"a", "1"}, {"b", "2"}, {"c", "3"}}),
         UnpackLimits{2, 1024}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "app");
        auto files = unpack_update_archive(c.archive, dir / "app" / "staging", c.limits);
        EXPECT_FALSE(files.ok()) << c.name;
        // The staging folder is gone again and nothing else was written.
        EXPECT_EQ(tree(dir.path()), std::vector<std::string>{"app"}) << c.name;
    }
    EXPECT_FALSE(fs::exists("/tmp/kivoro-evil.txt"));
}

TEST(UpdateInstall, ReplacesFilesAndLeavesTheRestAlone) {
    TempDir dir;
    const fs::path app = dir / "app";
    fs::create_directories(app / "share");
    write_file(app / "kivoro", "old binary");
    write_file(app / "keep.txt", "mine");
    const TestKey key;
    auto staged = stage_update(with_key(key.public_key_setting()),
                               signed_update(key.sign(kArchive)), kArchive, app);
    ASSERT_TRUE(staged.ok()) << staged.error();
    ASSERT_TRUE(install_update(*staged, app).ok());
    EXPECT_EQ(read_file(app / "kivoro"), "new binary");
    EXPECT_EQ(read_file(app / "share" / "notes.txt"), "notes");
    EXPECT_EQ(read_file(app / "keep.txt"), "mine");
    EXPECT_EQ(tree(app),
              (std::vector<std::string>{"keep.txt", "kivoro", "share", "share/notes.txt"}));
}

TEST(UpdateInstall, PutsEverythingBackWhenOneFileCannotBeReplaced) {
    TempDir dir;
    const fs::path app = dir / "app";
    fs::create_directories(app / "z-folder");
    write_file(app / "kivoro", "old binary");
    const std::string archive =
        test::make_tar_gz({{"kivoro", "new binary"}, {"z-folder", "a file where a folder is"}});
    const TestKey key;
    auto staged = stage_update(with_key(key.public_key_setting()), signed_update(key.sign(archive)),
                               archive, app);
    ASSERT_TRUE(staged.ok()) << staged.error();
    EXPECT_FALSE(install_update(*staged, app).ok());
    EXPECT_EQ(read_file(app / "kivoro"), "old binary");
    EXPECT_EQ(tree(app), (std::vector<std::string>{"kivoro", "z-folder"}));
}

TEST(UpdateStage, WritesNothingWithoutAKeyOrAValidSignature) {
    const TestKey key;
    const TestKey other;
    struct Case {
        const char* name;
        std::string pubkey;
        std::string signature;
        const char* error;
    } cases[] = {
        {"no key in the build", "", key.sign(kArchive), kNoUpdateKey},
        {"other key", key.public_key_setting(), other.sign(kArchive),
         "update signature was made with another key"},
        {"unsigned", key.public_key_setting(), "", nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path app = dir / "app";
        fs::create_directory(app);
        write_file(app / "kivoro", "old binary");
        auto staged = stage_update(with_key(c.pubkey), signed_update(c.signature), kArchive, app);
        ASSERT_FALSE(staged.ok()) << c.name;
        if (c.error != nullptr) {
            EXPECT_EQ(staged.error(), c.error) << c.name;
        }
        EXPECT_EQ(tree(app), std::vector<std::string>{"kivoro"}) << c.name;
    }
}

TEST(UpdateFeed, OffersOnlyANewerVersionForThisPlatform) {
    const std::string platform = update_target();
    auto feed = [&](const std::string& version) {
        return R"({"version":")" + version + R"(","notes":"n","pub_date":"2026-01-01T00:00:00Z",
                  "platforms":{")" +
               platform + R"(":{"url":"http://127.0.0.1/a.tar.gz","signature":"s"}}})";
    };
    auto newer = read_update_feed(feed("v0.2.0"), "0.1.10");
    ASSERT_TRUE(newer.ok()) << newer.error();
    ASSERT_TRUE(newer->has_value());
    EXPECT_EQ((*newer)->version, "0.2.0");
    EXPECT_EQ((*newer)->current_version, "0.1.10");
    for (const char* same_or_older : {"0.1.10", "0.1.9", "0.0.99"}) {
        auto none = read_update_feed(feed(same_or_older), "0.1.10");
        ASSERT_TRUE(none.ok());
        EXPECT_FALSE(none->has_value()) << same_or_older;
    }
    EXPECT_TRUE(is_newer_version("0.1.11", "0.1.10"));
    EXPECT_FALSE(is_newer_version("banana", "0.1.10"));
    EXPECT_FALSE(read_update_feed("<html>", "0.1.10").ok());
    EXPECT_FALSE(read_update_feed(R"({"version":"9.0.0","platforms":{}})", "0.1.10").ok());
    EXPECT_EQ(fill_feed_address("http://x/{{target}}/{{current_version}}", "0.1.10"),
              "http://x/linux/0.1.10");
}

TEST(UpdateServer, ChecksDownloadsAndRefusesATamperedArchive) {
    const TestKey key;
    std::string served = kArchive;
    test::FakeHttpServer server;
    const std::string base = server.base_url();
    server.http().Get("/latest.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"version":"0.2.0","platforms":{")" + update_target() + R"(":{"url":")" +
                            base + R"(/kivoro.tar.gz","signature":")" + key.sign(kArchive) +
                            R"("}}})",
                        "application/json");
    });
    server.http().Get("/kivoro.tar.gz", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(served, "application/gzip");
    });
    server.http().Get("/none.json",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.http().Get("/broken.json",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    server.start();

    UpdaterSettings settings = with_key(key.public_key_setting());
    settings.endpoint = base + "/latest.json";
    settings.current_version = "0.1.10";
    auto found = check_for_update(settings);
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(found->has_value());

    TempDir dir;
    const fs::path app = dir / "app";
    fs::create_directory(app);
    write_file(app / "kivoro", "old binary");

    served[served.size() / 2] ^= 0x01;
    auto refused = download_update(settings, **found, app);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(tree(app), std::vector<std::string>{"kivoro"});

    served = kArchive;
    auto staged = download_update(settings, **found, app);
    ASSERT_TRUE(staged.ok()) << staged.error();
    ASSERT_TRUE(install_update(*staged, app).ok());
    EXPECT_EQ(read_file(app / "kivoro"), "new binary");

    settings.endpoint = base + "/none.json";
    auto none = check_for_update(settings);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
    settings.endpoint = base + "/broken.json";
    EXPECT_FALSE(check_for_update(settings).ok());
}

TEST(UpdateServer, ABuildWithoutAKeyNeverAsksTheFeed) {
    const TestKey key;
    std::atomic<int> asked{0};
    test::FakeHttpServer server;
    server.http().Get("/latest.json", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.status = 204;
    });
    server.start();
    const std::string feed = server.base_url() + "/latest.json";

    struct Case {
        std::string endpoint;
        std::string pubkey;
        bool available;
    };
    const Case cases[] = {
        {feed, key.public_key_setting(), true},
        {feed, "", false},
        {"", key.public_key_setting(), false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        UpdaterSettings settings = with_key(c.pubkey);
        settings.endpoint = c.endpoint;
        settings.current_version = "0.1.10";
        EXPECT_EQ(updates_available(settings), c.available) << c.endpoint << " / " << c.pubkey;
        if (c.available || c.endpoint.empty()) continue;
        auto refused = check_for_update(settings);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), kNoUpdateKey);
    }
    EXPECT_EQ(asked.load(), 0);
    // The same feed is asked once the build has a key.
    UpdaterSettings keyed = with_key(key.public_key_setting());
    keyed.endpoint = feed;
    ASSERT_TRUE(check_for_update(keyed).ok());
    EXPECT_EQ(asked.load(), 1);
}

}  // namespace
}  // namespace kivoro
