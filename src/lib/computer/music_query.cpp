/*
 * Reduces a typed Indonesian or English music request to the words to search for.
 * normalize_spotify_query first peels command words off the front and politeness off the end, then
 * cuts at an owner phrase, and split_artist_title puts the artist before the title where a marker
 * word tells them apart. Phrases are matched on a lowered copy while the results are cut from the
 * text as typed, so its capitals survive. An empty result means that nothing searchable was left.
 */
#include "lib/computer/music_query.hpp"

#include <array>

namespace kivoro {

namespace {

// strip_leading takes the first match, so a longer phrase must stand before its own beginning:
// with "putar " ahead of "putar lagu ", "putar lagu Hujan" would first become "lagu Hujan" and use
// up another pass. The closing space keeps a phrase from matching inside a longer word.
constexpr std::array<std::string_view, 24> kLeadingPhrases = {
    "tolong ",       "please ",       "bisa ",          "dong ",          "putar lagu ",
    "puterin lagu ", "putarin lagu ", "putarkan lagu ", "mainkan lagu ",  "mainin lagu ",
    "play lagu ",    "play song ",    "play music ",    "play playlist ", "judulnya ",
    "judul lagu ",   "lagunya ",      "play ",          "putar ",         "puterin ",
    "putarin ",      "putarkan ",     "mainkan ",       "mainin "};
constexpr std::array<std::string_view, 18> kTrailingPhrases = {" di spotify sekarang",
                                                               " di spotify dong",
                                                               " di spotify saya",
                                                               " di spotify aku",
                                                               " on spotify now",
                                                               " di spotify ya",
                                                               " di spotify ku",
                                                               " spotify dong",
                                                               " spotify saya",
                                                               " spotify aku",
                                                               " di spotify",
                                                               " on spotify",
                                                               " spotify ya",
                                                               " spotify ku",
                                                               " please",
                                                               " dong",
                                                               " now",
                                                               " ya"};
constexpr std::array<std::string_view, 6> kOwnerPhrases = {" di spotify saya", " di spotify aku",
                                                           " di spotify ku",   " spotify saya",
                                                           " spotify aku",     " spotify ku"};
constexpr std::array<std::string_view, 3> kTitleMarkers = {"judulnya ", "judul lagu ", "lagunya "};
constexpr std::array<std::string_view, 3> kArtistMarkers = {" dari ", " by ", " oleh "};
constexpr std::array<std::string_view, 7> kEmptyResults = {
    "lagu", "song", "musik", "music", "spotify", "di spotify", "on spotify"};

constexpr std::array<std::string_view, 10> kLeadingFillers = {
    "lagu ", "lagunya ", "judul ", "judulnya ", "track ",
    "song ", "musik ",   "music ", "playlist ", "nya "};
constexpr std::array<std::string_view, 13> kTrailingFillers = {" di spotify saya",
                                                               " di spotify aku",
                                                               " di spotify ku",
                                                               " spotify saya",
                                                               " spotify aku",
                                                               " spotify ku",
                                                               " di spotify",
                                                               " on spotify",
                                                               " sekarang",
                                                               " please",
                                                               " dong",
                                                               " now",
                                                               " ya"};

// Removes the first listed phrase the text begins with; false when none.
bool strip_leading(std::string& text, std::span<const std::string_view> phrases) {
    const LoweredText t = lowered(text);
    for (std::string_view phrase : phrases) {
        if (t.low().starts_with(phrase)) {
            // The offset is a position in the lowered text, where the match was made.
            text = trim_unicode(t.typed_from(phrase.size()));
            return true;
        }
    }
    return false;
}

// Removes the longest listed phrase the text ends with; false when none.
bool strip_trailing(std::string& text, std::span<const std::string_view> phrases) {
    const LoweredText t = lowered(text);
    std::string_view best;
    for (std::string_view phrase : phrases) {
        // The longest match wins whatever the list order: "Hujan di spotify ya" ends with both "
        // ya" and " di spotify ya", and removing the latter leaves "Hujan" in one step.
        if (t.low().ends_with(phrase) && phrase.size() > best.size()) best = phrase;
    }
    if (best.empty()) return false;
    text = trim_unicode(t.typed_until(t.low().size() - best.size()));
    return true;
}

std::string joined(const std::string& artist, const std::string& title) {
    return artist + " " + title;
}

// Title markers are tried before artist markers. "Senja judulnya Hujan" and "Hujan dari Senja"
// both give "Senja Hujan"; without a usable split the whole text is only trimmed of filler.
std::string split_artist_title(const std::string& text) {
    const LoweredText t = lowered(text);
    if (auto marked = split_on_first_phrase(t, kTitleMarkers)) {
        std::string artist = trim_spotify_filler(marked->first);
        std::string title;
        if (auto by = split_on_first_phrase(lowered(marked->second), kArtistMarkers)) {
            title = trim_spotify_filler(by->first);
            // An artist named before the title marker wins, and the words after the artist marker
            // are then dropped: "Senja judulnya Hujan by Awan" gives "Senja Hujan".
            if (artist.empty()) artist = trim_spotify_filler(by->second);
        } else {
            title = trim_spotify_filler(marked->second);
        }
        if (!artist.empty() && !title.empty()) return joined(artist, title);
        if (!artist.empty()) return artist;
        if (!title.empty()) return title;
    }
    if (auto by = split_on_first_phrase(t, kArtistMarkers)) {
        const std::string title = trim_spotify_filler(by->first);
        const std::string artist = trim_spotify_filler(by->second);
        // Trimming can empty a side, for instance one of quotes alone; the split is then ignored
        // and the text stays whole.
        if (!artist.empty() && !title.empty()) return joined(artist, title);
    }
    return trim_spotify_filler(text);
}

}  // namespace

std::optional<std::pair<std::string, std::string>> split_on_first_phrase(
    const LoweredText& text, std::span<const std::string_view> phrases) {
    // npos is the largest size_t, so a phrase that is not found never compares below best. The
    // earliest position wins, and on a tie the phrase listed first.
    std::size_t best = std::string::npos;
    std::size_t best_size = 0;
    for (std::string_view phrase : phrases) {
        const auto at = text.low().find(phrase);
        if (at < best) {
            best = at;
            best_size = phrase.size();
        }
    }
    if (best == std::string::npos) return std::nullopt;
    return std::pair{trim_unicode(text.typed_until(best)),
                     trim_unicode(text.typed_from(best + best_size))};
}

std::string trim_spotify_filler(std::string_view input) {
    // Outer quotes go first because they would hide a filler word from the matching below, as in
    // "lagu Hujan" typed with its quotes.
    std::string text = trim_unicode(trim_set(trim_set(trim_unicode(input), "\""), "'"));
    for (int pass = 0; pass < 4; ++pass) {
        // A pass removes one phrase, and the end is tried only when the front has none. "lagu
        // Hujan sekarang dong" loses "lagu ", then " dong", then " sekarang", and the fourth pass
        // finds nothing.
        if (!strip_leading(text, kLeadingFillers) && !strip_trailing(text, kTrailingFillers)) break;
    }
    return trim_unicode(trim_set(trim_unicode(text), "\"',.:;"));
}

std::string normalize_spotify_query(std::string_view input) {
    std::string text = trim_unicode(input);
    if (text.empty()) return {};
    // Phrases may be stacked: "tolong putar lagu Hujan" loses "tolong " and then "putar lagu ".
    // The loop ends early once nothing matches, and the limit of three bounds how much of a title
    // made of such words can be lost.
    for (int pass = 0; pass < 3 && strip_leading(text, kLeadingPhrases); ++pass) {
    }
    for (int pass = 0; pass < 3 && strip_trailing(text, kTrailingPhrases); ++pass) {
    }
    {
        const LoweredText t = lowered(text);
        // Unlike the trailing phrases, these match anywhere, and all that follows goes too: "Hujan
        // di spotify saya yang baru" becomes "Hujan". The forms with " di" must be listed first,
        // or "Hujan di" would remain.
        for (std::string_view phrase : kOwnerPhrases) {
            const auto at = t.low().find(phrase);
            if (at != std::string::npos) {
                text = trim_unicode(t.typed_until(at));
                break;
            }
        }
    }
    text = trim_unicode(text);
    if (text.empty()) return {};
    std::string query = split_artist_title(text);
    const std::string lower = lowercase_full(query);
    for (std::string_view empty : kEmptyResults) {
        // Only a query that is nothing but such a word counts as empty. "putar lagu" has no space
        // after "lagu", so just "putar " is stripped and the remaining "lagu" is dropped here,
        // while a longer title containing "music" is kept.
        if (lower == empty) return {};
    }
    return query;
}

}  // namespace kivoro
