#pragma once

// The words each preference of the settings takes, one table per preference, read by the
// settings' normalisers and by a backup's restore.

#include <span>
#include <string>
#include <string_view>

namespace kivoro {

// A word a preference reads and the canonical word it stands for (itself, or for a synonym the
// word it means).
struct VocabularyWord {
    std::string_view word;
    std::string_view canonical;
};

// A preference's words and the canonical word anything else becomes.
struct Vocabulary {
    std::span<const VocabularyWord> words;
    std::string_view fallback;
};

inline constexpr VocabularyWord kLanguageWords[] = {{"en", "en"}, {"id", "id"}};
inline constexpr Vocabulary kLanguageVocabulary{kLanguageWords, "id"};

inline constexpr VocabularyWord kVoiceProfileWords[] = {
    {"robot_f1", "robot_f1"}, {"robot_f2", "robot_f2"}, {"robot_m1", "robot_m1"},
    {"robot_m2", "robot_m2"}, {"robot_x1", "robot_x1"}, {"calm", "robot_f2"},
};
inline constexpr Vocabulary kVoiceProfileVocabulary{kVoiceProfileWords, "robot_f1"};

inline constexpr VocabularyWord kPersonalityStyleWords[] = {
    {"balance", "balance"}, {"work", "work"},     {"focused", "work"},
    {"heart", "heart"},     {"playful", "heart"}, {"supportive", "heart"},
};
inline constexpr Vocabulary kPersonalityStyleVocabulary{kPersonalityStyleWords, "balance"};

inline constexpr VocabularyWord kCommunicationStyleWords[] = {
    {"casual", "casual"}, {"formal", "formal"}, {"slang", "slang"}};
inline constexpr Vocabulary kCommunicationStyleVocabulary{kCommunicationStyleWords, "casual"};

// The trimmed, lower-cased value's canonical word, synonyms included; else the fallback.
std::string normalized_word(std::string_view value, const Vocabulary& vocabulary);

// The trimmed, lower-cased value when it is a canonical word (no synonyms); else the fallback.
std::string canonical_word(std::string_view value, const Vocabulary& vocabulary);

std::string normalize_language(std::string_view value);
std::string normalize_voice_profile(std::string_view value);
std::string normalize_personality_style(std::string_view value);
std::string normalize_communication_style(std::string_view value);

}  // namespace kivoro
