/*
 * Turns a detected feeling word and the wording of the latest message into one ready-made sentence
 * each for the system prompt. The two functions are independent and share no state: both choose
 * from constant English/Indonesian pairs and hand back a view of that constant text. Input that
 * matches no row or marker gets a default sentence, so callers have no "not found" case to handle.
 */
#include "ai/text/prompt_hints.hpp"

#include <string>

#include "ai/text/keyword_match.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

struct SignalHint {
    std::string_view signal;
    BilingualText hint;
};

constexpr SignalHint kSignalHints[] = {
    {"sad",
     {.en = "User is sharing sadness. Validate first, be gentle and comforting.",
      .id = "User sedang sedih. Validasi dulu, lembut, dan menenangkan."}},
    {"worried",
     {.en = "User is anxious/worried. Acknowledge concern and give grounding support.",
      .id = "User sedang cemas/khawatir. Akui kekhawatirannya dan bantu menenangkan."}},
    {"angry",
     {.en = "User is angry/upset. Validate emotion and de-escalate respectfully.",
      .id = "User sedang marah/kesal. Validasi emosi dan redakan dengan hormat."}},
    {"happy",
     {.en = "User is happy. Share the joy and reinforce positive momentum.",
      .id = "User sedang bahagia. Ikut senang dan kuatkan momentumnya."}},
    {"excited",
     {.en = "User is excited. Match upbeat energy while staying useful.",
      .id = "User sedang antusias. Ikuti energinya sambil tetap membantu."}},
    {"sleepy",
     {.en = "User is tired/exhausted. Be soothing and suggest gentle next steps.",
      .id = "User sedang lelah. Respon menenangkan dan beri langkah ringan."}},
};
constexpr BilingualText kNoSignal = {.en = "No explicit emotional disclosure detected.",
                                     .id = "Tidak ada pengungkapan emosi eksplisit."};

// The spaces belong to the markers and stand in for word boundaries: " ga " is found in "aku ga
// tahu" but not in "harga naik".
constexpr std::string_view kSlangMarkers[] = {" gue ", " gw ",   " gua ", " lo ", " lu ",
                                              " nih ", " dong ", " gak ", " ga "};
constexpr BilingualText kSlangRegister = {
    .en =
        "User is using casual Indonesian slang. Mirror casually and naturally, while keeping the "
        "reply clear and respectful.",
    .id =
        "User pakai gaya santai/slang. Balas santai, natural, dan tetap jelas (boleh pakai gue/lo "
        "secukupnya)."};
constexpr BilingualText kPlainRegister = {
    .en = "Adapt your register to user tone: formal when user formal, casual when user casual.",
    .id =
        "Sesuaikan gaya bahasa user secara natural: formal saat user formal, santai saat user "
        "santai."};

}  // namespace

std::string_view emotional_signal_hint(std::string_view signal, bool english) {
    // The comparison is exact, so "Sad" with a capital falls through to the no-signal sentence.
    for (const SignalHint& entry : kSignalHints) {
        if (entry.signal == signal) return entry.hint.text(english);
    }
    return kNoSignal.text(english);
}

std::string_view register_adaptation_hint(std::string_view message, std::string_view language) {
    const std::string lowered = lowercase_full(message);
    // A marker needs a space on both sides, so the text gets one at each end: "Gue capek" becomes
    // " gue capek " and matches " gue ". Without them a marker word that opens or closes the
    // message would be missed.
    std::string padded;
    padded.reserve(lowered.size() + 2);
    padded.push_back(' ');
    padded.append(lowered);
    padded.push_back(' ');
    const bool slang = contains_any(padded, kSlangMarkers);
    return (slang ? kSlangRegister : kPlainRegister).text(is_english(language));
}

}  // namespace kivoro
