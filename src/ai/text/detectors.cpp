#include "ai/text/detectors.hpp"

#include <array>
#include <string>

#include "ai/text/keyword_match.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kVentingPhrases[] = {
    "aku curhat",   "mau curhat", "lagi berat",  "lagi bingung", "kepikiran terus",
    "overthinking", "stuck",      "overwhelmed", "can i vent",   "i need to vent"};

constexpr std::string_view kConfirmationPhrases[] = {"ya",  "iya",    "yap",  "boleh", "ok",
                                                     "oke", "lanjut", "gas",  "sip",   "setuju",
                                                     "yes", "yep",    "sure", "okey",  "let's go"};
constexpr std::size_t kConfirmationMaxChars = 18;

constexpr std::string_view kAffectionPhrases[] = {
    "kamu baik",     "baik banget",          "baik sekali",  "kamu hebat",
    "kamu keren",    "aku bangga sama kamu", "proud of you", "kamu lucu",
    "kamu imut",     "aku sayang",           "love you",     "you are kind",
    "you are sweet", "you are nice"};

constexpr std::string_view kTaskPhrases[] = {
    "tolong",   "bantu",    "buat",         "bikinin",  "buatkan",   "kerjain",
    "kerjakan", "jadwal",   "schedule",     "calendar", "catat",     "note",
    "ringkas",  "summary",  "rangkum",      "terjemah", "translate", "rewrite",
    "rapikan",  "kode",     "coding",       "debug",    "analisa",   "analyze",
    "/control", "open_url", "open browser", "bukain",   "buka "};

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
// A bare "semangat" cheers the pet on too, but only in a message that tells of no feeling of
// the user's own: "aku semangat" is the user's excitement, not comfort for the pet.
constexpr std::string_view kBareCheer = "semangat";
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
constexpr std::array<PhraseGroup, 6> kEmotionalSignalGroups = {{
    {"sad", kSignalSad},
    {"worried", kSignalWorried},
    {"angry", kSignalAngry},
    {"happy", kSignalHappy},
    {"excited", kSignalExcited},
    {"sleepy", kSignalSleepy},
}};

}  // namespace

bool detect_venting_intent(std::string_view text) {
    return contains_any(lowercase_full(text), kVentingPhrases);
}

bool is_short_confirmation(std::string_view text) {
    const std::string trimmed = trim_unicode(text);
    if (trimmed.empty() || char_count(trimmed) > kConfirmationMaxChars) return false;
    return contains_any(lowercase_full(trimmed), kConfirmationPhrases);
}

bool detect_affection_intent(std::string_view text) {
    return contains_any(lowercase_full(text), kAffectionPhrases);
}

bool has_explicit_task_intent(std::string_view lowered_text) {
    return contains_any(lowered_text, kTaskPhrases);
}

std::optional<std::string_view> detect_mood_support_intent(std::string_view text) {
    const std::string lowered = lowercase_full(text);
    if (std::optional<std::string_view> kind = first_group_hit(lowered, kMoodSupportGroups)) {
        return kind;
    }
    if (lowered.find(kBareCheer) != std::string::npos &&
        !first_group_hit(lowered, kEmotionalSignalGroups)) {
        return "general";
    }
    return std::nullopt;
}

bool detect_entertainment_intent(std::string_view text) {
    return contains_any(lowercase_full(text), kEntertainmentPhrases);
}

std::optional<std::string_view> detect_user_emotional_signal(std::string_view text) {
    return first_group_hit(lowercase_full(text), kEmotionalSignalGroups);
}

}  // namespace kivoro
