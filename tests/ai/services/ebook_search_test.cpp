/*
 * Tests the ebook search from the HTTP request to the text shown to the user. The EbookSearch
 * tests script replies for the search path on a fake server, call fetch_ebook_references() and
 * check the request sent and the references or error returned. The reader tests pass JSON straight
 * to the parser, where each fault needs only one line. The reply tests need no server either: they
 * feed finished outcomes to ebook_reply() and compare the whole text in both languages.
 */
#include "ai/services/ebook_search.hpp"

#include <gtest/gtest.h>

#include "ai/text/search_replies.hpp"
#include "service_fixture.hpp"

namespace kivoro {
namespace {

using test::FakeReply;
using References = std::vector<EbookReference>;

class EbookSearch : public test::ServiceTest {
  protected:
    // The address the request was sent to, taken from its Host header. Links in the results start
    // with it, so the expected values cannot be written as constants. Use it after exactly one
    // request.
    std::string base() const { return "http://" + only_request().header("Host"); }
};

TEST_F(EbookSearch, SendsTheQueryAsDetectedWithoutUserAgent) {
    script("/search.json", FakeReply{200, R"({"docs": []})"});
    // The outer spaces are part of the test: the query is sent untrimmed, each space becomes "+"
    // and each real plus becomes "%2B", so " c++ & go " turns into "+c%2B%2B+%26+go+".
    Result<References, std::string> refs = fetch_ebook_references(" c++ & go ");
    ASSERT_TRUE(refs.ok()) << refs.error();
    // An empty list of documents is a success without results, not an error.
    EXPECT_TRUE(refs->empty());
    const test::FakeRequest seen = only_request();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/search.json?q=+c%2B%2B+%26+go+&limit=6&has_fulltext=true");
    EXPECT_EQ(seen.header("User-Agent").find("Kivoro"), std::string::npos);
}

TEST_F(EbookSearch, DocumentsBecomeReferences) {
    // The first two documents are dropped for a blank and a missing title, and "Fifth" because
    // four references are already filled. The others show the fallbacks: a missing or empty key, a
    // null or empty author list, and an archive list whose first entry is blank.
    script("/search.json", FakeReply{200, R"({"numFound": 9, "docs": [
        {"title": "  ", "key": "/works/OL0W"},
        {"key": "/works/OL00W"},
        {"title": " Rust in Action ", "key": " /works/OL1W ", "author_name": ["  ", " Tim McNamara "],
         "first_publish_year": 2021, "ia": ["", " rustinaction0000 ", "second"]},
        {"title": "No Key", "author_name": [], "first_publish_year": null, "ia": null,
         "extra": {"nested": [1, 2]}},
        {"title": "Old", "key": "", "author_name": null, "first_publish_year": -50},
        {"title": "Fourth", "key": "/works/OL4W", "author_name": ["A"]},
        {"title": "Fifth", "key": "/works/OL5W"}
    ]})"});
    Result<References, std::string> refs = fetch_ebook_references("rust  programming");
    ASSERT_TRUE(refs.ok()) << refs.error();
    const std::string host = base();
    // Title, key and archive id come back trimmed, but the author keeps its spaces: blank authors
    // are skipped and the first other one is taken as it is. Without a key the link leads to a
    // search for the query, where the double space becomes "++".
    const References expected = {
        {"Rust in Action", " Tim McNamara ", host + "/works/OL1W",
         host + "/details/rustinaction0000", 2021},
        {"No Key", "Unknown", host + "/search?q=rust++programming", std::nullopt, std::nullopt},
        {"Old", "Unknown", host + "/search?q=rust++programming", std::nullopt, -50},
        {"Fourth", "A", host + "/works/OL4W", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(refs.value(), expected);
}

TEST_F(EbookSearch, Failures) {
    // The replies are used up in order, one for each fetch below, so the calls and this list must
    // keep the same order.
    script("/search.json",
           {FakeReply{503, "busy", "text/plain"},
            FakeReply{200, R"({"docs": [{"title": "A", "first_publish_year": "1999"}]})"},
            FakeReply{200, R"({"numFound": 0})"}});
    Result<References, std::string> status = fetch_ebook_references("x");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "openlibrary status 503 Service Unavailable");
    Result<References, std::string> year_text = fetch_ebook_references("x");
    ASSERT_FALSE(year_text.ok());
    // One year given as text fails the whole reply; the document is not skipped, nor the year
    // treated as absent.
    EXPECT_TRUE(year_text.error().starts_with(
        "error decoding response body: invalid type: string \"1999\", expected i32"))
        << year_text.error();
    Result<References, std::string> no_docs = fetch_ebook_references("x");
    ASSERT_FALSE(no_docs.ok());
    // A missing list is an error, unlike the empty list that the first test accepts.
    EXPECT_TRUE(no_docs.error().starts_with("error decoding response body: missing field `docs`"))
        << no_docs.error();
}

// Calls the parser directly, so the messages lack the "error decoding response body" prefix that
// the fetch puts before them.
TEST(OpenLibraryReader, StrictFields) {
    struct Case {
        const char* text;
        const char* error_start;  // nullptr: reads
    };
    // A repeated field is refused rather than letting the last one win. The year 3000000000 is a
    // valid integer but exceeds the 32-bit maximum of 2147483647. Null is accepted for every field
    // of a document and refused for the list itself, and unknown fields such as "other" are
    // ignored.
    const Case cases[] = {
        {R"({"docs": [], "docs": []})", "duplicate field `docs`"},
        {R"({"docs": [{"title": "A", "title": "B"}]})", "duplicate field `title`"},
        {R"({"docs": [{"ia": "not a list"}]})", "invalid type: string \"not a list\""},
        {R"({"docs": [{"author_name": [1]}]})", "invalid type: integer `1`"},
        {R"({"docs": [{"first_publish_year": 3000000000}]})", "invalid value: integer"},
        {R"({"docs": null})", "invalid type: null"},
        {R"({})", "missing field `docs`"},
        {R"({"docs": [{"key": null, "title": null, "author_name": null, "ia": null,
                       "first_publish_year": null, "other": {}}]})",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result<OpenLibrarySearchResponse, std::string> read =
            read_open_library_search_response(c.text);
        if (c.error_start == nullptr) {
            ASSERT_TRUE(read.ok()) << read.error();
            // The document made of nulls is still kept by the parser; dropping untitled ones
            // happens later, in the fetch.
            ASSERT_EQ(read->docs.size(), 1u);
            EXPECT_FALSE(read->docs[0].key || read->docs[0].title || read->docs[0].author_name ||
                         read->docs[0].ia || read->docs[0].first_publish_year);
        } else {
            ASSERT_FALSE(read.ok());
            // Only the start is compared, so whatever follows in the message, such as a position,
            // may change freely.
            EXPECT_TRUE(read.error().starts_with(c.error_start)) << read.error();
        }
    }
}

TEST(EbookReply, TextsInBothLanguages) {
    AppConfig en;
    en.language = "en";
    // Only this config has a user name, so the Indonesian texts address the user by it and the
    // English ones say "friend".
    AppConfig id;
    id.language = "id";
    id.user_name = "Rani";
    const References refs = {
        {"Rust in Action", "Tim", "https://c/works/1", "https://a/details/r", 2021},
        {"No Year", "Unknown", "https://c/search?q=rust", std::nullopt, std::nullopt},
        {"Ancient", "Anon", "https://c/works/3", std::nullopt, -50},
    };
    // Shared by both languages, since the list itself is not translated. Numbering starts at 1, a
    // missing year is printed as "-", the year -50 keeps its sign, and the archive part appears
    // only when there is a link for it.
    const std::string entries =
        "1. Rust in Action — Tim (2021)\nOpen Library: https://c/works/1 | Archive: "
        "https://a/details/r\n\n2. No Year — Unknown (-)\nOpen Library: "
        "https://c/search?q=rust\n\n3. Ancient — Anon (-50)\nOpen Library: https://c/works/3";
    struct Case {
        const AppConfig* config;
        Result<References> outcome;
        ToolReply expected;
    };
    // Results, no results and failure, each in both languages. In a failure the cause goes into
    // the last field of the reply and stays out of the text the user reads.
    const Case cases[] = {
        {&en,
         refs,
         {"Sure friend, I found ebook references for \"rust\":\n\n" + entries +
              "\n\nIf you want, I can narrow this list by level (beginner/intermediate/advanced).",
          "focused", std::nullopt}},
        {&id,
         refs,
         {"Siap Rani, aku nemuin referensi ebook untuk \"rust\":\n\n" + entries +
              "\n\nKalau mau, aku bisa saring lagi berdasarkan level (pemula/menengah/lanjutan).",
          "focused", std::nullopt}},
        {&en,
         References{},
         {"I could not find a strong ebook match for \"rust\" yet, friend. Try a more specific "
          "topic or add author name.",
          "confused", std::nullopt}},
        {&id,
         References{},
         {"Aku belum nemu hasil ebook yang kuat untuk \"rust\", Rani. Coba topik lebih spesifik "
          "atau tambahkan nama penulis ya.",
          "confused", std::nullopt}},
        {&en,
         fail("openlibrary status 502 Bad Gateway"),
         {"I could not fetch ebook references right now. Please check internet and try again in "
          "a moment.",
          "confused", "ebook lookup failed: openlibrary status 502 Bad Gateway"}},
        {&id,
         fail("e"),
         {"Aku belum bisa ambil referensi ebook sekarang. Coba cek internet dulu lalu ulangi "
          "sebentar lagi.",
          "confused", "ebook lookup failed: e"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ebook_reply(c.outcome, *c.config, "rust"), c.expected);
    // A config left at its defaults answers in Indonesian and, without a user name, says "teman".
    AppConfig teman;
    EXPECT_EQ(build_ebook_reference_reply(teman, "x", {}).reply,
              "Aku belum nemu hasil ebook yang kuat untuk \"x\", teman. Coba topik lebih spesifik "
              "atau tambahkan nama penulis ya.");
}

}  // namespace
}  // namespace kivoro
