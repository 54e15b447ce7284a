/*
 * Sorts one chat message into intents and feelings by comparing it with fixed Indonesian and
 * English tables. The phrase checks look for substrings in lower-cased text, while the bare-cheer
 * check splits the text and compares whole words. The two grouped checks walk their tables from
 * the top, so table order settles a message that fits several groups. The mood-support check also
 * consults the emotional-signal groups, to keep the user's own feelings out of the bare-cheer
 * result. Nothing is stored between calls.
 */
#include "ai/text/detectors.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "ai/text/keyword_match.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// Entries in the phrase tables must be lower case, because they are compared with text that has
// been lower-cased; a capital letter in an entry would keep it from matching.
constexpr std::string_view kVentingPhrases[] = {
    "aku curhat",   "mau curhat", "lagi berat",  "lagi bingung", "kepikiran terus",
    "overthinking", "stuck",      "overwhelmed", "can i vent",   "i need to vent"};

constexpr std::string_view kConfirmationPhrases[] = {"ya",  "iya",    "yap",  "boleh", "ok",
                                                     "oke", "lanjut", "gas",  "sip",   "setuju",
                                                     "yes", "yep",    "sure", "okey",  "let's go"};
// The cap keeps longer sentences that merely contain a yes word from counting: "oke lanjut" has 10
// characters and passes, "ya tapi aku belum siap" has 22 and fails.
constexpr std::size_t kConfirmationMaxChars = 18;

constexpr std::string_view kAffectionPhrases[] = {
    "kamu baik",     "baik banget",          "baik sekali",  "kamu hebat",
    "kamu keren",    "aku bangga sama kamu", "proud of you", "kamu lucu",
    "kamu imut",     "aku sayang",           "love you",     "you are kind",
    "you are sweet", "you are nice"};

// The last entry ends in a space so that "buka file" hits and "bukan" does not; a message that
// ends right after "buka" gets no hit from it.
constexpr std::string_view kTaskPhrases[] = {
    "tolong",   "bantu",    "buat",         "bikinin",  "buatkan",   "kerjain",
    "kerjakan", "jadwal",   "schedule",     "calendar", "catat",     "note",
    "ringkas",  "summary",  "rangkum",      "terjemah", "translate", "rewrite",
    "rapikan",  "kode",     "coding",       "debug",    "analisa",   "analyze",
    "/control", "open_url", "open browser", "bukain",   "buka "};

// The "don't" phrases are listed a second time without the apostrophe, since a substring test does
// not skip punctuation.
constexpr std::string_view kSupportSad[] = {"jangan sedih",   "jgn sedih",    "ga usah sedih",
                                            "gak usah sedih", "don't be sad", "dont be sad",
                                            "cheer up"};
constexpr std::string_view kSupportAngry[] = {"jangan marah",   "jangan kesal",  "jangan ngambek",
                                              "don't be angry", "dont be angry", "don't be upset",
                                              "calm down"};
constexpr std::string_view kSupportWorried[] = {"jangan khawatir", "jangan cemas", "tenang ya",
                                                "tenang dong",     "don't worry",  "dont worry",
                                                "it's okay",       "its okay"};
constexpr std::string_view kSupportGeneral[] = {
    "ayo semangat",       "semangat dong",   "ayo happy",       "ayo senyum",      "semangat ya",
    "semangat ya kivoro", "semangat kivoro", "kamu pasti bisa", "kamu bisa kok",   "yang kuat ya",
    "jangan capek",       "jangan lelah",    "be happy",        "smile",           "you got this",
    "stay strong",        "you can do it",   "i support you",   "i'm here for you"};
// A bare "semangat" cheers the pet on too, but only when it stands alone (with particles, the
// pet's name and punctuation) or speaks to the pet, and the message neither tells of a feeling
// of the user's own ("aku semangat") nor says the user lacks drive ("aku kehilangan semangat").
constexpr std::string_view kBareCheer = "semangat";
constexpr std::string_view kProductName = "kivoro";
// Unlike the phrase tables, the word lists from here to kDontWords are compared with whole words,
// so "lo" is not found in "halo" and "ga" is not found in "gas".
constexpr std::string_view kCheerParticles[] = {
    "ya",  "yaa", "yah", "dong", "deh", "yuk",   "yok",  "ayo",   "ayok",  "kok",
    "nih", "sih", "lho", "loh",  "kan", "terus", "trus", "tetap", "tetep", "selalu"};
constexpr std::string_view kSecondPerson[] = {"kamu",    "kau",    "engkau", "km",  "lo",
                                              "lu",      "loe",    "elo",    "elu", "dirimu",
                                              "untukmu", "buatmu", "you",    "your"};
constexpr std::string_view kLackWords[] = {
    "kehilangan", "hilang", "ilang", "turun",  "kurang", "habis",   "abis", "nggak", "ngga",
    "enggak",     "gak",    "ga",    "gk",     "tidak",  "tak",     "tdk",  "ndak",  "no",
    "not",        "lost",   "lose",  "losing", "lack",   "without", "down", "low",   "loyo"};
// A lack word right after one of these is a plea to the pet ("jangan kehilangan semangat").
constexpr std::string_view kDontWords[] = {"jangan", "jgn"};
// The order decides between groups: "semangat ya, jangan sedih" fits both "sad" and "general" and
// yields "sad". The groups only refer to the phrase arrays, which must therefore outlive them, as
// constants at namespace scope do.
constexpr std::array<PhraseGroup, 4> kMoodSupportGroups = {{
    {"sad", kSupportSad},
    {"angry", kSupportAngry},
    {"worried", kSupportWorried},
    {"general", kSupportGeneral},
}};

constexpr std::string_view kEntertainmentPhrases[] = {
    "hibur aku",   "temenin aku",  "aku bosan", "bikin aku ketawa", "seru-seruan",
    "cheer me up", "entertain me", "i'm bored", "make me laugh"};

constexpr std::string_view kSignalSad[] = {
    "aku sedih",     "aku lagi sedih", "aku sedang sedih", "gue sedih",    "gue lagi sedih",
    "gw lagi sedih", "gua lagi sedih", "sedih banget",     "aku down",     "gue down",
    "gw down",       "aku kecewa",     "aku galau",        "aku kesepian", "i am sad",
    "i'm sad",       "i feel sad",     "i feel down",      "i'm down",     "i am lonely",
    "i feel lonely"};
constexpr std::string_view kSignalWorried[] = {
    "aku cemas",    "aku khawatir", "aku takut",      "gue cemas",    "gue khawatir",
    "gw khawatir",  "gue takut",    "gw takut",       "aku panik",    "aku overthinking",
    "i am anxious", "i'm anxious",  "i feel anxious", "i am worried", "i'm worried",
    "i'm scared",   "i am scared"};
constexpr std::string_view kSignalAngry[] = {"aku marah",   "aku kesal", "aku jengkel", "aku kesel",
                                             "gue marah",   "gue kesal", "gue kesel",   "gw kesel",
                                             "gue jengkel", "aku emosi", "i am angry",  "i'm angry",
                                             "i am upset",  "i'm upset", "i am mad",    "i'm mad"};
constexpr std::string_view kSignalHappy[] = {
    "aku senang",    "aku bahagia", "aku happy", "gue seneng",   "gue bahagia",
    "aku bersyukur", "i am happy",  "i'm happy", "i feel happy", "i feel grateful"};
constexpr std::string_view kSignalExcited[] = {
    "aku semangat", "aku antusias", "aku excited", "gue semangat",   "gw semangat",
    "gue excited",  "i am excited", "i'm excited", "i feel excited", "i feel pumped"};
constexpr std::string_view kSignalSleepy[] = {
    "aku capek",        "aku lelah",   "aku ngantuk", "aku burnout",   "gue capek",
    "gw capek",         "gue lelah",   "gue ngantuk", "i am tired",    "i'm tired",
    "i feel exhausted", "i am sleepy", "i'm sleepy",  "i feel burnout"};
// A message with several feelings gets the first in this order, so "aku marah, aku sedih" is "sad"
// although anger is named first. Entries such as "aku marah" name the speaker, which keeps "jangan
// marah" out.
constexpr std::array<PhraseGroup, 6> kEmotionalSignalGroups = {{
    {"sad", kSignalSad},
    {"worried", kSignalWorried},
    {"angry", kSignalAngry},
    {"happy", kSignalHappy},
    {"excited", kSignalExcited},
    {"sleepy", kSignalSleepy},
}};

bool is_one_of(std::string_view word, std::span<const std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The runs of letters and digits of the text.
std::vector<std::string_view> words_of(std::string_view text) {
    // The views point into `text`, so they are usable only as long as its storage lives.
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        // decode_scalar moves `i` past the character it reads, which is why the loop has no
        // increment; `at` keeps the position where that character began.
        const std::size_t at = i;
        const Scalar scalar = decode_scalar(text, i);
        // Bytes that do not decode end a word, just as a space or a comma does.
        const bool inside = scalar.valid && is_alphanumeric(scalar.value);
        if (inside && start == std::string_view::npos) start = at;
        if (!inside && start != std::string_view::npos) {
            words.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        }
    }
    // A word that runs up to the end of the text has no separator after it to close it.
    if (start != std::string_view::npos) words.push_back(text.substr(start));
    return words;
}

// `lowered` and `pet_name` are lower-cased.
bool bare_cheer_for_pet(std::string_view lowered, std::string_view pet_name) {
    // The cheer word itself must occur; one pass over the words then tells whether it stands
    // alone, speaks to the pet or tells of a lack. "tetap semangat" passes as alone, "semangat
    // kerja" fails both ways, and "semangat kerja buat kamu" passes through "kamu".
    const std::vector<std::string_view> words = words_of(lowered);
    if (std::find(words.begin(), words.end(), kBareCheer) == words.end()) return false;
    // A name of several words is split, and one of them is enough: for a pet called "Mochi Cat",
    // "semangat mochi" stands alone.
    const std::vector<std::string_view> name = words_of(pet_name);
    const auto names_pet = [&](std::string_view word) {
        return word == kProductName || is_one_of(word, name);
    };
    bool alone = true;
    bool addressed = false;
    bool lacking = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const bool to_pet = names_pet(word) || is_one_of(word, kSecondPerson);
        addressed = addressed || to_pet;
        alone =
            alone && (word == kBareCheer || names_pet(word) || is_one_of(word, kCheerParticles));
        // A lack word counts wherever it stands, not just beside the cheer. "kamu kehilangan
        // semangat" is lacking, while in "kamu jangan kehilangan semangat" the word before
        // "kehilangan" is "jangan", so it is not. The `i > 0` test keeps the first word from
        // looking before the start of the list.
        lacking = lacking ||
                  (is_one_of(word, kLackWords) && !(i > 0 && is_one_of(words[i - 1], kDontWords)));
    }
    return alone || (addressed && !lacking);
}

}  // namespace

bool detect_venting_intent(std::string_view text) {
    return contains_any(lowercase_full(text), kVentingPhrases);
}

bool is_short_confirmation(std::string_view text) {
    const std::string trimmed = trim_unicode(text);
    // Trimming comes first, so outer spaces do not use up the 18 characters and a blank message
    // counts as empty.
    if (trimmed.empty() || char_count(trimmed) > kConfirmationMaxChars) return false;
    return contains_any(lowercase_full(trimmed), kConfirmationPhrases);
}

bool detect_affection_intent(std::string_view text) {
    return contains_any(lowercase_full(text), kAffectionPhrases);
}

bool has_explicit_task_intent(std::string_view lowered_text) {
    return contains_any(lowered_text, kTaskPhrases);
}

std::optional<std::string_view> detect_mood_support_intent(std::string_view text,
                                                           std::string_view pet_name) {
    const std::string lowered = lowercase_full(text);
    if (std::optional<std::string_view> kind = first_group_hit(lowered, kMoodSupportGroups)) {
        return kind;
    }
    // "aku semangat, kamu?" speaks to the pet and would pass as a bare cheer, but "aku semangat"
    // is in the "excited" group, so no support is reported and the caller can treat it as the
    // user's own feeling.
    if (bare_cheer_for_pet(lowered, lowercase_full(pet_name)) &&
        !first_group_hit(lowered, kEmotionalSignalGroups)) {
        return "general";
    }
    return std::nullopt;
}

bool detect_entertainment_intent(std::string_view text) {
    return contains_any(lowercase_full(text), kEntertainmentPhrases);
}

std::optional<std::string_view> detect_user_emotional_signal(std::string_view text) {
    // The result refers to the group table, not to the temporary lower-cased copy, so it stays
    // valid after the return.
    return first_group_hit(lowercase_full(text), kEmotionalSignalGroups);
}

}  // namespace kivoro
