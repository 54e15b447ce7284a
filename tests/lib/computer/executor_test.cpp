#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "computer_fixture.hpp"
#include "lib/computer/computer_executor.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace computer;
using Calls = std::vector<std::vector<std::string>>;
using test::read_file;
using test::ScopedEnv;
using test::write_file;

struct ExecutorTest : test::ComputerFixture {
    AppConfig english = [] {
        AppConfig c;
        c.language = "en";
        return c;
    }();
    AppConfig indonesian;  // "id"

    ComputerActionResult on_linux(const ComputerControlAction& action,
                                  const AppConfig* config = nullptr) {
        return run_computer_action(action, config ? *config : english, linux_programs());
    }
    ComputerActionResult on_mac(const ComputerControlAction& action,
                                const AppConfig* config = nullptr) {
        return run_computer_action(action, config ? *config : english, macos_programs());
    }
    static std::string reply_of(const ComputerActionResult& r) {
        return r.ok() ? r->reply : "error: " + r.error();
    }
};

// --- Linux stand-ins -------------------------------------------------------------------------

TEST_F(ExecutorTest, OpenUrlAndBrowserUseXdgOpenWithOneArgument) {
    fake("xdg-open");
    auto opened = on_linux(OpenUrl{"example.com"});
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened->reply, "Done, I opened https://example.com in your browser.");
    EXPECT_EQ(opened->mood, "excited");
    EXPECT_EQ(await_calls("xdg-open"), (Calls{{"https://example.com"}}));

    EXPECT_EQ(reply_of(on_linux(OpenUrl{"www.a.com"}, &indonesian)),
              "Siap, aku sudah buka https://www.a.com di browser kamu.");
    await_calls("xdg-open", 2);
    auto browser = on_linux(OpenBrowser{});
    EXPECT_EQ(browser->reply, "Done, I opened your browser.");
    EXPECT_EQ(browser->mood, "happy");
    await_calls("xdg-open", 3);
    EXPECT_EQ(reply_of(on_linux(OpenBrowser{"http://x.org"})),
              "Done, browser is open at http://x.org.");
    EXPECT_EQ(await_calls("xdg-open", 4), (Calls{{"https://example.com"},
                                                 {"https://www.a.com"},
                                                 {"https://duckduckgo.com/"},
                                                 {"http://x.org"}}));

    // A rejected address opens nothing.
    EXPECT_EQ(reply_of(on_linux(OpenUrl{"ftp://x"})), "error: hanya URL http/https yang didukung");
    EXPECT_EQ(reply_of(on_linux(OpenBrowser{" "})), "error: url kosong");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls("xdg-open").size(), 4u);
}

TEST_F(ExecutorTest, OpenerMissingIsTheStartFailure) {
    EXPECT_EQ(reply_of(on_linux(OpenUrl{"example.com"})),
              "error: No such file or directory (os error 2): xdg-open");
}

TEST_F(ExecutorTest, ApplicationsStartThroughTheirDesktopEntries) {
    fake("gtk-launch");
    fake("gio");
    desktop_entry("code");
    auto launched = on_linux(OpenApp{"vscode"});
    ASSERT_TRUE(launched.ok()) << launched.error();
    EXPECT_EQ(launched->reply, "Done, I launched Visual Studio Code.");
    EXPECT_EQ(launched->mood, "proud");
    EXPECT_EQ(await_calls("gtk-launch"), (Calls{{"code"}}));

    // A typed name is looked up as a desktop id, never run as a command.
    desktop_entry("google-chrome");
    EXPECT_EQ(reply_of(on_linux(OpenApp{"Google Chrome"}, &indonesian)),
              "Siap, aku sudah jalankan aplikasi Google Chrome.");
    EXPECT_EQ(await_calls("gtk-launch", 2), (Calls{{"code"}, {"google-chrome"}}));
    EXPECT_EQ(reply_of(on_linux(OpenApp{"Preview"})), "error: no desktop entry found for Preview");
    EXPECT_EQ(reply_of(on_linux(OpenApp{"x; rm -rf ~"})),
              "error: no desktop entry found for x; rm -rf ~");
    EXPECT_EQ(reply_of(on_linux(OpenApp{"safari"})), "error: no desktop entry found for Safari");

    // Without gtk-launch, gio launches the entry's file.
    fs::remove(bin / "gtk-launch");
    EXPECT_TRUE(on_linux(OpenApp{"vscode"}).ok());
    EXPECT_EQ(await_calls("gio"),
              (Calls{{"launch", (home / ".local/share/applications/code.desktop").string()}}));
    fs::remove(bin / "gio");
    EXPECT_EQ(reply_of(on_linux(OpenApp{"vscode"})),
              "error: No such file or directory (os error 2): gtk-launch, gio");
}

TEST_F(ExecutorTest, MusicOnLinux) {
    fake("xdg-open");
    fake("gtk-launch");
    fake("playerctl");
    // No AppleScript: playback falls back to opening the search.
    auto query = on_linux(MusicPlayQuery{"Queen Bohemian Rhapsody"});
    ASSERT_TRUE(query.ok()) << query.error();
    EXPECT_EQ(query->reply,
              "Done. I opened Spotify search for \"Queen Bohemian Rhapsody\". Pick the track once, "
              "then I can continue with play/pause/next controls.");
    EXPECT_EQ(query->mood, "excited");
    EXPECT_EQ(await_calls("xdg-open"), (Calls{{"spotify:search:Queen%20Bohemian%20Rhapsody"}}));

    auto next = on_linux(MusicNext{});
    EXPECT_EQ(next->reply, "Done, moved to next Spotify track.");
    EXPECT_EQ(next->mood, "focused");
    EXPECT_EQ(reply_of(on_linux(MusicPrevious{}, &indonesian)),
              "Siap, kembali ke lagu Spotify sebelumnya.");
    EXPECT_EQ(reply_of(on_linux(MusicPlayPause{})), "Done, Spotify play/pause executed.");
    EXPECT_EQ(calls("playerctl"), (Calls{{"--player=spotify", "next"},
                                         {"--player=spotify", "previous"},
                                         {"--player=spotify", "play-pause"}}));

    // The music application without a desktop entry: "spotify:" is opened instead.
    auto app = on_linux(OpenMusicApp{});
    EXPECT_EQ(app->reply, "Done, I opened Spotify.");
    EXPECT_EQ(app->mood, "happy");
    EXPECT_EQ(await_calls("xdg-open", 2).back(), (std::vector<std::string>{"spotify:"}));

    fake("playerctl", test::exits(1, "No players found\n"));
    EXPECT_EQ(reply_of(on_linux(MusicNext{})), "error: No players found");
    fake("playerctl", test::exits(1));
    EXPECT_EQ(reply_of(on_linux(MusicPlayPause{})), "error: failed to control Spotify");
    // A failed play/pause opens the music application.
    EXPECT_EQ(await_calls("xdg-open", 3).back(), (std::vector<std::string>{"spotify:"}));
    fs::remove(bin / "playerctl");
    EXPECT_EQ(reply_of(on_linux(MusicNext{})),
              "error: No such file or directory (os error 2): playerctl");
}

TEST_F(ExecutorTest, CalendarOnLinux) {
    ScopedEnv zone{"TZ", "UTC0"};
    auto needs = on_linux(CalendarNeedsTime{}, &indonesian);
    ASSERT_TRUE(needs.ok());
    EXPECT_EQ(needs->mood, "thinking");
    EXPECT_EQ(
        needs->reply,
        R"(Aku bisa bikin langsung di kalender, tapi butuh waktu yang jelas dulu. Contoh: "Bikin jadwal kalender \"Meeting dengan Riko\" besok jam 09:00 selama 60 menit" atau `/control create_calendar_event "Meeting dengan Riko" | 2026-04-07 09:00 | 60`.)");
    // No calendar script here: the event fails with the calendar action's own failure text.
    EXPECT_EQ(reply_of(on_linux(CreateCalendarEvent{"X", clock_now(), 30})),
              "error: failed to create macOS Calendar event");

    fake("gtk-launch");
    desktop_entry("org.gnome.Calendar");
    auto open = on_linux(OpenCalendarApp{});
    EXPECT_EQ(open->reply, "Done, I opened your calendar app (Calendar).");
    EXPECT_EQ(open->mood, "curious");
    EXPECT_EQ(await_calls("gtk-launch"), (Calls{{"org.gnome.Calendar"}}));
}

TEST_F(ExecutorTest, NotesFallBackToAFileThatIsOpened) {
    fake("xdg-open");
    fs::create_directories(home / "Desktop");
    ScopedClock clock{TimePoint(std::chrono::seconds(1775469600))};
    auto saved = on_linux(WriteNote{"  beli susu\n"});
    ASSERT_TRUE(saved.ok()) << saved.error();
    const fs::path file = home / "Desktop" / "Kivoro Notes" / "kivoro-note-20260406-100000.txt";
    // No notes program to script: the reply names the file, not the macOS program.
    EXPECT_EQ(saved->reply, "Done. I saved your note as a file and opened it: " + file.string());
    EXPECT_EQ(saved->mood, "focused");
    EXPECT_EQ(read_file(file), "beli susu");
    EXPECT_EQ(await_calls("xdg-open"), (Calls{{file.string()}}));
    EXPECT_EQ(reply_of(on_linux(WriteNote{"susu"}, &indonesian)),
              "Siap. Catatanmu sudah kusimpan sebagai file dan kubuka: " + file.string());
    EXPECT_EQ(reply_of(on_linux(WriteNote{" \n "}, &indonesian)),
              "error: Isi catatan masih kosong.");
}

TEST_F(ExecutorTest, OpenPathChecksExistenceThenTheHomeFolder) {
    fake("xdg-open");
    fs::create_directories(home / "Documents");
    auto opened = on_linux(OpenPath{"~/Documents"});
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened->reply, "Done, I opened " + (home / "Documents").string() + ".");
    EXPECT_EQ(opened->mood, "curious");
    EXPECT_EQ(await_calls("xdg-open"), (Calls{{(home / "Documents").string()}}));

    EXPECT_EQ(reply_of(on_linux(OpenPath{"/no/such/place"})),
              "error: Path not found: /no/such/place");
    EXPECT_EQ(reply_of(on_linux(OpenPath{outside.string()}, &indonesian)),
              "error: Untuk keamanan, aku hanya boleh buka path di dalam folder home kamu.");
    EXPECT_EQ(reply_of(on_linux(OpenPath{"~/../outside"})),
              "error: For safety, I can only open paths inside your home folder.");
    ScopedEnv no_home{"HOME", std::nullopt};
    EXPECT_EQ(reply_of(on_linux(OpenPath{"~/Documents"})), "error: home directory tidak ditemukan");
}

TEST_F(ExecutorTest, FileWritesStayInsideTheHomeFolder) {
    const std::string refused = "error: For safety, I can only edit files inside your home folder.";
    auto replaced = on_linux(ReplaceFile{"~/a.txt", "hello"});
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(replaced->reply, "Done, I replaced file content: " + (home / "a.txt").string());
    EXPECT_EQ(replaced->mood, "focused");
    EXPECT_EQ(read_file(home / "a.txt"), "hello");
    EXPECT_EQ(reply_of(on_linux(ReplaceFile{"a.txt", "bye"}, &indonesian)),
              "Siap, konten file sudah aku ganti: " + (home / "a.txt").string());
    EXPECT_EQ(read_file(home / "a.txt"), "bye");

    auto appended = on_linux(AppendFile{"\"~/a.txt\"", "  more  "});
    ASSERT_TRUE(appended.ok()) << appended.error();
    EXPECT_EQ(appended->reply, "Done, I appended to file: " + (home / "a.txt").string());
    EXPECT_EQ(read_file(home / "a.txt"), "bye\nmore");

    // Outside, through "..", through a link, into a folder that does not exist yet.
    write_file(outside / "victim.txt", "keep");
    fs::create_symlink(outside, home / "link");
    fs::create_symlink(outside / "planted.txt", home / "dangling.txt");
    for (const std::string& path :
         {(outside / "victim.txt").string(), std::string("~/../outside/victim.txt"),
          std::string("~/link/victim.txt"), std::string("~/new/dir/x.txt"),
          std::string("~/dangling.txt")}) {
        EXPECT_EQ(reply_of(on_linux(ReplaceFile{path, "x"})), refused) << path;
        EXPECT_EQ(reply_of(on_linux(AppendFile{path, "x"})), refused) << path;
    }
    EXPECT_EQ(read_file(outside / "victim.txt"), "keep");
    EXPECT_FALSE(fs::exists(outside / "planted.txt"));
    EXPECT_FALSE(fs::exists(home / "new"));

    // An empty or relative home folder refuses every write (not the current folder).
    const fs::path cwd = fs::current_path();
    fs::current_path(outside);
    {
        ScopedEnv empty{"HOME", ""};
        EXPECT_EQ(reply_of(on_linux(ReplaceFile{"x.txt", "x"})), refused);
        ScopedEnv relative{"HOME", "."};
        EXPECT_EQ(reply_of(on_linux(AppendFile{"x.txt", "x"})), refused);
        EXPECT_FALSE(on_linux(WriteNote{"x"}).ok());
    }
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(outside / "x.txt"));
    EXPECT_FALSE(fs::exists(outside / "Kivoro Notes"));
    ScopedEnv no_home{"HOME", std::nullopt};
    EXPECT_EQ(reply_of(on_linux(AppendFile{"~/a.txt", "x"})),
              "error: home directory tidak ditemukan");
}

TEST_F(ExecutorTest, FileActionsRefuseProtectedPlacesAndOddFiles) {
    fake("xdg-open");
    const fs::path store = home / ".local" / "share" / "com.kivoro.desktop" / "poddo.sqlite3";
    fs::create_directories(store.parent_path());
    write_file(store, "store");
    fs::create_directories(home / ".local" / "share" / "applications");
    fs::create_directories(home / ".config" / "autostart");
    write_file(home / ".bashrc", "rc");
    write_file(outside / "shared.txt", "outside");
    fs::create_hard_link(outside / "shared.txt", home / "hard.txt");
    ASSERT_EQ(::mkfifo((home / "fifo").c_str(), 0600), 0);
    fs::create_symlink(home / ".bashrc", home / "rc-link");
    fs::create_directories(home / "Documents" / ".hidden");
    const std::string refused_en =
        "error: For safety, I can only edit files inside your home folder.";
    const std::string refused_id =
        "error: Untuk keamanan, aku hanya boleh edit file di dalam folder home kamu.";
    const std::string hidden_en =
        "error: For safety, I do not edit hidden files or folders (names that start with a dot) "
        "or Kivoro's own data.";
    const std::string hidden_id =
        "error: Demi keamanan, aku tidak mengedit file atau folder tersembunyi (nama yang diawali "
        "titik) atau data Kivoro sendiri.";
    struct Case {
        std::string path;
        bool hidden;  // refused for a hidden name or the app's data, not for leaving home
    };
    const Case cases[] = {
        {"~/.local/share/com.kivoro.desktop/poddo.sqlite3", true},
        {"~/.local/share/applications/x.desktop", true},
        {"~/.config/autostart/x.desktop", true},
        {"~/.bashrc", true},
        {"~/rc-link", true},
        {"~/.local/share/com.kivoro.desktop", true},
        {"~/Documents/.hidden/x.txt", true},
        {"~/Documents/.notes/x.txt", true},  // its folder does not exist yet
        {"~/hard.txt", false},
        {"~/fifo", false},
        {"~/a.txt\0.bashrc"s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reply_of(on_linux(ReplaceFile{c.path, "garbage"})),
                  c.hidden ? hidden_en : refused_en)
            << c.path;
        EXPECT_EQ(reply_of(on_linux(AppendFile{c.path, "garbage"}, &indonesian)),
                  c.hidden ? hidden_id : refused_id)
            << c.path;
    }
    EXPECT_FALSE(fs::exists(home / "Documents" / ".notes"));
    EXPECT_TRUE(fs::is_empty(home / "Documents" / ".hidden"));
    EXPECT_EQ(read_file(store), "store");
    EXPECT_EQ(read_file(home / ".bashrc"), "rc");
    EXPECT_EQ(read_file(outside / "shared.txt"), "outside");
    EXPECT_FALSE(fs::exists(home / "a.txt"));
    EXPECT_TRUE(fs::is_empty(home / ".config" / "autostart"));
    EXPECT_TRUE(fs::is_empty(home / ".local" / "share" / "applications"));

    // A NUL in a path or address to open: nothing is started.
    EXPECT_EQ(reply_of(on_linux(OpenPath{"~/\0/etc"s})),
              "error: For safety, I can only open paths inside your home folder.");
    EXPECT_EQ(reply_of(on_linux(OpenUrl{"https://a.org\0.evil"s})),
              "error: hanya URL http/https yang didukung");
    EXPECT_EQ(reply_of(on_linux(OpenBrowser{"a.org\0b"s})),
              "error: hanya URL http/https yang didukung");
    // A note whose folder a link puts outside home.
    fs::create_symlink(outside, home / "Desktop");
    EXPECT_EQ(reply_of(on_linux(WriteNote{"x"})), refused_en);
    EXPECT_FALSE(fs::exists(outside / "Kivoro Notes"));
    // ... or into a hidden folder.
    fs::remove(home / "Desktop");
    fs::create_symlink(home / ".config", home / "Desktop");
    EXPECT_EQ(reply_of(on_linux(WriteNote{"x"}, &indonesian)), hidden_id);
    EXPECT_FALSE(fs::exists(home / ".config" / "Kivoro Notes"));
    EXPECT_TRUE(calls("xdg-open").empty());
}

TEST_F(ExecutorTest, ClipboardCopiesTheTextAsCarriedAndChecksTheExitStatus) {
    EXPECT_EQ(reply_of(on_linux(CopyText{"  x "})),
              "error: no clipboard program found (wl-copy, xclip, xsel)");
    fake("xsel", test::records_stdin());
    fake("xclip", test::records_stdin());
    auto copied = on_linux(CopyText{"  spaced text \n"});
    ASSERT_TRUE(copied.ok()) << copied.error();
    EXPECT_EQ(copied->reply, "Done, the text is copied to clipboard.");
    EXPECT_EQ(copied->mood, "proud");
    EXPECT_EQ(calls("xclip"), (Calls{{"-selection", "clipboard"}}));
    EXPECT_EQ(stdin_of("xclip"), "  spaced text \n");
    EXPECT_TRUE(calls("xsel").empty());

    fake("wl-copy", test::records_stdin());
    EXPECT_EQ(reply_of(on_linux(CopyText{"w"}, &indonesian)),
              "Siap, teksnya sudah aku salin ke clipboard.");
    EXPECT_EQ(calls("wl-copy"), (Calls{{}}));
    EXPECT_EQ(stdin_of("wl-copy"), "w");

    fake("wl-copy", test::exits(1, "Failed to connect to a Wayland server"));
    EXPECT_EQ(reply_of(on_linux(CopyText{"w"})),
              "error: wl-copy failed: Failed to connect to a Wayland server");
    fake("wl-copy", test::exits(4));
    EXPECT_EQ(reply_of(on_linux(CopyText{"w"})), "error: wl-copy exited with status 4");
    EXPECT_EQ(reply_of(on_linux(CopyText{" \t"})), "error: Text to copy is empty.");
}

// --- macOS programs, through fakes ------------------------------------------------------------

TEST_F(ExecutorTest, MacOpensWithOpenAndLaunchesByApplicationName) {
    fake("open");
    EXPECT_EQ(reply_of(on_mac(OpenApp{"vscode"})), "Done, I launched Visual Studio Code.");
    await_calls("open", 1);
    EXPECT_EQ(reply_of(on_mac(OpenApp{"Chrome"})), "Done, I launched Chrome.");
    await_calls("open", 2);
    EXPECT_EQ(reply_of(on_mac(OpenUrl{"example.com"})),
              "Done, I opened https://example.com in your browser.");
    EXPECT_EQ(await_calls("open", 3),
              (Calls{{"-a", "Visual Studio Code"}, {"-a", "Chrome"}, {"https://example.com"}}));
}

TEST_F(ExecutorTest, MacCalendarScript) {
    ScopedEnv zone{"TZ", "WIB-7"};
    const TimePoint start = TimePoint(std::chrono::seconds(1775547000));  // 2026-04-07 07:30 UTC
    fake("osascript", test::prints("EVENT-UID"));
    auto created = on_mac(CreateCalendarEvent{"Review \"Q3\"", start, 2000});
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(
        created->reply,
        "Done. I created calendar event \"Review \"Q3\"\" at 2026-04-07 14:30 for 2000 minutes.");
    EXPECT_EQ(created->mood, "focused");
    const std::vector<std::string> lines = {
        "tell application \"Calendar\"",
        "if (count of calendars) is 0 then error \"No calendar available\"",
        "set targetCalendar to first calendar",
        "set startDate to current date",
        "set year of startDate to 2026",
        "set day of startDate to 1",
        "set month of startDate to April",
        "set day of startDate to 7",
        "set time of startDate to 52200",
        "set endDate to startDate + 86400",
        "tell targetCalendar",
        "set createdEvent to make new event with properties {summary:\"Review \\\"Q3\\\"\", start "
        "date:startDate, end date:endDate}",
        "set eventIdentifier to uid of createdEvent",
        "end tell",
        "activate",
        "return eventIdentifier",
        "end tell"};
    std::vector<std::string> argv;
    for (const std::string& line : lines) {
        argv.push_back("-e");
        argv.push_back(line);
    }
    EXPECT_EQ(calls("osascript"), (Calls{argv}));

    fake("osascript", test::exits(1, "execution error: No calendar available (-2700)"));
    EXPECT_EQ(reply_of(on_mac(CreateCalendarEvent{"X", start, 60})),
              "error: execution error: No calendar available (-2700)");
    fake("osascript", test::exits(1, "Not authorized to send Apple events to Calendar. (-1743)"));
    EXPECT_EQ(
        reply_of(on_mac(CreateCalendarEvent{"X", start, 60})),
        "error: Automation permission for Kivoro -> Calendar is not granted. Open macOS System "
        "Settings > Privacy & Security > Automation, then allow Kivoro to control Calendar.");
    fake("osascript", test::exits(1));
    EXPECT_EQ(reply_of(on_mac(CreateCalendarEvent{"X", start, 60})),
              "error: failed to create macOS Calendar event");
}

TEST_F(ExecutorTest, MacNotesScriptKeepsEveryCharacterInsideTheString) {
    fake("osascript", test::prints("x-coredata://note/1"));
    auto saved = on_mac(WriteNote{" say \"hi\" \\ <b> & co\r\nline 2 "});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->reply, "Done. Your note is saved to Apple Notes.");
    const auto argv = calls("osascript").at(0);
    ASSERT_EQ(argv.size(), 20u);
    EXPECT_EQ(argv[13],
              "set noteBody to \"<div>say \\\"hi\\\" \\\\ &lt;b&gt; &amp; co<br>line 2</div>\"");
    EXPECT_EQ(argv[15],
              "set newNote to make new note at targetFolder with properties {name:\"Kivoro Quick "
              "Note\", body:noteBody}");

    // Notes refused: the note is written as a file and opened, without a permission message.
    fake("open");
    fake("osascript", test::exits(1, "Not authorized to send Apple events to Notes. (-1743)"));
    auto fallback = on_mac(WriteNote{"beli susu"}, &indonesian);
    ASSERT_TRUE(fallback.ok()) << fallback.error();
    EXPECT_EQ(
        fallback->reply,
        "Aku belum bisa menulis langsung ke Apple Notes, tapi catatannya sudah kusimpan sebagai "
        "file dan langsung kubuka untukmu.");
    const auto opened = await_calls("open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(read_file(opened[0].at(0)), "beli susu");
}

TEST_F(ExecutorTest, MacMusicScriptAndFallbacks) {
    fake("open");
    fake("osascript");
    auto playing = on_mac(MusicPlayQuery{"Dewa \"19\""});
    ASSERT_TRUE(playing.ok()) << playing.error();
    EXPECT_EQ(playing->reply,
              "Done. I started Spotify playback for \"Dewa \"19\"\". If it is not the right track, "
              "tell me \"next\" or mention the exact title.");
    EXPECT_EQ(calls("osascript"),
              (Calls{{"-e", "tell application \"Spotify\"", "-e", "activate", "-e",
                      "play track \"spotify:search:Dewa%20%2219%22\"", "-e", "end tell"}}));

    // The script fails with nothing on standard error: the search opens anyway.
    fake("osascript", test::exits(1));
    EXPECT_EQ(
        reply_of(on_mac(MusicPlayQuery{"Yellow"})),
        "Done. I opened Spotify search for \"Yellow\". Pick the track once, then I can continue "
        "with play/pause/next controls.");
    const Calls opened = await_calls("open", 3);
    EXPECT_NE(
        std::find(opened.begin(), opened.end(), std::vector<std::string>{"spotify:search:Yellow"}),
        opened.end());

    fake("osascript", test::exits(1, "Not authorized to send Apple events to Spotify. (-1743)"));
    EXPECT_EQ(
        reply_of(on_mac(MusicNext{})),
        "error: Automation permission for Kivoro -> Spotify is not granted. Open macOS System "
        "Settings > Privacy & Security > Automation, then allow Kivoro to control Spotify.");
    fake("osascript");
    EXPECT_TRUE(on_mac(MusicPrevious{}).ok());
    EXPECT_EQ(calls("osascript").back(),
              (std::vector<std::string>{"-e", "tell application \"Spotify\" to previous track"}));
}

TEST_F(ExecutorTest, MacClipboardExitStatusCounts) {
    fake("pbcopy", test::records_stdin());
    EXPECT_TRUE(on_mac(CopyText{" a "}).ok());
    EXPECT_EQ(stdin_of("pbcopy"), " a ");
    fake("pbcopy", test::exits(1));
    EXPECT_EQ(reply_of(on_mac(CopyText{"a"})), "error: pbcopy exited with status 1");
}

}  // namespace
}  // namespace kivoro
