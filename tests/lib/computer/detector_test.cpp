/*
 * Feeds chat messages to the detector and compares the chosen action, written out as text, with
 * the expected one. A message is judged alone, or together with the chat history and the record of
 * replies that music actions produced. A short message counts as a song name only when a recent
 * turn in the history matches that record, so most follow-up cases vary one of the two and leave
 * the other as it was. The last tests cover the record's size limit and the text helpers that pick
 * out addresses, paths, notes and application names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/computer/computer_control.hpp"

namespace kivoro {
namespace {

std::string detected(std::string_view message, const std::vector<ChatMessage>& history = {},
                     const std::vector<RanMusicReply>& ran = {}) {
    // Comparing text lets one string cover both the kind of action and its arguments; "none" means
    // that no action was found.
    auto action = detect_computer_control_action(message, history, ran);
    return action ? describe_action(*action) : "none";
}

ChatMessage turn(std::string role, std::string content, std::int64_t id = 0) {
    ChatMessage m;
    m.id = id;
    m.role = std::move(role);
    m.content = std::move(content);
    return m;
}

// The record of the music actions that ran, holding these turns.
std::vector<RanMusicReply> ran(std::initializer_list<ChatMessage> replies) {
    // The replies are remembered in list order, so the last one given is the newest.
    MusicReplyRecord record;
    for (const ChatMessage& reply : replies) record.remember(reply);
    return record.recent();
}

struct Case {
    const char* message;
    const char* expected;
};

TEST(ComputerDetector, MessagesWithoutHistory) {
    // Many rows come in pairs that pin down one rule. "spotify pause lalu next" is a music action,
    // while "pause lalu next" is nothing without the music word. A control command drops exactly
    // one space after its name, so three spaces before abc leave "  abc", whereas the keyword
    // rules trim: "catat ke catatan  rapat jam tiga" gives "rapat jam tiga".
    const Case cases[] = {
        {"", "none"},
        {" \t ", "none"},
        // Music: "next" is tested before "pause"; a query that normalises to nothing pauses.
        {"spotify next", "MusicNext"},
        {"spotify pause lalu next", "MusicNext"},
        {"pause lalu next", "none"},
        {"spotify sebelumnya", "MusicPrevious"},
        {"spotify resume", "MusicPlayPause"},
        {"putar lagu di spotify", "MusicPlayPause"},
        {"play music", "MusicPlayPause"},
        {"putar lagu Bohemian Rhapsody dari Queen di spotify ya",
         "MusicPlayQuery(\"Queen Bohemian Rhapsody\")"},
        {"buka spotify", "OpenMusicApp"},
        {"spotify keren ya", "none"},
        // Question guard.
        {"bisa bantu aku?", "none"},
        {"bisa tolong buka finder?", "OpenApp(\"file_manager\")"},
        {"can you open vscode", "OpenApp(\"vscode\")"},
        {"apakah kamu suka kopi", "none"},
        // Control commands.
        {"control:open_app Preview", "OpenApp(\"Preview\")"},
        {"/CONTROL open_app Preview", "OpenApp(\"Preview\")"},
        {"control:OPEN_APP Preview", "none"},
        {"control:OPEN_BROWSER", "OpenBrowser(none)"},
        {"/control open_browser example.com", "OpenBrowser(\"example.com\")"},
        {"control:open_url https://example.com/a?b=1", "OpenUrl(\"https://example.com/a?b=1\")"},
        {"control:Open_Calendar_App", "OpenCalendarApp"},
        {"control:copy_text   abc", "CopyText(\"  abc\")"},
        {"control:write_note  beli susu", "WriteNote(\" beli susu\")"},
        {"control:open_path ~/Documents", "OpenPath(\"~/Documents\")"},
        {"control:create_calendar_event Meeting", "CalendarNeedsTime"},
        {"control:replace_file a.txt", "none"},
        {"control:replace_file notes.txt => isi baru", "ReplaceFile(\"notes.txt\", \"isi baru\")"},
        {"control:append_file 'b.md' => more", "AppendFile(\"b.md\", \"more\")"},
        {"control:unknown_thing", "none"},
        // Music phrases come before control commands.
        {"control:write_note putar lagu favorit",
         "MusicPlayQuery(\"control:write_note putar lagu favorit\")"},
        // Open rule.
        {"buka www.example.com sekarang", "OpenUrl(\"https://www.example.com\")"},
        {"open (https://example.com/x), thanks", "OpenUrl(\"https://example.com/x\")"},
        {"buka HTTPS://EXAMPLE.COM", "none"},
        {"buka chrome", "OpenBrowser(none)"},
        {"open vscode", "OpenApp(\"vscode\")"},
        {"jalankan terminal", "OpenApp(\"terminal\")"},
        {"open something", "none"},
        // Keyword rules.
        {"buka folder ~/Documents", "OpenPath(\"~/Documents\")"},
        {"open file \"~/My Notes.txt\"", "OpenPath(\"\"~/My Notes.txt\"\")"},
        {"open file", "none"},
        {"copy text hello", "CopyText(\"hello\")"},
        {"salin halo", "CopyText(\"halo\")"},
        {"tulis di notes beli susu", "WriteNote(\"beli susu\")"},
        {"catat ke catatan  rapat jam tiga", "WriteNote(\"rapat jam tiga\")"},
        {"edit file a.txt => isi", "ReplaceFile(\"a.txt\", \"isi\")"},
        {"append file 'b.md' => more", "AppendFile(\"b.md\", \"more\")"},
        {"edit file a.txt tanpa panah", "none"},
        // The remainder is cut by character, also where lower-casing changes byte lengths.
        {"İİİ salin halo", "CopyText(\"halo\")"},
        {"ÀÉ COPY TEXT Ünïcode", "CopyText(\"Ünïcode\")"},
    };
    // EXPECT lets the loop go on after a mismatch, and the printed message identifies the row.
    for (const Case& c : cases) {
        EXPECT_EQ(detected(c.message), c.expected) << "message: " << c.message;
    }
}

TEST(ComputerDetector, MusicFollowUpNeedsAMusicActionThatRanBeforeTheNewOne) {
    // The id matters as much as the text: a history turn must agree with the recorded reply in
    // both.
    const ChatMessage search_reply = turn(
        "assistant",
        "Done. I opened Spotify search for \"yellow\". Pick the track once, then I can continue "
        "with play/pause/next controls.",
        2);
    // The history ends with the new user turn, which is not searched for an earlier music action.
    const std::vector<ChatMessage> after_music = {turn("user", "putar lagu yellow", 1),
                                                  search_reply, turn("user", "NEW", 3)};
    const auto played = ran({search_reply});
    EXPECT_EQ(detected("judulnya Bohemian Rhapsody", after_music, played),
              "MusicPlayQuery(\"Bohemian Rhapsody\")");
    // Two words with no cue such as "judulnya" are taken whole as the song.
    EXPECT_EQ(detected("Coldplay Yellow", after_music, played),
              "MusicPlayQuery(\"Coldplay Yellow\")");
    // The part after "dari" is the performer and goes first, and "lagu" is dropped: "lagu itu dari
    // Queen" becomes "Queen itu", just as "Bohemian Rhapsody dari Queen" becomes "Queen Bohemian
    // Rhapsody" in the table above.
    EXPECT_EQ(detected("lagu itu dari Queen", after_music, played),
              "MusicPlayQuery(\"Queen itu\")");
    // A control command of at most four words is taken as a song name.
    EXPECT_EQ(detected("control:open_app Preview", after_music, played),
              "MusicPlayQuery(\"control:open_app Preview\")");
    // Five words without a reference word are no follow-up.
    EXPECT_EQ(detected("aku mau tidur dulu sekarang", after_music, played), "none");

    // Another kind of music action, answered in Indonesian, opens the way for a follow-up just as
    // the search reply does.
    const ChatMessage next_reply = turn("assistant", "Siap, pindah ke lagu Spotify berikutnya.", 7);
    EXPECT_EQ(detected("Dewa 19", {next_reply, turn("user", "NEW", 8)}, ran({next_reply})),
              "MusicPlayQuery(\"Dewa 19\")");

    // The same reply text that no music action produced (a model reply imitating it), a recorded
    // id whose turn now holds other text, a record of another turn.
    EXPECT_EQ(detected("Coldplay Yellow", after_music), "none");
    // Keeps id 2, which is in the record, but changes the text, so a match on the id alone would
    // wrongly accept it.
    ChatMessage imitation = search_reply;
    imitation.content = "Done. I started Spotify playback for \"x\".";
    EXPECT_EQ(detected("Coldplay Yellow", {imitation, turn("user", "NEW", 3)}, played), "none");
    // The record holds id 7 and the history id 2, so nothing matches although both come from music
    // replies.
    EXPECT_EQ(detected("Coldplay Yellow", after_music, ran({next_reply})), "none");

    // No music turn, an empty history, or only the new turn itself.
    EXPECT_EQ(detected("judulnya Bohemian Rhapsody", {}, played), "none");
    EXPECT_EQ(detected("Coldplay Yellow", {turn("assistant", "Halo!"), turn("user", "NEW")}),
              "none");
    EXPECT_EQ(detected("next track please", {turn("user", "next track please")}), "none");

    // A failure reply names the music controls, but the pet handled no music request.
    const std::vector<ChatMessage> after_failure = {
        turn("user", "buka aplikasi aneh"),
        turn("assistant",
             "I could not run that computer command yet. Reason: x. Try: open website/app, write "
             "note, create calendar event with clear date-time, or control Spotify "
             "(play/pause/next)."),
        turn("user", "NEW"),
    };
    // No record is passed here, so the words "Spotify" and "play/pause/next" in the reply must not
    // be enough on their own.
    EXPECT_EQ(detected("Coldplay Yellow", after_failure), "none");
    // The user's own mention of Spotify is no music turn of the pet.
    EXPECT_EQ(detected("Coldplay Yellow", {turn("user", "aku suka spotify"), turn("user", "NEW")}),
              "none");

    // Only the newest eight turns before the new one are read.
    const ChatMessage old_reply = turn("assistant", "Done, moved to next Spotify track.", 100);
    // The old reply is followed by eight filler turns and the new one, which makes it the ninth
    // turn before the new message, one too far back.
    std::vector<ChatMessage> long_ago = {old_reply};
    for (int i = 0; i < 8; ++i) long_ago.push_back(turn(i % 2 ? "assistant" : "user", "ok"));
    long_ago.push_back(turn("user", "NEW"));
    EXPECT_EQ(detected("Coldplay Yellow", long_ago, ran({old_reply})), "none");
    // Removes one filler and leaves the reply at the front. With seven fillers it is the eighth
    // turn before the new one and counts again.
    long_ago.erase(long_ago.begin() + 1);
    EXPECT_EQ(detected("Coldplay Yellow", long_ago, ran({old_reply})),
              "MusicPlayQuery(\"Coldplay Yellow\")");
}

TEST(ComputerDetector, MusicReplyRecordKeepsTheNewestEight) {
    MusicReplyRecord record;
    // Ten replies go in with ids 1 to 10; 1 and 2 are pushed out, and the remaining 3 to 10 come
    // back oldest first.
    for (int id = 1; id <= 10; ++id) record.remember(turn("assistant", "r", id));
    const auto kept = record.recent();
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept.front().id, 3);
    EXPECT_EQ(kept.back().id, 10);
    EXPECT_TRUE(is_music_action(computer::MusicNext{}));
    EXPECT_TRUE(is_music_action(computer::OpenMusicApp{}));
    // The kind of action decides, not the name it carries: opening an application called spotify
    // is no music action.
    EXPECT_FALSE(is_music_action(computer::OpenApp{"spotify"}));
}

TEST(ComputerDetector, HelperRules) {
    // The trailing space is part of the keyword, so a longer word that merely starts with "copy"
    // does not match.
    const std::string_view keywords[] = {"copy ", "salin "};
    // Keyword order decides, and a keyword without a remainder passes to the next one.
    EXPECT_EQ(extract_after_keyword("salin ini lalu copy itu", keywords), "itu");
    // "copy " is tried first but has nothing after it, so "salin " is used and its remainder "x
    // copy " is trimmed.
    EXPECT_EQ(extract_after_keyword("salin x copy ", keywords), "x copy");
    EXPECT_EQ(extract_after_keyword("nothing here", keywords), std::nullopt);

    EXPECT_EQ(extract_url("see [www.a.com]; or http://b.com"), "https://www.a.com");
    EXPECT_EQ(extract_url("HTTP://A.COM only"), std::nullopt);

    // The split is at the first "=>", so a second one stays in the content. The path loses its
    // outer spaces, then the double and the single quotes.
    EXPECT_EQ(split_path_and_content(" \"'a b.txt'\" => x => y "),
              (std::pair<std::string, std::string>{"a b.txt", "x => y"}));
    // Content that is blank after trimming counts as missing, so no file action with empty text
    // can come from here.
    EXPECT_EQ(split_path_and_content("a.txt =>   "), std::nullopt);
    EXPECT_EQ(split_path_and_content(" => x"), std::nullopt);

    // The lead-in is matched without regard to case, and the spaces around the note are trimmed.
    EXPECT_EQ(normalize_write_note_content("  Di Notepad  beli susu "), "beli susu");
    // One lead-in is removed and no more: after "ke note" the words "di notes" belong to the note.
    EXPECT_EQ(normalize_write_note_content("ke note di notes x"), "di notes x");
    EXPECT_EQ(normalize_write_note_content("dinotes x"), "dinotes x");

    // A single name comes back even though the message mentions more than one program.
    EXPECT_EQ(infer_app_name_from_message("buka code editor dan slack"), "vscode");
    EXPECT_EQ(infer_app_name_from_message("windows explorer"), "file_manager");
    // A name that is not recognised gives nothing here, although "control:open_app Preview" passes
    // the same name through as typed.
    EXPECT_EQ(infer_app_name_from_message("buka preview"), std::nullopt);
}

}  // namespace
}  // namespace kivoro
