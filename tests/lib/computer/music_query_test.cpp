#include <gtest/gtest.h>

#include <array>
#include <string>

#include "lib/computer/music_query.hpp"

namespace kivoro {
namespace {

TEST(MusicQuery, NormalisedQueries) {
    struct Case {
        const char* text;
        const char* query;
    };
    const Case cases[] = {
        {"putar lagu Bohemian Rhapsody dari Queen di spotify ya", "Queen Bohemian Rhapsody"},
        {"tolong putar lagu judulnya Yellow", "Yellow"},
        {"lagu Dewa judulnya Kangen", "Dewa Kangen"},
        {"judulnya Kangen dari Dewa", "Dewa Kangen"},
        {"putar lagu di spotify", ""},
        {"play music", ""},
        {"   ", ""},
        {"putar lagu X di spotify saya sekarang", "X"},
        {"putar \"Hello\"", "Hello"},
        {"play song Hello by Adele on spotify", "Adele Hello"},
        // At most three leading phrases go.
        {"tolong please bisa dong putar Yellow", "dong putar Yellow"},
        // Cut by character where lower-casing changes byte lengths.
        {"PUTAR LAGU İstanbul DARİ Ünal", "İstanbul DARİ Ünal"},
        {"PUTAR LAGU Ünal İstanbul", "Ünal İstanbul"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalize_spotify_query(c.text), c.query) << "text: " << c.text;
    }
}

TEST(MusicQuery, FillerTrim) {
    EXPECT_EQ(trim_spotify_filler("  \"'lagu judulnya Yellow ya'\" "), "Yellow");
    EXPECT_EQ(trim_spotify_filler("track Lathi sekarang dong"), "Lathi");
    EXPECT_EQ(trim_spotify_filler("Lathi dong."), "Lathi dong");
    EXPECT_EQ(trim_spotify_filler("lagu lagu lagu lagu lagu X"), "lagu X");
    EXPECT_EQ(trim_spotify_filler("song 2"), "2");
}

TEST(MusicQuery, SplitOnFirstPhrase) {
    const std::array<std::string_view, 3> markers = {" dari ", " by ", " oleh "};
    auto split = split_on_first_phrase(lowered("A by B dari C"), markers);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->first, "A");
    EXPECT_EQ(split->second, "B dari C");
    EXPECT_FALSE(split_on_first_phrase(lowered("nothing"), markers));
}

}  // namespace
}  // namespace kivoro
