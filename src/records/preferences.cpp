#include "records/preferences.hpp"

#include "records/text.hpp"

namespace kivoro {

std::string normalized_word(std::string_view value, const Vocabulary& vocabulary) {
    const std::string word = lowercase_full(trim_unicode(value));
    for (const VocabularyWord& entry : vocabulary.words) {
        if (entry.word == word) return std::string(entry.canonical);
    }
    return std::string(vocabulary.fallback);
}

std::string canonical_word(std::string_view value, const Vocabulary& vocabulary) {
    const std::string word = lowercase_full(trim_unicode(value));
    for (const VocabularyWord& entry : vocabulary.words) {
        if (entry.word == word && entry.canonical == word) return word;
    }
    return std::string(vocabulary.fallback);
}

std::string normalize_language(std::string_view value) {
    return normalized_word(value, kLanguageVocabulary);
}

std::string normalize_voice_profile(std::string_view value) {
    return normalized_word(value, kVoiceProfileVocabulary);
}

std::string normalize_personality_style(std::string_view value) {
    return normalized_word(value, kPersonalityStyleVocabulary);
}

std::string normalize_communication_style(std::string_view value) {
    return normalized_word(value, kCommunicationStyleVocabulary);
}

}  // namespace kivoro
