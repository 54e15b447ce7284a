/*
 * Checks image search in two halves: live_image_search, which asks a scripted loopback server for
 * pages and turns them into hits, and image_search_reply, which turns an outcome into the text
 * shown to the user. The network tests queue replies for one path, make the call, then compare the
 * hits, the error text or the recorded request. The reply test needs no server, since it passes
 * outcomes in directly. Both halves share the same hit type, so the list one produces is what the
 * other formats.
 */
#include "ai/services/image_search.hpp"

#include <gtest/gtest.h>

#include "ai/text/search_replies.hpp"
#include "service_fixture.hpp"

namespace kivoro {
namespace {

using test::FakeReply;
using Hits = std::vector<LiveImageSearchResult>;

class ImageSearch : public test::ServiceTest {};

// Builds one page object of a reply. The title is pasted in raw, so a caller passes a complete
// JSON value with its own quotes, or a bare 42 to get a title that is not a string. The address
// and mime type are quoted here. Text in extra lands inside the imageinfo entry right after the
// mime type, so it has to begin with a comma.
std::string page(const std::string& title, const std::string& url,
                 const std::string& mime = "image/jpeg", const std::string& extra = "") {
    return R"({"title": )" + title + R"(, "imageinfo": [{"url": ")" + url + R"(", "mime": ")" +
           mime + "\"" + extra + "}]}";
}

TEST_F(ImageSearch, SendsTheCommonsQueryWithTheUserAgent) {
    script("/w/api.php", FakeReply{200, R"({"batchcomplete": ""})"});
    Result<Hits, std::string> hits = live_image_search("  kucing lucu ");
    ASSERT_TRUE(hits.ok()) << hits.error();
    EXPECT_TRUE(hits->empty());
    const test::FakeRequest seen = only_request();
    EXPECT_EQ(seen.method, "GET");
    // The target is compared as sent, before any decoding, which pins the parameter order and the
    // escaping: the outer blanks of the query are gone, the inner one is a plus sign, and the bar
    // between url and mime is %7C.
    EXPECT_EQ(seen.target,
              "/w/api.php?action=query&format=json&origin=*&generator=search&gsrnamespace=6&"
              "gsrlimit=10&gsrsearch=kucing+lucu&prop=imageinfo&iiprop=url%7Cmime");
    EXPECT_EQ(seen.header("User-Agent"), "Kivoro/1.0 (+https://kivoro.app)");
}

// No reply is scripted here, so a request that did go out would be recorded and answered with 599,
// failing the checks below.
TEST_F(ImageSearch, BlankQuerySendsNothing) {
    Result<Hits, std::string> hits = live_image_search("   ");
    ASSERT_TRUE(hits.ok());
    EXPECT_TRUE(hits->empty());
    EXPECT_TRUE(requests().empty());
}

TEST_F(ImageSearch, PagesInKeyOrderFilteredAndCapped) {
    // Each page tries one rule. Page 11 drops out for its mime type, 12 because its address equals
    // that of page 10 once trimmed, 13 and 14 for lack of image info, and 16 for a blank address.
    // That leaves 10, 15, 17, 18 and 19, which fill the five places.
    const std::string body =
        R"({"query": {"pages": {)"
        R"("9": )" +
        page(R"("File:Nine.png")", "https://u/9") + "," + R"("10": )" +
        page(R"(" File:File:Red_panda_cub.jpg ")", " https://u/10 ", "image/jpeg",
             R"(, "descriptionurl": " https://d/10 ")") +
        "," + R"("11": )" + page(R"("Doc.pdf")", "https://u/11", "application/pdf") + "," +
        R"("12": )" + page(R"("Same")", "https://u/10") + "," +
        R"("13": {"title": "No info"},)"
        R"("14": {"title": "Empty info", "imageinfo": []},)"
        R"("15": )" +
        page("42", "https://u/15", "image/png", R"(, "descriptionurl": "  ")") + "," + R"("16": )" +
        page(R"("Blank url")", "  ") + "," + R"("17": )" +
        page(R"("Seventeen")", "https://u/17", "image/svg+xml") + "," + R"("18": )" +
        page(R"("Eighteen")", "https://u/18") + "," + R"("19": )" +
        page(R"("Nineteen")", "https://u/19") + "}}}";
    script("/w/api.php", FakeReply{200, body});
    Result<Hits, std::string> hits = live_image_search("panda");
    ASSERT_TRUE(hits.ok()) << hits.error();
    // The first title has lost its outer blanks, both File: prefixes and its underscores. The
    // numeric title 42 falls back to "Image", and a description address of blanks counts as none.
    const Hits expected = {
        {"Red panda cub.jpg", "https://u/10", "https://d/10"},
        {"Image", "https://u/15", std::nullopt},
        {"Seventeen", "https://u/17", std::nullopt},
        {"Eighteen", "https://u/18", std::nullopt},
        {"Nineteen", "https://u/19", std::nullopt},
    };
    EXPECT_EQ(hits.value(), expected);  // "9" sorts after "19" as text, past the cap
}

TEST_F(ImageSearch, ReplyWithoutPagesIsAnEmptyResult) {
    // The three bodies are used up one per pass: no query, a query without pages, and pages given
    // as an array instead of an object. Each has to be a success with no hits, not an error.
    script("/w/api.php", {FakeReply{200, "{}"}, FakeReply{200, R"({"query": {}})"},
                          FakeReply{200, R"({"query": {"pages": []}})"}});
    for (int i = 0; i < 3; ++i) {
        Result<Hits, std::string> hits = live_image_search("nothing");
        ASSERT_TRUE(hits.ok()) << hits.error();
        EXPECT_TRUE(hits->empty());
    }
}

TEST_F(ImageSearch, Failures) {
    // The first call takes the 500 and the second the cut-off JSON, so the order of the calls
    // below matters. The second reply has status 200, which shows that a body that can't be parsed
    // is an error by itself.
    script("/w/api.php", {FakeReply{500, "down", "text/plain"}, FakeReply{200, "{", "text/plain"}});
    Result<Hits, std::string> status = live_image_search("fox");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "wikimedia status 500 Internal Server Error");
    Result<Hits, std::string> not_json = live_image_search("fox");
    ASSERT_FALSE(not_json.ok());
    EXPECT_TRUE(not_json.error().starts_with("error decoding response body: ")) << not_json.error();
}

TEST(ImageSearchReply, TextsInBothLanguages) {
    AppConfig en;
    en.language = "en";
    AppConfig id;
    id.language = "id";
    Hits hits;
    // Only the second hit has a source address, so the list shows a line with and without the
    // source row.
    for (int i = 1; i <= 5; ++i) {
        hits.push_back({"Cat " + std::to_string(i), "https://u/" + std::to_string(i),
                        i == 2 ? std::optional<std::string>("https://d/2") : std::nullopt});
    }
    // Five hits go in but the text stops at the fourth: the reply has a lower cap than the search,
    // which returns up to five.
    const std::string lines =
        "1. Cat 1: https://u/1\n2. Cat 2: https://u/2\n   source: https://d/2\n3. Cat 3: "
        "https://u/3\n4. Cat 4: https://u/4";
    // The config pointers refer to the two locals above, which outlive the table. The last member
    // of the expected reply is empty except for a failed search, where it carries the error behind
    // an English prefix in both languages, while the text shown to the user leaves the cause out.
    struct Case {
        const AppConfig* config;
        Result<Hits> outcome;
        ToolReply expected;
    };
    const Case cases[] = {
        {&en,
         hits,
         {"Done, here are live image results for \"kucing\":\n" + lines +
              "\n\nOpen any link, and I can refine style (cute, realistic, neon, minimal).",
          "excited", std::nullopt}},
        {&id,
         hits,
         {"Siap, ini hasil gambar real-time untuk \"kucing\":\n" + lines +
              "\n\nBuka link mana saja, nanti aku bisa refine stylenya (imut, realistis, neon, "
              "minimal).",
          "excited", std::nullopt}},
        {&en,
         Hits{},
         {"I could not find matching images right now. Try a more specific keyword.", "confused",
          std::nullopt}},
        {&id,
         Hits{},
         {"Aku belum nemu gambar yang cocok sekarang. Coba kata kunci yang lebih spesifik.",
          "confused", std::nullopt}},
        {&en,
         fail("wikimedia status 500 Internal Server Error"),
         {"Image search is temporarily unavailable. Please check your internet connection and "
          "try again.",
          "confused", "live image search failed: wikimedia status 500 Internal Server Error"}},
        {&id,
         fail("e"),
         {"Pencarian gambar sedang bermasalah sementara. Cek internet kamu lalu coba lagi.",
          "confused", "live image search failed: e"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image_search_reply(c.outcome, *c.config, "kucing"), c.expected);
}

}  // namespace
}  // namespace kivoro
