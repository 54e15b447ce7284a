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
     {"User is sharing sadness. Validate first, be gentle and comforting.",
      "User sedang sedih. Validasi dulu, lembut, dan menenangkan."}},
    {"worried",
     {"User is anxious/worried. Acknowledge concern and give grounding support.",
      "User sedang cemas/khawatir. Akui kekhawatirannya dan bantu menenangkan."}},
    {"angry",
     {"User is angry/upset. Validate emotion and de-escalate respectfully.",
      "User sedang marah/kesal. Validasi emosi dan redakan dengan hormat."}},
    {"happy",
     {"User is happy. Share the joy and reinforce positive momentum.",
      "User sedang bahagia. Ikut senang dan kuatkan momentumnya."}},
    {"excited",
     {"User is excited. Match upbeat energy while staying useful.",
      "User sedang antusias. Ikuti energinya sambil tetap membantu."}},
    {"sleepy",
     {"User is tired/exhausted. Be soothing and suggest gentle next steps.",
      "User sedang lelah. Respon menenangkan dan beri langkah ringan."}},
};
constexpr BilingualText kNoSignal = {"No explicit emotional disclosure detected.",
                                     "Tidak ada pengungkapan emosi eksplisit."};

constexpr std::string_view kSlangMarkers[] = {" gue ", " gw ",   " gua ", " lo ", " lu ",
                                              " nih ", " dong ", " gak ", " ga "};
constexpr BilingualText kSlangRegister = {
    "User is using casual Indonesian slang. Mirror casually and naturally, while keeping the "
    "reply clear and respectful.",
    "User pakai gaya santai/slang. Balas santai, natural, dan tetap jelas (boleh pakai gue/lo "
    "secukupnya)."};
constexpr BilingualText kPlainRegister = {
    "Adapt your register to user tone: formal when user formal, casual when user casual.",
    "Sesuaikan gaya bahasa user secara natural: formal saat user formal, santai saat user "
    "santai."};

}  // namespace

std::string_view emotional_signal_hint(std::string_view signal, bool english) {
    for (const SignalHint& entry : kSignalHints) {
        if (entry.signal == signal) return entry.hint.text(english);
    }
    return kNoSignal.text(english);
}

std::string_view register_adaptation_hint(std::string_view message, std::string_view language) {
    const std::string lowered = lowercase_full(message);
    std::string padded;
    padded.reserve(lowered.size() + 2);
    padded.push_back(' ');
    padded.append(lowered);
    padded.push_back(' ');
    const bool slang = contains_any(padded, kSlangMarkers);
    return (slang ? kSlangRegister : kPlainRegister).text(is_english(language));
}

}  // namespace kivoro
