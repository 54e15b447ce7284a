/*
 * Checks the two ways a mood word is produced: from free text, where unknown words become "idle",
 * and from the pet's food and energy levels.
 */
#include "ai/text/emotion.hpp"

#include <gtest/gtest.h>

namespace kivoro {
namespace {

TEST(NormalizeEmotion, KeepsVocabularyWordsAndMapsTheRestToIdle) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"happy", "happy"},
        {"Happy ", "happy"},
        {"  PROUD\n", "proud"},
        {"surprised", "surprised"},
        {"love", "idle"},
        {"blink", "idle"},
        {"", "idle"},
        {"hap py", "idle"},
        {"\u00a0calm\u00a0", "calm"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_emotion(c.in), c.out) << c.in;
    // Runs over the vocabulary itself, so a word added to kMoodWords is covered without a new row.
    for (std::string_view word : kMoodWords) EXPECT_EQ(normalize_emotion(word), word);
}

// Rows sit on both sides of each edge. Up to 4 is angry, up to 12 worried, up to 20 sad; energy of
// 20 or less turns 8 and 10 angry. From 21 on energy decides: 30 is calm, 31 curious.
TEST(NeedsMood, FollowsTheFoodReserveBandsThenEnergy) {
    const struct {
        std::uint32_t hunger;
        std::uint32_t energy;
        const char* mood;
    } cases[] = {
        {100, 50, "curious"}, {3, 100, "angry"},     {4, 100, "angry"},   {5, 100, "worried"},
        {8, 20, "angry"},     {10, 20, "angry"},     {10, 21, "worried"}, {11, 20, "worried"},
        {8, 40, "worried"},   {12, 0, "worried"},    {13, 100, "sad"},    {15, 100, "sad"},
        {20, 0, "sad"},       {21, 31, "curious"},   {21, 30, "calm"},    {60, 30, "calm"},
        {0, 0, "angry"},      {150, 100, "curious"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(needs_mood(c.hunger, c.energy), c.mood) << c.hunger << "/" << c.energy;
    }
}

}  // namespace
}  // namespace kivoro
