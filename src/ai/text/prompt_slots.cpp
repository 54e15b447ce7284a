/*
 * Supplies the short directives and the clock wording for the system prompt, in English or
 * Indonesian. The functions share no state; each looks its key or hour up in a constant table and
 * falls back to a general text when no row fits, so an unknown setting still yields a usable
 * sentence. Functions that return a view point into the constant tables, while those that fill in
 * a name or a time, or join lines, return an owned string. The clock texts depend on inclusive
 * hour ranges, with the hours left over going to a default word.
 */
#include "ai/text/prompt_slots.hpp"

#include <span>

#include "ai/text/prompt_hints.hpp"
#include "records/bilingual.hpp"

namespace kivoro {

namespace {

struct StyleText {
    std::string_view style;
    BilingualText text;
};

// Both ends are inclusive, and a span cannot wrap past midnight because an hour must satisfy first
// <= hour <= last.
struct HourSpan {
    int first;
    int last;
    std::string_view word;
};

constexpr BilingualText kLanguageDirective = {
    .en =
        "Reply strictly in English only. Do not switch to Indonesian unless the user explicitly "
        "asks to switch language.",
    .id =
        "Balas ketat dalam Bahasa Indonesia saja. Jangan beralih ke bahasa Inggris kecuali istilah "
        "teknis atau nama produk yang memang diminta user."};

// Holds a single text instead of a bilingual pair, which is why these rows cannot go through
// find_style and personality_directive has a loop of its own.
struct PersonalityText {
    std::string_view style;
    std::string_view text;
};
constexpr PersonalityText kPersonalityDirectives[] = {
    {"work",
     "Prioritize productivity: concise, practical, and action-oriented with clear next "
     "steps."},
    {"heart", "Prioritize emotional support: empathetic, validating, warm, and gently comforting."},
};
constexpr std::string_view kBalancedDirective =
    "Balance both sides: practical help plus warm companionship in every response.";

constexpr StyleText kCommunicationDirectives[] = {
    {"formal",
     {.en = "Use polished professional language, clear structure, and avoid slang.",
      .id = "Gunakan bahasa rapi dan profesional, jelas, terstruktur, tanpa slang berlebihan."}},
    {"slang",
     {.en = "Use friendly casual language with light slang naturally; keep it respectful and "
            "readable.",
      .id = "Gunakan gaya santai yang gaul dan asik secara natural, tetap sopan dan mudah "
            "dipahami."}},
};
constexpr BilingualText kCasualDirective = {
    .en = "Use natural everyday conversational style that feels human and warm.",
    .id = "Gunakan gaya percakapan sehari-hari yang natural, hangat, dan manusiawi."};

constexpr StyleText kVoiceTones[] = {
    {"robot_f1",
     {.en = "cute feminine robot tone: bright, playful, and sweet",
      .id = "nada robot wanita imut: gembira, playful, dan manis"}},
    {"robot_f2",
     {.en = "soft feminine robot tone: calm, cozy, and gentle",
      .id = "nada robot wanita lembut: tenang, cozy, dan halus"}},
    {"robot_m1",
     {.en = "warm masculine robot tone: friendly, steady, and close",
      .id = "nada robot pria hangat: ramah, stabil, dan dekat"}},
    {"robot_m2",
     {.en = "energetic masculine robot tone: lively, playful, and fun",
      .id = "nada robot pria aktif: lincah, playful, dan seru"}},
    {"robot_x1",
     {.en = "neutral cute robot tone: tiny, bubbly, and cheerful",
      .id = "nada robot netral imut: kecil, bubbly, dan menyenangkan"}},
};
constexpr BilingualText kGenericVoiceTone = {.en = "cute robot tone: playful, clear, and friendly",
                                             .id = "nada robot imut: playful, jelas, dan ramah"};

// Used when there is no signal at all. A signal that is present but unknown gets its fallback from
// emotional_signal_hint instead, with a slightly different wording.
constexpr BilingualText kNoEmotionalSignal = {
    .en = "No explicit user emotional disclosure in latest message.",
    .id = "Tidak ada pengungkapan emosi eksplisit dari user di pesan terakhir."};

constexpr StyleText kMoodSupportLines[] = {
    {"worried",
     {.en =
          "User reassures the companion from worry. Respond calmer with one stabilizing condition.",
      .id = "User meyakinkan companion dari rasa khawatir. Respon lebih tenang dengan satu syarat "
            "stabilisasi."}},
    {"angry",
     {.en = "User tries to calm the companion from anger/annoyance. De-escalate and appreciate.",
      .id = "User mencoba menenangkan companion dari marah/kesal. Redakan dan apresiasi."}},
    {"sad",
     {.en = "User is cheering the companion up from sadness. Respond grateful and brighter.",
      .id = "User sedang menenangkan companion dari sedih. Balas hangat dan lebih cerah."}},
};
constexpr BilingualText kGeneralMoodSupport = {
    .en = "User is uplifting the companion mood. Be grateful and improve mood.",
    .id =
        "User sedang menaikkan mood companion. Balas berterima kasih dan tunjukkan mood membaik."};
// The only mood-support text with a placeholder; {0} takes the companion's name.
constexpr BilingualText kNoMoodSupport = {
    .en = "No explicit user attempt to uplift {0} mood in latest message.",
    .id = "Tidak ada usaha eksplisit user untuk menenangkan/menaikkan mood {0} di pesan terakhir."};

// Hours outside every span fall to the last word of each language (night / dini hari).
constexpr HourSpan kPartOfDayEn[] = {
    {4, 10, "morning"}, {11, 16, "afternoon"}, {17, 20, "evening"}};
// Covers 21 to 23 and 0 to 3, a range that crosses midnight and so is left to the fallback instead
// of a span.
constexpr std::string_view kNightEn = "night";
constexpr HourSpan kPartOfDayId[] = {
    {4, 10, "pagi"}, {11, 14, "siang"}, {15, 17, "sore"}, {18, 22, "malam"}};
// Covers hour 23 and hours 0 to 3, since "malam" ends at 22.
constexpr std::string_view kNightId = "dini hari";

// These spans name a part of the day still to come, not the current one: at 14 the current word is
// "afternoon" and the later word "this evening". From 17 on the fallback "tonight" applies.
constexpr HourSpan kLaterWordEn[] = {{0, 10, "this afternoon"}, {11, 16, "this evening"}};
constexpr std::string_view kLateLaterEn = "tonight";
constexpr HourSpan kLaterWordId[] = {{0, 10, "siang"}, {11, 14, "sore"}};
constexpr std::string_view kLateLaterId = "malam";

// Both languages take the same four arguments in the same order: part of day, hour, minute, later
// word. A change to the numbering in one text has to keep to that order, because time_rule fills
// either one with the same list.
constexpr BilingualText kTimeRule = {
    .en =
        "Use local time naturally when relevant (examples: \"this {0}\", \"at {1}:{2}\", \"later "
        "{3}\"). Do not force time mention in every reply.",
    .id =
        "Gunakan waktu lokal secara natural saat relevan (contoh: \"{0} ini\", \"jam {1}.{2} "
        "ini\", \"nanti {3}\"). Jangan memaksa menyebut waktu di setiap balasan."};

std::string_view hour_word(std::span<const HourSpan> spans, std::string_view otherwise, int hour) {
    for (const HourSpan& span : spans) {
        if (hour >= span.first && hour <= span.last) return span.word;
    }
    return otherwise;
}

// Returns a pointer into the given table, or null when the style has no row, so that each caller
// can apply its own default. The match is case-sensitive.
const BilingualText* find_style(std::span<const StyleText> table, std::string_view style) {
    for (const StyleText& entry : table) {
        if (entry.style == style) return &entry.text;
    }
    return nullptr;
}

}  // namespace

std::string two_digits(int value) {
    std::string text = std::to_string(value);
    // Pads only one-character numbers: 7 gives "07" and 0 gives "00", while 12 and 100 stay as
    // they are.
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

std::string_view language_directive(bool english) {
    return kLanguageDirective.text(english);
}

std::string_view personality_directive(std::string_view personality_style) {
    for (const PersonalityText& entry : kPersonalityDirectives) {
        if (entry.style == personality_style) return entry.text;
    }
    return kBalancedDirective;
}

std::string_view communication_directive(std::string_view communication_style, bool english) {
    const BilingualText* text = find_style(kCommunicationDirectives, communication_style);
    // Both arms are constants of the same type, so the expression refers to one of them directly
    // and makes no temporary copy that the returned view could outlive.
    return (text ? *text : kCasualDirective).text(english);
}

std::string_view voice_tone_hint(std::string_view voice_profile, bool english) {
    const BilingualText* text = find_style(kVoiceTones, voice_profile);
    return (text ? *text : kGenericVoiceTone).text(english);
}

std::string_view emotional_signal_line(std::optional<std::string_view> signal, bool english) {
    return signal ? emotional_signal_hint(*signal, english) : kNoEmotionalSignal.text(english);
}

std::string mood_support_line(std::optional<std::string_view> intent,
                              std::string_view companion_name, bool english) {
    // A missing intent and an unknown intent differ: the first reports that no attempt was made,
    // the second still counts as support and gets the general line.
    if (!intent) return fill_placeholders(kNoMoodSupport.text(english), {companion_name});
    const BilingualText* text = find_style(kMoodSupportLines, *intent);
    return std::string((text ? *text : kGeneralMoodSupport).text(english));
}

std::string_view part_of_day(int hour, bool english) {
    return english ? hour_word(kPartOfDayEn, kNightEn, hour)
                   : hour_word(kPartOfDayId, kNightId, hour);
}

std::string time_rule(LocalClockReading time, bool english) {
    const std::string_view later = english ? hour_word(kLaterWordEn, kLateLaterEn, time.hour)
                                           : hour_word(kLaterWordId, kLateLaterId, time.hour);
    // The strings built for hour and minute are temporaries that last until the end of this full
    // expression, long enough for the call. The hour is not padded, the minute is: 14:05 in
    // English gives "this afternoon", "at 14:05" and "later this evening"; in Indonesian "siang
    // ini", "jam 14.05 ini" and "nanti sore".
    return fill_placeholders(kTimeRule.text(english),
                             {part_of_day(time.hour, english), std::to_string(time.hour),
                              two_digits(time.minute), later});
}

std::string memory_lines(const std::vector<std::string>& memories) {
    if (memories.empty()) return "(none)";
    std::string out;
    for (const std::string& memory : memories) {
        // The break goes before each entry but the first, so the text has no trailing newline. The
        // test on out is reliable even for an empty memory, because "- " has already been added by
        // then.
        if (!out.empty()) out += '\n';
        out += "- ";
        out += memory;
    }
    return out;
}

}  // namespace kivoro
