#include "ai/text/voice_style.hpp"

#include <algorithm>
#include <array>

#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kEnglishBase =
    "Speak like a close friend in real conversation: natural pace, warm tone, human rhythm, "
    "and clear articulation. MANDATORY: use a natural English accent and keep pronunciation "
    "fully English. Do not switch to Indonesian accent. Do not read meta instructions or "
    "technical phrases. NEVER read URLs, code snippets, terminal commands, file paths, JSON, "
    "IDs/tokens, or symbol-heavy strings. If content is mostly technical, say briefly: \"I sent "
    "the technical details in chat.\" MANDATORY: child-like cute robot voice (roughly 8-12 "
    "years old), light bright pitch, playful and sweet, never deep or mature.";

constexpr std::string_view kIndonesianBase =
    "Bacakan seperti percakapan teman dekat: natural, hangat, santai, ritme manusia, dan "
    "artikulasi jelas. WAJIB gunakan aksen Bahasa Indonesia netral dengan vokal a-i-u-e-o yang "
    "jelas. Jangan pakai aksen Inggris. Jangan membaca instruksi meta atau kalimat teknis. "
    "JANGAN baca URL, potongan kode, command terminal, path file, JSON, token/ID, atau string "
    "penuh simbol. Jika konten dominan teknis, ucapkan ringkas: \"Detail teknisnya aku kirim di "
    "chat ya.\" WAJIB terdengar seperti robot anak kecil yang imut (sekitar usia 8-12): tone "
    "ringan, pitch tinggi, playful, manis, gembira, dan tidak terdengar dewasa.";

// One row per voice profile; the last row (empty profile) is every other profile.
struct ToneRow {
    std::string_view profile;
    std::string_view id;
    std::string_view en;
    std::string_view other;
};

constexpr std::array<ToneRow, 6> kTones = {{
    {.profile = "robot_f1",
     .id = " Nada robot anak perempuan yang imut, gembira, dan manis; tetap natural dengan "
           "pelafalan Indonesia jelas.",
     .en = " Keep it like a cute little robot girl voice: cheerful, sweet, playful.",
     .other = " Use a cute little robot girl tone."},
    {.profile = "robot_f2",
     .id = " Nada robot anak perempuan lembut yang hangat dan calming; tetap natural dengan aksen "
           "Indonesia.",
     .en = " Keep it like a soft little robot girl voice: gentle, cozy, sweet.",
     .other = " Use a soft little robot girl tone."},
    {.profile = "robot_m1",
     .id = " Nada robot anak laki-laki hangat yang ramah dan santai; jangan suara bass dewasa; "
           "tetap natural dengan aksen Indonesia.",
     .en = " Keep it like a warm little robot boy voice: friendly, light, and not deep.",
     .other = " Use a warm little robot boy tone, avoid deep bass."},
    {.profile = "robot_m2",
     .id = " Nada robot anak laki-laki aktif yang playful dan seru; hindari timbre dewasa; tetap "
           "natural dengan aksen Indonesia.",
     .en = " Keep it like an energetic little robot boy voice: lively, playful, and bright.",
     .other = " Use an energetic little robot boy tone, bright not mature."},
    {.profile = "robot_x1",
     .id = " Nada robot netral gaya anak kecil yang kecil, lucu, dan menyenangkan; tetap natural "
           "dengan pelafalan Indonesia.",
     .en = " Keep it neutral tiny child-like robot: bubbly and adorable.",
     .other = " Use a tiny child-like neutral robot tone."},
    {.profile = "",
     .id = " Nada robot anak kecil yang imut, jelas, ramah, dan natural dengan aksen Indonesia.",
     .en = " Keep it playful child-like robot: clear, bright, and naturally conversational.",
     .other = " Use a playful child-like robot tone."},
}};

struct GoogleVoiceRow {
    std::string_view profile;
    std::string_view id_voice;
    std::string_view en_voice;
    std::string_view gender;
    float rate;
    float id_pitch;
    float en_pitch;
};

constexpr std::array<GoogleVoiceRow, 6> kGoogleVoices = {{
    {"robot_f1", "id-ID-Wavenet-A", "en-US-Wavenet-F", "FEMALE", 1.01f, 3.0f, 2.8f},
    {"robot_f2", "id-ID-Wavenet-D", "en-US-Wavenet-C", "FEMALE", 0.99f, 2.4f, 2.2f},
    {"robot_m1", "id-ID-Wavenet-B", "en-US-Wavenet-J", "MALE", 0.98f, 1.6f, 1.4f},
    {"robot_m2", "id-ID-Wavenet-C", "en-US-Wavenet-I", "MALE", 1.0f, 2.0f, 1.8f},
    {"robot_x1", "id-ID-Wavenet-A", "en-US-Wavenet-H", "FEMALE", 1.0f, 2.6f, 2.4f},
    {"", "id-ID-Wavenet-A", "en-US-Wavenet-H", "FEMALE", 1.0f, 2.2f, 2.1f},
}};

// The row of the profile, or the last row.
template <class Row, std::size_t N>
const Row& row_for(const std::array<Row, N>& rows, std::string_view profile) {
    const auto it = std::find_if(rows.begin(), rows.end() - 1,
                                 [&](const Row& row) { return row.profile == profile; });
    return *it;
}

// The name after "all:" or "global:", when one of them starts the setting with a name after it.
std::optional<std::string> prefixed_voice(std::string_view setting) {
    for (std::string_view prefix : {std::string_view("all:"), std::string_view("global:")}) {
        if (!setting.starts_with(prefix)) continue;
        std::string rest = trim_unicode(setting.substr(prefix.size()));
        if (!rest.empty()) return rest;
    }
    return std::nullopt;
}

// The value of the first "key=value" entry whose key names this request.
std::optional<std::string> keyed_voice(std::string_view setting, std::string_view language,
                                       std::string_view profile) {
    const std::string scoped = std::string(language) + "." + std::string(profile);
    const std::array<std::string_view, 5> keys = {"global", "all", scoped, profile, language};
    std::size_t start = 0;
    while (start <= setting.size()) {
        const std::size_t end = std::min(setting.find_first_of(",;", start), setting.size());
        const std::string entry = trim_unicode(setting.substr(start, end - start));
        start = end + 1;
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim_unicode(std::string_view(entry).substr(0, eq));
        std::string value = trim_unicode(std::string_view(entry).substr(eq + 1));
        if (value.empty()) continue;
        if (std::any_of(keys.begin(), keys.end(),
                        [&](std::string_view k) { return equals_ascii_nocase(key, k); })) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string tts_style_instructions(std::string_view language, std::string_view voice_profile) {
    const ToneRow& row = row_for(kTones, voice_profile);
    std::string text(language == "id" ? kIndonesianBase : kEnglishBase);
    text += language == "id" ? row.id : language == "en" ? row.en : row.other;
    return text;
}

GoogleVoiceSelection map_google_voice_profile(std::string_view language,
                                              std::string_view voice_profile,
                                              const std::optional<std::string>& voice_setting) {
    const bool english = language == "en";
    const GoogleVoiceRow& row = row_for(kGoogleVoices, voice_profile);
    GoogleVoiceSelection voice{
        std::string(english ? "en-US" : "id-ID"),
        std::string(english ? row.en_voice : row.id_voice),
        std::string(row.gender),
        row.rate,
        english ? row.en_pitch : row.id_pitch,
    };
    if (!voice_setting) return voice;
    const std::string setting = trim_unicode(*voice_setting);
    if (setting.empty()) return voice;
    if (std::optional<std::string> name = prefixed_voice(setting)) {
        voice.name = std::move(*name);
        return voice;
    }
    if (setting.find_first_of("=,;") == std::string::npos) return voice;
    if (std::optional<std::string> name = keyed_voice(setting, language, voice_profile)) {
        voice.name = std::move(*name);
    }
    return voice;
}

}  // namespace kivoro
