/*
 * Exercises a web search from query to chat reply. The first tests call live_web_search against
 * scripted replies and check the request it sends and how it turns the JSON into a list of title,
 * address and snippet. The later ones need no server: they feed such lists, or an error, to
 * web_result_lines and web_search_reply and check the numbered text, the mood and the log message.
 * An empty list and an error are separate outcomes, and each gets its own reply.
 */
#include "ai/services/web_search.hpp"

#include <gtest/gtest.h>

#include "ai/text/search_replies.hpp"
#include "service_fixture.hpp"

namespace kivoro {
namespace {

using test::FakeReply;

class WebSearch : public test::ServiceTest {};

TEST_F(WebSearch, SendsTheInstantAnswerQueryWithTheUserAgent) {
    script("/", FakeReply{200, "{}"});
    // The query is trimmed before it is encoded; inner spaces become "+" and "&" becomes "%26",
    // since a bare "&" would end the q parameter.
    Result<std::vector<LiveWebSearchResult>, std::string> hits =
        live_web_search("  red panda & co ");
    ASSERT_TRUE(hits.ok()) << hits.error();
    // An object with no known members is a success with no hits, not an error.
    EXPECT_TRUE(hits->empty());
    const test::FakeRequest seen = only_request();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target,
              "/?q=red+panda+%26+co&format=json&no_html=1&no_redirect=1&skip_disambig=1");
    EXPECT_EQ(seen.header("User-Agent"), "Kivoro/1.0 (+https://kivoro.app)");
}

TEST_F(WebSearch, BlankQuerySendsNothing) {
    // A blank query also gives an empty success, so a caller can't tell it from a search that
    // found nothing.
    Result<std::vector<LiveWebSearchResult>, std::string> hits = live_web_search(" \t\n ");
    ASSERT_TRUE(hits.ok());
    EXPECT_TRUE(hits->empty());
    EXPECT_TRUE(requests().empty());
}

TEST_F(WebSearch, AbstractFirstThenRelatedTopicsWithoutRepeats) {
    // Entries are taken in document order, and the topics of a group are listed at the place where
    // the group stands. Entries with a blank or missing address, with blank text, or that are not
    // objects are skipped without failing the search.
    script("/", FakeReply{200, R"({
        "Heading": "  Red panda ",
        "AbstractURL": " https://example.org/red-panda ",
        "AbstractText": " A small mammal. ",
        "RelatedTopics": [
            {"FirstURL": "https://example.org/red-panda", "Text": "Duplicate - of the abstract"},
            {"FirstURL": "https://example.org/a", "Text": " Ailurus -  The genus  "},
            {"Name": "Group", "Topics": [
                {"FirstURL": "https://example.org/b", "Text": "No separator here"},
                {"FirstURL": "  ", "Text": "blank address"},
                {"FirstURL": "https://example.org/c", "Text": "  "},
                {"FirstURL": "https://example.org/d", "Text": "Split - only - at the first"}
            ]},
            {"Text": "no address"},
            "not an object",
            {"FirstURL": "https://example.org/e", "Text": "E - five"},
            {"FirstURL": "https://example.org/f", "Text": "F - six"},
            {"FirstURL": "https://example.org/g", "Text": "G - seven"}
        ]})"});
    Result<std::vector<LiveWebSearchResult>, std::string> hits = live_web_search("panda");
    ASSERT_TRUE(hits.ok()) << hits.error();
    // Text is split at the first " - ", so "Split - only - at the first" gives the title "Split"
    // and keeps the second dash in the snippet; without a separator it is all title. The repeat of
    // the abstract's address is dropped, which works because addresses are trimmed first. The list
    // stops at six hits, the abstract included, so "G - seven" is left out.
    const std::vector<LiveWebSearchResult> expected = {
        {"Red panda", "https://example.org/red-panda", "A small mammal."},
        {"Ailurus", "https://example.org/a", "The genus"},
        {"No separator here", "https://example.org/b", ""},
        {"Split", "https://example.org/d", "only - at the first"},
        {"E", "https://example.org/e", "five"},
        {"F", "https://example.org/f", "six"},
    };
    EXPECT_EQ(hits.value(), expected);
}

TEST_F(WebSearch, AbstractTitleAndBlankAbstract) {
    // The three replies are used in order by the three calls below, so reordering the calls would
    // change what each one checks.
    script("/", {FakeReply{200, R"({"AbstractURL": "https://x.org", "Heading": 7})"},
                 FakeReply{200, R"({"AbstractURL": "https://x.org", "Heading": ""})"},
                 FakeReply{200, R"({"AbstractURL": "  ", "Heading": "H",
                                    "RelatedTopics": [{"FirstURL": "https://y.org", "Text": "Y"}]})"}});
    Result<std::vector<LiveWebSearchResult>, std::string> no_heading = live_web_search(" fox ");
    ASSERT_TRUE(no_heading.ok());
    // A heading that is not a string, here 7, is replaced by the trimmed query.
    EXPECT_EQ(no_heading.value(), (std::vector<LiveWebSearchResult>{{"fox", "https://x.org", ""}}));
    Result<std::vector<LiveWebSearchResult>, std::string> empty_heading = live_web_search("fox");
    ASSERT_TRUE(empty_heading.ok());
    // An empty heading is still a string, so it stays as an empty title and the query does not
    // take its place.
    EXPECT_EQ(empty_heading.value(), (std::vector<LiveWebSearchResult>{{"", "https://x.org", ""}}));
    Result<std::vector<LiveWebSearchResult>, std::string> blank = live_web_search("fox");
    ASSERT_TRUE(blank.ok());
    // A blank abstract address drops the abstract along with its heading, and the related topic
    // becomes the first hit.
    EXPECT_EQ(blank.value(), (std::vector<LiveWebSearchResult>{{"Y", "https://y.org", ""}}));
}

TEST_F(WebSearch, Failures) {
    script("/", {FakeReply{503, "busy", "text/plain"}, FakeReply{200, "<html>", "text/html"}});
    Result<std::vector<LiveWebSearchResult>, std::string> status = live_web_search("fox");
    ASSERT_FALSE(status.ok());
    // The message names the status but leaves out the body "busy", unlike the speech and
    // transcription errors.
    EXPECT_EQ(status.error(), "duckduckgo status 503 Service Unavailable");
    Result<std::vector<LiveWebSearchResult>, std::string> not_json = live_web_search("fox");
    ASSERT_FALSE(not_json.ok());
    EXPECT_TRUE(not_json.error().starts_with("error decoding response body: ")) << not_json.error();
    // This comes after the scripted calls because those need the server to answer.
    unreachable();
    Result<std::vector<LiveWebSearchResult>, std::string> refused = live_web_search("fox");
    EXPECT_FALSE(refused.ok());
}

TEST(WebResultLines, NumbersTitlesAndSnippets) {
    std::vector<LiveWebSearchResult> hits;
    for (int i = 1; i <= 7; ++i) {
        // Hit 2 has a blank snippet, which must add no second line. Hit 3 has outer spaces, which
        // must survive.
        hits.push_back({"T" + std::to_string(i), "https://h/" + std::to_string(i),
                        i == 2   ? "   "
                        : i == 3 ? " keep as stored "
                                 : ""});
    }
    // A snippet line is indented by three spaces; the fourth one before "keep" belongs to the
    // stored snippet. Seven hits with a limit of 5 give five lines.
    const std::vector<std::string> lines = web_result_lines(hits, 5, 0);
    const std::vector<std::string> expected = {"1. T1 — https://h/1", "2. T2 — https://h/2",
                                               "3. T3 — https://h/3\n    keep as stored ",
                                               "4. T4 — https://h/4", "5. T5 — https://h/5"};
    EXPECT_EQ(lines, expected);
    // The last argument shifts the numbers and not the hits: with 5, numbering starts at 6 but the
    // first line is still T1.
    EXPECT_EQ(web_result_lines(hits, 2, 5),
              (std::vector<std::string>{"6. T1 — https://h/1", "7. T2 — https://h/2"}));
}

TEST(WebSearchReply, TextsInBothLanguages) {
    AppConfig en;
    en.language = "en";
    AppConfig id;
    id.language = "id";
    const std::vector<LiveWebSearchResult> hits = {{"Fox", "https://f.org", "A fox."},
                                                   {"Den", "https://d.org", ""}};
    // The config is held by pointer, so en and id have to outlive the table.
    struct Case {
        const AppConfig* config;
        Result<std::vector<LiveWebSearchResult>> outcome;
        ToolReply expected;
    };
    // Three outcomes in two languages give six rows. The error detail goes into failure_log alone;
    // the user-facing text stays general, and failure_log is empty when the search worked but
    // found nothing.
    const Case cases[] = {
        {&en,
         hits,
         {"Here are live web search results for \"fox\":\n1. Fox — https://f.org\n   A fox.\n2. "
          "Den "
          "— https://d.org\n\nIf you want, I can summarize and compare the top sources.",
          "curious", std::nullopt}},
        {&id,
         hits,
         {"Ini hasil web search real-time untuk \"fox\":\n1. Fox — https://f.org\n   A fox.\n2. "
          "Den "
          "— https://d.org\n\nKalau mau, aku bisa ringkas dan bandingkan sumber terbaiknya.",
          "curious", std::nullopt}},
        {&en,
         std::vector<LiveWebSearchResult>{},
         {"I could not get web results yet. Try another keyword or be more specific.", "confused",
          std::nullopt}},
        {&id,
         std::vector<LiveWebSearchResult>{},
         {"Aku belum dapat hasil web-nya. Coba kata kunci lain atau lebih spesifik.", "confused",
          std::nullopt}},
        {&en,
         fail("duckduckgo status 500 Internal Server Error"),
         {"Web search is temporarily unavailable. Please check your internet connection and "
          "retry.",
          "confused", "live web search failed: duckduckgo status 500 Internal Server Error"}},
        {&id,
         fail("x"),
         {"Web search sedang tidak tersedia sementara. Cek koneksi internet lalu coba lagi.",
          "confused", "live web search failed: x"}},
    };
    for (const Case& c : cases) {
        const ToolReply reply = web_search_reply(c.outcome, *c.config, "fox");
        EXPECT_EQ(reply.reply, c.expected.reply);
        EXPECT_EQ(reply.mood, c.expected.mood);
        EXPECT_EQ(reply.failure_log, c.expected.failure_log);
    }
}

TEST(WebSearchReply, SixHitsListFive) {
    AppConfig en;
    en.language = "en";
    std::vector<LiveWebSearchResult> hits;
    // The titles are identical, so the address is what tells the hits apart.
    for (int i = 1; i <= 6; ++i) hits.push_back({"T", "https://h/" + std::to_string(i), ""});
    const std::string reply = web_search_reply(hits, en, "q").reply;
    EXPECT_NE(reply.find("5. T — https://h/5"), std::string::npos);
    // The search can return six hits while the reply lists five, so the sixth must not appear.
    EXPECT_EQ(reply.find("https://h/6"), std::string::npos);
}

}  // namespace
}  // namespace kivoro
