/*
 * Pins the exact hint sentences for a named emotional signal and for the register of a message.
 * Both tests run a table of inputs through one function and compare whole strings, so a reworded
 * hint must be changed here too. The language is chosen in two ways: one function takes a bool
 * where true means English, the other a code that must be exactly "en" for English.
 */
#include "ai/text/prompt_hints.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace kivoro {
namespace {

// Signal names match exactly, case included: "Sad" gets the same neutral sentence as an empty
// signal, not the sadness one.
TEST(EmotionalSignalHint, OneSentencePairPerSignal) {
    struct Case {
        std::string_view signal;
        std::string_view en;
        std::string_view id;
    };
    const Case cases[] = {
        {"sad", "User is sharing sadness. Validate first, be gentle and comforting.",
         "User sedang sedih. Validasi dulu, lembut, dan menenangkan."},
        {"worried", "User is anxious/worried. Acknowledge concern and give grounding support.",
         "User sedang cemas/khawatir. Akui kekhawatirannya dan bantu menenangkan."},
        {"angry", "User is angry/upset. Validate emotion and de-escalate respectfully.",
         "User sedang marah/kesal. Validasi emosi dan redakan dengan hormat."},
        {"happy", "User is happy. Share the joy and reinforce positive momentum.",
         "User sedang bahagia. Ikut senang dan kuatkan momentumnya."},
        {"excited", "User is excited. Match upbeat energy while staying useful.",
         "User sedang antusias. Ikuti energinya sambil tetap membantu."},
        {"sleepy", "User is tired/exhausted. Be soothing and suggest gentle next steps.",
         "User sedang lelah. Respon menenangkan dan beri langkah ringan."},
        {"Sad", "No explicit emotional disclosure detected.",
         "Tidak ada pengungkapan emosi eksplisit."},
        {"", "No explicit emotional disclosure detected.",
         "Tidak ada pengungkapan emosi eksplisit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        EXPECT_EQ(emotional_signal_hint(c.signal, true), c.en);
        EXPECT_EQ(emotional_signal_hint(c.signal, false), c.id);
    }
}

// Case is ignored and a marker may open, close, sit inside or be the whole message. Punctuation
// touching it breaks the match, so "gue, capek" is plain. A marker inside a longer word does not
// count either: "halo" ends in "lo" and stays plain.
TEST(RegisterAdaptationHint, SlangMarkersCountOnlyAsWholeWordsBetweenSpaces) {
    constexpr std::string_view kSlangEn =
        "User is using casual Indonesian slang. Mirror casually and naturally, while keeping the "
        "reply clear and respectful.";
    constexpr std::string_view kPlainEn =
        "Adapt your register to user tone: formal when user formal, casual when user casual.";
    struct Case {
        std::string_view message;
        bool slang;
    };
    const Case cases[] = {
        {"gue capek", true},   {"capek gue", true},  {"lo", true},
        {"GUE capek", true},   {"aku ga tau", true}, {"gue, capek", false},
        {"halo semua", false}, {"lupa nih.", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(register_adaptation_hint(c.message, "en"), c.slang ? kSlangEn : kPlainEn);
    }
    EXPECT_EQ(register_adaptation_hint("gue capek", "id"),
              "User pakai gaya santai/slang. Balas santai, natural, dan tetap jelas (boleh pakai "
              "gue/lo secukupnya).");
    // "EN" differs from "en", so the Indonesian text comes back.
    EXPECT_EQ(register_adaptation_hint("Selamat pagi", "EN"),
              "Sesuaikan gaya bahasa user secara natural: formal saat user formal, santai saat "
              "user santai.");
}

}  // namespace
}  // namespace kivoro
