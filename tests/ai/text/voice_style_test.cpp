#include "ai/text/voice_style.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "records/text.hpp"

namespace kivoro {

// Readable failure messages.
void PrintTo(const GoogleVoiceSelection& v, std::ostream* os) {
    *os << v.language_code << " " << v.name << " " << v.ssml_gender << " " << v.speaking_rate << " "
        << v.pitch;
}

namespace {

struct VoiceCase {
    const char* language;
    const char* profile;
    std::optional<std::string> setting;
    GoogleVoiceSelection expected;
};

TEST(GoogleVoiceProfile, TableAndVoiceSettings) {
    const VoiceCase cases[] = {
        // The table, both columns.
        {"id", "robot_f1", {}, {"id-ID", "id-ID-Wavenet-A", "FEMALE", 1.01f, 3.0f}},
        {"en", "robot_f1", {}, {"en-US", "en-US-Wavenet-F", "FEMALE", 1.01f, 2.8f}},
        {"id", "robot_f2", {}, {"id-ID", "id-ID-Wavenet-D", "FEMALE", 0.99f, 2.4f}},
        {"en", "robot_f2", {}, {"en-US", "en-US-Wavenet-C", "FEMALE", 0.99f, 2.2f}},
        {"id", "robot_m1", {}, {"id-ID", "id-ID-Wavenet-B", "MALE", 0.98f, 1.6f}},
        {"en", "robot_m1", {}, {"en-US", "en-US-Wavenet-J", "MALE", 0.98f, 1.4f}},
        {"id", "robot_m2", {}, {"id-ID", "id-ID-Wavenet-C", "MALE", 1.0f, 2.0f}},
        {"en", "robot_m2", {}, {"en-US", "en-US-Wavenet-I", "MALE", 1.0f, 1.8f}},
        {"id", "robot_x1", {}, {"id-ID", "id-ID-Wavenet-A", "FEMALE", 1.0f, 2.6f}},
        {"en", "robot_x1", {}, {"en-US", "en-US-Wavenet-H", "FEMALE", 1.0f, 2.4f}},
        {"id", "custom", {}, {"id-ID", "id-ID-Wavenet-A", "FEMALE", 1.0f, 2.2f}},
        {"en", "custom", {}, {"en-US", "en-US-Wavenet-H", "FEMALE", 1.0f, 2.1f}},
        // Exact comparisons: capitals and regions are neither "en" nor a profile.
        {"EN", "robot_m1", {}, {"id-ID", "id-ID-Wavenet-B", "MALE", 0.98f, 1.6f}},
        {"en-US", "robot_m1", {}, {"id-ID", "id-ID-Wavenet-B", "MALE", 0.98f, 1.6f}},
        {"en", "Robot_F1", {}, {"en-US", "en-US-Wavenet-H", "FEMALE", 1.0f, 2.1f}},
        // Prefix forms replace only the name.
        {"id",
         "robot_m2",
         "  all: en-US-Neural2-F ",
         {"id-ID", "en-US-Neural2-F", "MALE", 1.0f, 2.0f}},
        {"fr", "robot_m2", "global:X", {"id-ID", "X", "MALE", 1.0f, 2.0f}},
        {"id", "robot_f1", "global:", {"id-ID", "id-ID-Wavenet-A", "FEMALE", 1.01f, 3.0f}},
        {"id", "robot_f1", "all:   ", {"id-ID", "id-ID-Wavenet-A", "FEMALE", 1.01f, 3.0f}},
        {"id", "robot_f1", "ALL:Y", {"id-ID", "id-ID-Wavenet-A", "FEMALE", 1.01f, 3.0f}},
        {"id", "robot_f1", "  ", {"id-ID", "id-ID-Wavenet-A", "FEMALE", 1.01f, 3.0f}},
        // A plain name has no effect.
        {"en", "robot_f1", "en-US-Neural2-A", {"en-US", "en-US-Wavenet-F", "FEMALE", 1.01f, 2.8f}},
        // Whatever follows the prefix is the name, separators included.
        {"id", "robot_f1", "all:,robot_f1=Z", {"id-ID", ",robot_f1=Z", "FEMALE", 1.01f, 3.0f}},
        // Entries: the first that applies wins; keys ignore ASCII case.
        {"id", "robot_f1", "robot_f1=A; all=B", {"id-ID", "A", "FEMALE", 1.01f, 3.0f}},
        {"id", "robot_f2", "robot_f1=A; all=B", {"id-ID", "B", "FEMALE", 0.99f, 2.4f}},
        {"id", "robot_f1", "all=B; robot_f1=A", {"id-ID", "B", "FEMALE", 1.01f, 3.0f}},
        {"en", "robot_m1", "ID.ROBOT_M1=A, EN.Robot_M1 = C ", {"en-US", "C", "MALE", 0.98f, 1.4f}},
        {"en", "robot_m1", "id=A;en=E", {"en-US", "E", "MALE", 0.98f, 1.4f}},
        {"id", "robot_m1", "Global=G", {"id-ID", "G", "MALE", 0.98f, 1.6f}},
        // Empty values and entries without "=" are skipped.
        {"id", "robot_f1", "robot_f1=;nothing;id=K", {"id-ID", "K", "FEMALE", 1.01f, 3.0f}},
        {"id", "robot_f1", "en=E;robot_x1=X", {"id-ID", "id-ID-Wavenet-A", "FEMALE", 1.01f, 3.0f}},
    };
    for (const VoiceCase& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " / " + c.profile + " / " + c.setting.value_or("-"));
        EXPECT_EQ(map_google_voice_profile(c.language, c.profile, c.setting), c.expected);
    }
}

TEST(TtsStyleInstructions, BaseByLanguageAndToneByProfile) {
    const std::string en = tts_style_instructions("en", "robot_f1");
    const std::string id = tts_style_instructions("id", "robot_m2");
    const std::string en_tone =
        " Keep it like a cute little robot girl voice: cheerful, sweet, playful.";
    const std::string id_tone =
        " Nada robot anak laki-laki aktif yang playful dan seru; hindari timbre dewasa; tetap "
        "natural dengan aksen Indonesia.";
    ASSERT_TRUE(en.ends_with(en_tone));
    ASSERT_TRUE(id.ends_with(id_tone));
    const std::string en_base = en.substr(0, en.size() - en_tone.size());
    const std::string id_base = id.substr(0, id.size() - id_tone.size());
    EXPECT_EQ(char_count(en_base), 593u);
    EXPECT_EQ(char_count(id_base), 600u);
    EXPECT_TRUE(en_base.starts_with("Speak like a close friend in real conversation:"));
    EXPECT_NE(en_base.find("say briefly: \"I sent the technical details in chat.\" MANDATORY:"),
              std::string::npos);
    EXPECT_NE(id_base.find("ringkas: \"Detail teknisnya aku kirim di chat ya.\" WAJIB"),
              std::string::npos);
}

TEST(TtsStyleInstructions, ToneGroups) {
    struct Case {
        const char* language;
        const char* profile;
        const char* tone;
    };
    const Case cases[] = {
        {"id", "robot_f1",
         " Nada robot anak perempuan yang imut, gembira, dan manis; tetap natural dengan pelafalan "
         "Indonesia jelas."},
        {"id", "Robot_F1",
         " Nada robot anak kecil yang imut, jelas, ramah, dan natural dengan aksen Indonesia."},
        {"en", "robot_x1", " Keep it neutral tiny child-like robot: bubbly and adorable."},
        {"en", "",
         " Keep it playful child-like robot: clear, bright, and naturally conversational."},
        {"EN", "robot_m1", " Use a warm little robot boy tone, avoid deep bass."},
        {"en-US", "robot_m2", " Use an energetic little robot boy tone, bright not mature."},
        {"", "other", " Use a playful child-like robot tone."},
    };
    const std::string en_base_start = "Speak like a close friend";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " / " + c.profile);
        const std::string text = tts_style_instructions(c.language, c.profile);
        EXPECT_TRUE(text.ends_with(c.tone)) << text;
        EXPECT_EQ(text.starts_with("Bacakan"), std::string(c.language) == "id");
    }
    // The other-language group uses the English base unchanged.
    const std::string en = tts_style_instructions("en", "robot_m1");
    const std::string other = tts_style_instructions("EN", "robot_m1");
    EXPECT_EQ(en.substr(0, en.find(" Keep it")), other.substr(0, other.find(" Use a")));
}

}  // namespace
}  // namespace kivoro
