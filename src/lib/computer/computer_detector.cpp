/*
 * Turns a chat message into one computer action, or none, by trying rule functions in a fixed
 * order until one answers. The message is trimmed and lower-cased once: phrase tests run on the
 * lowered text, while queries, paths and contents are cut from the typed text so their case
 * survives. Music rules come first, then a filter that drops plain questions, then the control
 * syntax, calendar wishes, open requests and last the keyword commands. The order decides what an
 * ambiguous message means, so moving a rule or a table entry can change the result for messages
 * that match several.
 */
#include "lib/computer/computer_detector.hpp"

#include <array>

#include "ai/text/keyword_match.hpp"
#include "lib/computer/calendar_parsing.hpp"
#include "lib/computer/music_query.hpp"
#include "lib/computer/phrase_text.hpp"

namespace kivoro {

namespace {

using namespace computer;

// The gate of music_rule: without one of these phrases a word such as "next" or "pause" is not
// read there as a music command.
constexpr std::array<std::string_view, 14> kMusicPhrases = {
    "spotify",      "putar lagu",     "puterin lagu", "putarin lagu", "putarkan lagu",
    "mainkan lagu", "mainin lagu",    "play lagu",    "play song",    "play music",
    "putar musik",  "putar playlist", "judulnya",     "lagunya"};
constexpr std::array<std::string_view, 7> kNextWords = {
    "next", "skip", "skip lagu", "skipin", "lagu berikut", "track berikut", "selanjutnya"};
constexpr std::array<std::string_view, 6> kPreviousWords = {
    "previous", "prev", "lagu sebelumnya", "sebelumnya", "balik lagu", "kembali lagu"};
constexpr std::array<std::string_view, 9> kPauseWords = {"pause",    "play pause", "play/pause",
                                                         "berhenti", "stop dulu",  "resume",
                                                         "lanjutin", "lanjutkan",  "lanjut dong"};
constexpr std::array<std::string_view, 14> kPlayWords = {
    "putar",  "puterin", "putarin",   "putarkan",  "puterkan",   "mainkan",     "mainin",
    "playin", "play ",   "play lagu", "play song", "play music", "putar musik", "putar playlist"};
constexpr std::array<std::string_view, 7> kOpenMusicWords = {
    "buka spotify",     "open spotify",     "launch spotify", "nyalain spotify",
    "nyalakan spotify", "jalankan spotify", "bukain spotify"};

// A message with one of these may be longer than kFollowUpMaxWords and still count as a follow-up.
constexpr std::array<std::string_view, 10> kFollowUpWords = {
    "judulnya", "judul lagu", "lagunya",      "artis",    "artist",
    "penyanyi", "yang tadi",  "yang barusan", "lagu itu", "track itu"};
constexpr std::size_t kFollowUpMaxWords = 4;
constexpr std::size_t kHistoryWindow = 8;

// Lets a question through to the later rules when it also holds a request. Many entries end in a
// space so that "open " is not found in "opened".
constexpr std::array<std::string_view, 33> kCommandWords = {
    "tolong ",   "please ",    "buat ",     "buatkan ",     "bikinin ",  "bikinkan ", "jadwal",
    "schedule",  "tambahkan ", "add ",      "set reminder", "ingatkan ", "catat ",    "catetin ",
    "catatkan ", "tulisin ",   "tuliskan ", "write ",       "open ",     "buka ",     "bukain ",
    "bukakan ",  "launch ",    "jalankan ", "nyalain ",     "nyalakan ", "spotify",   "putar ",
    "puterin ",  "putarin ",   "mainkan ",  "mainin ",      "play "};

constexpr std::array<std::string_view, 6> kOpenWords = {"buka ", "bukain ", "bukakan ",
                                                        "open ", "launch ", "jalankan "};
constexpr std::array<std::string_view, 7> kBrowserWords = {
    "browser", "chrome", "google chrome", "firefox", "edge", "safari", "brave"};

constexpr std::array<std::string_view, 2> kOpenFolderKeywords = {"buka folder ", "open folder "};
constexpr std::array<std::string_view, 2> kOpenFileKeywords = {"buka file ", "open file "};
constexpr std::array<std::string_view, 3> kReplaceKeywords = {"edit file ", "replace file ",
                                                              "ganti file "};
constexpr std::array<std::string_view, 3> kAppendKeywords = {"append file ", "tambah ke file ",
                                                             "tambahkan ke file "};
// The longer phrase stands before the shorter one it contains. "copy text halo" gives "halo"; with
// "copy " tried first it would give "text halo".
constexpr std::array<std::string_view, 4> kCopyKeywords = {"copy text ", "salin teks ", "copy ",
                                                           "salin "};
constexpr std::array<std::string_view, 10> kNoteKeywords = {
    "tulisin ", "tuliskan ", "tulis ",    "write ", "draft ",
    "catat ",   "catetin ",  "catatkan ", "note ",  "notes "};

constexpr std::array<std::string_view, 11> kNotePlaces = {
    "di notepad ", "ke notepad ", "in notepad ", "ke catatan ", "di catatan ", "in notes ",
    "to notes ",   "di notes ",   "ke notes ",   "di note ",    "ke note "};

// One launcher alias and up to three phrases that stand for it; unused places are filled with
// empty strings.
struct AppRow {
    std::array<std::string_view, 3> phrases;  // empty entries are no phrase
    std::string_view alias;
};
constexpr std::array<AppRow, 8> kAppRows = {{
    {{"vscode", "visual studio code", "code editor"}, "vscode"},
    {{"notepad", "textedit", ""}, "notes_editor"},
    {{"spotify", "", ""}, "spotify"},
    {{"slack", "", ""}, "slack"},
    {{"notion", "", ""}, "notion"},
    {{"figma", "", ""}, "figma"},
    {{"terminal", "", ""}, "terminal"},
    {{"finder", "explorer", "file manager"}, "file_manager"},
}};

bool has(std::string_view lower, std::string_view phrase) {
    return lower.find(phrase) != std::string_view::npos;
}

// An empty query becomes the play/pause toggle, which keeps the rule that a MusicPlayQuery is
// never empty.
ComputerControlAction play_or_pause(const std::string& text) {
    std::string query = normalize_spotify_query(text);
    if (query.empty()) return MusicPlayPause{};
    return MusicPlayQuery{std::move(query)};
}

// The order of the tests settles messages that match several tables. "play lagu selanjutnya" holds
// both a play phrase and "selanjutnya" and means the next track, and "play pause" would match
// "play " if the play words came before the pause words. Opening the app comes last, so a message
// that also asks for a song plays it.
std::optional<ComputerControlAction> music_rule(const LoweredText& t) {
    const std::string& lower = t.low();
    if (!contains_any(lower, kMusicPhrases)) return std::nullopt;
    if (contains_any(lower, kNextWords)) return MusicNext{};
    if (contains_any(lower, kPreviousWords)) return MusicPrevious{};
    if (contains_any(lower, kPauseWords)) return MusicPlayPause{};
    if (contains_any(lower, kPlayWords)) return play_or_pause(t.typed);
    if (contains_any(lower, kOpenMusicWords)) return OpenMusicApp{};
    return std::nullopt;
}

// The newest turns before the user's new one (the last entry when it is a user turn).
std::span<const ChatMessage> earlier_turns(const std::vector<ChatMessage>& history) {
    // A view into the caller's history, not a copy, so it may be used only while that vector lives
    // unchanged.
    std::span<const ChatMessage> turns{history};
    // The user's new turn is dropped before the window is cut, so it takes no place in it: of 10
    // entries ending in a user turn 9 remain, and the last 8 of those are returned.
    if (!turns.empty() && turns.back().role == "user") turns = turns.first(turns.size() - 1);
    if (turns.size() > kHistoryWindow) turns = turns.last(kHistoryWindow);
    return turns;
}

// A short answer after the pet ran a music action, such as naming the song. Only the reply of a
// music action that was carried out counts; a failure reply that names the music controls, or a
// model reply written like a music reply, does not.
std::optional<ComputerControlAction> music_follow_up_rule(const LoweredText& t,
                                                          const std::vector<ChatMessage>& history,
                                                          std::span<const RanMusicReply> ran) {
    const auto turns = earlier_turns(history);
    if (turns.empty()) return std::nullopt;
    const std::string& lower = t.low();
    // Either a follow-up word or at most four words will do, so a bare song title passes while a
    // longer message needs one of the words.
    const bool qualifies =
        contains_any(lower, kFollowUpWords) || split_white_space(lower).size() <= kFollowUpMaxWords;
    if (!qualifies) return std::nullopt;
    bool after_music = false;
    // Goes from the newest turn back and stops at the first match. The music reply may be anywhere
    // in the window, not only directly before the new message.
    for (auto it = turns.rbegin(); it != turns.rend() && !after_music; ++it) {
        after_music = is_ran_music_reply(*it, ran);
    }
    if (!after_music) return std::nullopt;
    std::string query = normalize_spotify_query(t.typed);
    // Unlike play_or_pause, an empty query gives no action here: a short message that names no
    // song must not toggle the playback.
    if (query.empty()) return std::nullopt;
    return MusicPlayQuery{std::move(query)};
}

// Expects lower-cased text. "?" and "bisa " count anywhere, the other two only at the start.
bool is_question(std::string_view lower) {
    return has(lower, "?") || has(lower, "bisa ") || lower.starts_with("can you") ||
           lower.starts_with("apakah ");
}

bool is_control_prefix(std::string_view lower) {
    return lower.starts_with("/control ") || lower.starts_with("control:");
}

// Folds only A to Z by adding 32 ('A' is 65, 'a' is 97); bytes of other characters must be equal
// as they are.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (low(a[i]) != low(b[i])) return false;
    }
    return true;
}

// The rest after "word " at the start of the payload, when the payload starts so.
std::optional<std::string_view> after_command(std::string_view payload, std::string_view word) {
    // The size test comes first because payload[word.size()] is read after it. The space must
    // follow directly: for "open_app slack" the byte at 8 is the space and the rest is "slack",
    // while "open_apps x" is no match. The word is compared with its case as typed, and the result
    // is a view into the payload.
    if (payload.size() <= word.size() || !payload.starts_with(word) ||
        payload[word.size()] != ' ') {
        return std::nullopt;
    }
    return payload.substr(word.size() + 1);
}

// Reads the explicit command syntax. None means that no command was complete, and the caller then
// goes on to the later rules with the same message.
std::optional<ComputerControlAction> control_rule(const LoweredText& t) {
    const std::string& lower = t.low();
    std::size_t prefix = 0;
    if (lower.starts_with("/control ")) {
        // The length of the prefix including its space; typed_from takes this offset in the
        // lowered text and gives the typed text after it.
        prefix = 9;
    } else if (lower.starts_with("control:")) {
        prefix = 8;
    } else {
        return std::nullopt;
    }
    const std::string payload = trim_unicode(t.typed_from(prefix));
    if (auto rest = after_command(payload, "open_url")) return OpenUrl{trim_unicode(*rest)};
    if (auto rest = after_command(payload, "open_browser")) {
        return OpenBrowser{trim_unicode(*rest)};
    }
    // Reached only when nothing follows the command word, so the action carries no address and the
    // executor opens its start page.
    if (equals_ignoring_ascii_case(payload, "open_browser")) return OpenBrowser{};
    if (equals_ignoring_ascii_case(payload, "open_calendar") ||
        equals_ignoring_ascii_case(payload, "open_calendar_app")) {
        return OpenCalendarApp{};
    }
    if (auto rest = after_command(payload, "create_calendar_event")) {
        auto event = parse_structured_calendar_event(*rest);
        // Details that do not parse still give an action, so the user gets the reply about the
        // missing time instead of an ordinary chat answer.
        if (!event.ok()) return CalendarNeedsTime{};
        return std::move(event).value();
    }
    if (auto rest = after_command(payload, "open_app")) return OpenApp{trim_unicode(*rest)};
    if (auto rest = after_command(payload, "open_path")) return OpenPath{trim_unicode(*rest)};
    // The content is not trimmed again, unlike addresses, names and paths: with two spaces after
    // copy_text the second one stays part of the text.
    if (auto rest = after_command(payload, "copy_text")) return CopyText{std::string(*rest)};
    if (auto rest = after_command(payload, "write_note")) return WriteNote{std::string(*rest)};
    if (auto rest = after_command(payload, "replace_file")) {
        if (auto pair = split_path_and_content(*rest)) {
            return ReplaceFile{std::move(pair->first), std::move(pair->second)};
        }
        return std::nullopt;
    }
    if (auto rest = after_command(payload, "append_file")) {
        if (auto pair = split_path_and_content(*rest)) {
            return AppendFile{std::move(pair->first), std::move(pair->second)};
        }
    }
    return std::nullopt;
}

std::optional<ComputerControlAction> open_rule(const LoweredText& t) {
    const std::string& lower = t.low();
    if (!contains_any(lower, kOpenWords)) return std::nullopt;
    // An address wins over a browser name, and a browser name over an app, so a message naming a
    // browser and an address opens that address.
    if (auto url = extract_url(t.typed)) return OpenUrl{std::move(*url)};
    if (contains_any(lower, kBrowserWords)) return OpenBrowser{};
    // Also catches music app requests that music_rule leaves: "bukakan spotify" is in none of its
    // command tables, but matches "bukakan " here and gives the alias "spotify".
    if (auto alias = infer_app_name_from_message(lower)) return OpenApp{std::string(*alias)};
    return std::nullopt;
}

// The last rules, for commands written as a keyword and its content. A replace or append keyword
// without a usable "path => content" pair does not end the search; the copy and note keywords are
// still tried.
std::optional<ComputerControlAction> keyword_rules(const std::string& text) {
    if (auto path = extract_after_keyword(text, kOpenFolderKeywords)) return OpenPath{*path};
    if (auto path = extract_after_keyword(text, kOpenFileKeywords)) return OpenPath{*path};
    if (auto rest = extract_after_keyword(text, kReplaceKeywords)) {
        if (auto pair = split_path_and_content(*rest)) {
            return ReplaceFile{std::move(pair->first), std::move(pair->second)};
        }
    }
    if (auto rest = extract_after_keyword(text, kAppendKeywords)) {
        if (auto pair = split_path_and_content(*rest)) {
            return AppendFile{std::move(pair->first), std::move(pair->second)};
        }
    }
    if (auto rest = extract_after_keyword(text, kCopyKeywords)) return CopyText{*rest};
    if (auto rest = extract_after_keyword(text, kNoteKeywords)) {
        std::string note = normalize_write_note_content(*rest);
        if (!note.empty()) return WriteNote{std::move(note)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ComputerControlAction> detect_computer_control_action(
    std::string_view message, const std::vector<ChatMessage>& history,
    std::span<const RanMusicReply> ran_music) {
    // Owns the typed and the lowered text for the whole call; the rules and the reference taken
    // below only borrow from it.
    const LoweredText t = lowered(trim_unicode(message));
    if (t.typed.empty()) return std::nullopt;
    if (auto action = music_rule(t)) return action;
    if (auto action = music_follow_up_rule(t, history, ran_music)) return action;
    const std::string& lower = t.low();
    // A question without a request is left to the chat: "jam berapa?" stops here, while "bisa buka
    // browser?" goes on because of "buka ". The control prefix needs its own test, since an
    // address after open_url may contain "?" and "open_url" does not match "open ".
    if (is_question(lower) && !contains_any(lower, kCommandWords) && !is_control_prefix(lower)) {
        return std::nullopt;
    }
    if (auto action = control_rule(t)) return action;
    if (auto action = calendar_rule(t)) return action;
    if (auto action = open_rule(t)) return action;
    return keyword_rules(t.typed);
}

// The order of the list decides, not the position in the text, and only the first occurrence of
// each keyword is looked at. A keyword with nothing after it is passed over for the next one.
std::optional<std::string> extract_after_keyword(std::string_view text,
                                                 std::span<const std::string_view> keywords) {
    const LoweredText t = lowered(text);
    for (std::string_view keyword : keywords) {
        const auto at = t.low().find(keyword);
        if (at == std::string::npos) continue;
        std::string rest = trim_unicode(t.typed_from(at + keyword.size()));
        if (!rest.empty()) return rest;
    }
    return std::nullopt;
}

std::optional<std::string> extract_url(std::string_view text) {
    for (std::string_view raw : split_white_space(text)) {
        // Quotes, brackets and commas around a word are removed first, so that an address in
        // brackets or before a comma is still recognised by its start.
        const std::string word = trim_unicode(trim_set(raw, "\"'(),;[]"));
        if (word.starts_with("http://") || word.starts_with("https://")) return word;
        if (word.starts_with("www.")) return "https://" + word;
    }
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> split_path_and_content(std::string_view text) {
    // Only the first arrow divides: "a.txt => x => y" gives the path "a.txt" and the content "x =>
    // y".
    const auto arrow = text.find("=>");
    if (arrow == std::string_view::npos) return std::nullopt;
    std::string path = trim_white_then_quotes(text.substr(0, arrow));
    std::string content = trim_unicode(text.substr(arrow + 2));
    if (path.empty() || content.empty()) return std::nullopt;
    return std::pair{std::move(path), std::move(content)};
}

std::string normalize_write_note_content(std::string_view text) {
    const LoweredText t = lowered(trim_unicode(text));
    // Removes one place phrase at the start and no more: "di notes beli susu" becomes "beli susu".
    // The same words later in the note stay.
    for (std::string_view place : kNotePlaces) {
        if (t.low().starts_with(place)) return trim_unicode(t.typed_from(place.size()));
    }
    return t.typed;
}

// The rows are tried from the top, so the earlier row wins when a message names two apps. The
// returned view points into the constant table and outlives the message.
std::optional<std::string_view> infer_app_name_from_message(std::string_view lower) {
    for (const AppRow& row : kAppRows) {
        for (std::string_view phrase : row.phrases) {
            // The test for empty is needed because find with an empty phrase succeeds at 0;
            // without it a message that names no app would match the notepad row's filler.
            if (!phrase.empty() && has(lower, phrase)) return row.alias;
        }
    }
    return std::nullopt;
}

}  // namespace kivoro
