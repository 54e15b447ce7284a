#pragma once

// Cleans a chat reply for reading aloud: drops instructions to the speech engine, markdown,
// speaker labels, and sentences or words that are code, commands, paths or web addresses.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivoro {

// Plain sentences joined by ". ", or a fixed sentence saying the details are in the chat when
// nothing speakable is left. `language` is compared exactly with "id" and "en". Never empty.
std::string sanitize_tts_input(std::string_view text, std::string_view language);

// True when a word of a spoken sentence stays (false for addresses, paths, code tokens).
bool keep_speech_word(std::string_view word);

// Number of symbol characters: neither alphanumeric nor white space nor one of !"'(),-.:?
std::size_t count_speech_symbols(std::string_view text);

}  // namespace kivoro
