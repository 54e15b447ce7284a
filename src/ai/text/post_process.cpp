/*
 * Takes the model's answer through a cleanup and three checks, and swaps the text for a local
 * reply where one of them objects. Cleanup removes short stage directions and repairs the blanks
 * they leave; an empty result ends the work at once with a replacement. Otherwise the repeat,
 * language and canned-phrase checks run in that order, each on the reply as it stands by then, so
 * a replacement made by one is judged by the next. The checks compare lower-cased copies and leave
 * the reply itself untouched.
 */
#include "ai/text/post_process.hpp"

#include <array>
#include <utility>

#include "ai/text/anti_monotone.hpp"
#include "ai/text/emotion.hpp"
#include "ai/text/keyword_match.hpp"
#include "ai/text/reply_families.hpp"
#include "ai/text/text_edit.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// Matched against a lower-cased segment, so entries must be lower case. English and Indonesian
// words share the list, because the configured language is not consulted here.
constexpr std::string_view kStageWords[] = {
    "eyes",    "voice",    "smile",  "smiles", "smiling", "grin",     "sigh",       "nod",
    "wink",    "blush",    "giggle", "laugh",  "tears",   "droop",    "softens",    "expression",
    "gestur",  "ekspresi", "mata",   "suara",  "senyum",  "menghela", "mengangguk", "berkedip",
    "tertawa", "tersipu",  "wajah",  "bahu",   "gerak",   "movement", "moves"};
// Exclusive bound: a segment with a stage word is dropped at up to 26 words, and kept from 27 on.
constexpr std::size_t kStageWordLimit = 27;
constexpr std::string_view kSpeakerStarts[] = {"kivoro", "kivor", "poddo", "assistant"};
// Also exclusive, and tighter than the stage-word limit: an aside that opens with a speaker name
// goes at up to 18 words.
constexpr std::size_t kSpeakerAsideLimit = 19;

struct Replacement {
    std::string_view from;
    std::string_view to;
};
// Applied from top to bottom, one pass per pair. Removing "*senyum*" from "Halo *senyum*." leaves
// "Halo .", which the first pair turns into "Halo."; "Hi *smiles* there" leaves two blanks, which
// the last pair joins.
constexpr std::array<Replacement, 7> kSpacingFixes = {{
    {" .", "."},
    {" ,", ","},
    {" !", "!"},
    {" ?", "?"},
    {"( ", "("},
    {" )", ")"},
    {"  ", " "},
}};

// Two replies that open with the same 42 normalized characters count as a repeat even if they end
// differently.
constexpr std::size_t kRepeatPrefixChars = 42;

// The blanks are part of the markers and keep them at word starts; in_wrong_language pads the
// reply so that its first and last words can match too. " kamu" and " aku" have no closing blank,
// so they also match before punctuation, as in "kamu,".
constexpr std::string_view kIndonesianMarkers[] = {
    " aku ",  " kamu ", " gak ", " nggak ", " tidak ", " dan ", " yang ", " buat ",
    " lagi ", " aja ",  " kamu", " aku",    " bisa ",  " mau ", " dong "};
constexpr std::string_view kEnglishMarkers[] = {" i ",      " you ",  " your ", " and ",  " the ",
                                                " can ",    " want ", " with ", " this ", " that ",
                                                " please ", " let ",  " i'm ",  " i am "};

// Tested whatever the configured language is, unlike the four lists below, which are chosen by it.
constexpr std::string_view kCannedPhrases[] = {"aku nangkep pesanmu",
                                               "i got your message",
                                               "aku dengerin kamu sepenuh hati",
                                               "mau aku bantu ubah jadi langkah",
                                               "i hear you fully",
                                               "turn this into executable steps"};
constexpr std::string_view kCannedStartsEn[] = {"i got your message", "i hear you,"};
constexpr std::string_view kCannedContainsEn[] = {"without derailing"};
constexpr std::string_view kCannedStartsId[] = {"aku nangkep", "aku dengerin"};
constexpr std::string_view kCannedContainsId[] = {"tanpa muter"};

// Counts the changes from blank to non-blank, so runs of white space add nothing. A byte that does
// not decode counts as part of a word.
std::size_t word_count(std::string_view text) {
    std::size_t words = 0;
    bool in_word = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const Scalar s = decode_scalar(text, i);
        const bool blank = s.valid && is_white_space(s.value);
        if (!blank && !in_word) ++words;
        in_word = !blank;
    }
    return words;
}

bool is_segment_edge(char32_t c) {
    return is_white_space(c) || c == U'"' || c == U'\'' || c == U'`';
}

// The segment without white space, quotes and backticks at its ends.
std::string_view trim_segment(std::string_view segment) {
    std::size_t begin = 0;
    while (begin < segment.size()) {
        std::size_t next = begin;
        const Scalar s = decode_scalar(segment, next);
        if (!s.valid || !is_segment_edge(s.value)) break;
        begin = next;
    }
    // `end` moves to just behind the last scalar that is not an edge, so quotes and blanks inside
    // the segment survive. If the whole segment is edge characters, `begin` has reached its size
    // and the result is empty.
    std::size_t end = begin;
    std::size_t i = begin;
    while (i < segment.size()) {
        const Scalar s = decode_scalar(segment, i);
        if (!s.valid || !is_segment_edge(s.value)) end = i;
    }
    return segment.substr(begin, end - begin);
}

bool is_stage_direction(std::string_view segment) {
    const std::string trimmed = lowercase_full(trim_segment(segment));
    // An empty pair such as "**" is not a direction. This lets "**bold**" through: its first two
    // asterisks pair with each other, then its last two do, and "bold" is copied as text between
    // them.
    if (trimmed.empty()) return false;
    const std::size_t words = word_count(trimmed);
    if (words < kStageWordLimit && contains_any(trimmed, kStageWords)) return true;
    for (std::string_view start : kSpeakerStarts) {
        // The name must open the trimmed segment; a name further in does not count here.
        if (trimmed.starts_with(start) && words < kSpeakerAsideLimit) return true;
    }
    return false;
}

std::string clean_reply(std::string_view reply) {
    const std::string trimmed = trim_unicode(reply);
    if (trimmed.empty()) return trimmed;
    // Asterisk pairs go first and underscore pairs are then sought in what is left. The spacing
    // fixes have to follow, since the removals create the gaps they close.
    std::string text =
        strip_delimited_stage_segments(strip_delimited_stage_segments(trimmed, '*'), '_');
    for (const Replacement& fix : kSpacingFixes) text = replace_all(text, fix.from, fix.to);
    return collapse_white_space(text);
}

bool repeats_previous_turn(std::string_view reply, const std::vector<ChatMessage>& history) {
    const ChatMessage* previous = latest_assistant_message(history);
    if (previous == nullptr) return false;
    const std::string mine = normalized_for_similarity(reply);
    const std::string theirs = normalized_for_similarity(previous->content);
    // Replies made up of punctuation or emoji normalize to nothing. Without this test two such
    // replies would compare as equal.
    if (mine.empty() || theirs.empty()) return false;
    // For texts shorter than the prefix this comes down to full equality, so "ok" does not repeat
    // "okay".
    return mine == theirs ||
           take_chars(mine, kRepeatPrefixChars) == take_chars(theirs, kRepeatPrefixChars);
}

bool in_wrong_language(std::string_view reply, bool english) {
    std::string padded = " ";
    padded.append(lowercase_full(reply)).append(" ");
    const bool indonesian = contains_any(padded, kIndonesianMarkers);
    const bool in_english = contains_any(padded, kEnglishMarkers);
    // Wrong only when the other language has a marker and the expected one has none. With English
    // set, "aku bisa bantu" fails, while a mixed reply or one without markers passes.
    return english ? indonesian && !in_english : in_english && !indonesian;
}

bool sounds_canned(std::string_view reply, bool english) {
    const std::string lowered = lowercase_full(reply);
    if (contains_any(lowered, kCannedPhrases)) return true;
    if (english) {
        return starts_with_any(lowered, kCannedStartsEn) ||
               contains_any(lowered, kCannedContainsEn);
    }
    return starts_with_any(lowered, kCannedStartsId) || contains_any(lowered, kCannedContainsId);
}

}  // namespace

std::string strip_delimited_stage_segments(std::string_view text, char delimiter) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find(delimiter, pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find(delimiter, open + 1);
        // A delimiter without a partner is ordinary text and is copied with the tail below.
        if (close == std::string_view::npos) break;
        out.append(text.substr(pos, open - pos));
        const std::string_view segment = text.substr(open + 1, close - open - 1);
        if (!is_stage_direction(segment)) out.append(text.substr(open, close - open + 1));
        // The closing delimiter is used up even when the segment is kept, so it cannot open the
        // next pair.
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

std::string normalized_for_similarity(std::string_view text) {
    const std::string lowered = lowercase_full(text);
    std::string out;
    bool pending_blank = false;
    std::size_t i = 0;
    while (i < lowered.size()) {
        const std::size_t start = i;
        const Scalar s = decode_scalar(lowered, i);
        if (!s.valid) continue;
        if (is_white_space(s.value)) {
            pending_blank = true;
        } else if (is_alphanumeric(s.value)) {
            if (pending_blank && !out.empty()) out.push_back(' ');
            pending_blank = false;
            out.append(lowered, start, i - start);
        }
    }
    return out;
}

AiOutput post_process_ai_output(AiOutput output, const AppConfig& config, std::string_view message,
                                const std::vector<ChatMessage>& history,
                                const BexoProfile& profile) {
    const bool english = is_english(config.language);
    const std::string_view needs = needs_mood(profile.hunger, profile.energy);
    // With `idle_takes_needs` the model's emotion survives unless it is "idle"; without it the
    // mood from hunger and energy is set in any case.
    const auto replace = [&](bool idle_takes_needs) {
        output.reply = anti_monotone_reply(config, message, history, profile);
        if (!idle_takes_needs || output.emotion == "idle") output.emotion = std::string(needs);
        output.remember = false;
        output.memory.reset();
    };

    output.reply = clean_reply(output.reply);
    if (output.reply.empty()) {
        // No text is left for the model's emotion to belong to, so the needs mood takes over, and
        // the checks below are skipped.
        replace(false);
        return output;
    }
    if (repeats_previous_turn(output.reply, history)) replace(true);
    if (in_wrong_language(output.reply, english)) replace(true);
    if (sounds_canned(output.reply, english)) replace(true);
    return output;
}

}  // namespace kivoro
