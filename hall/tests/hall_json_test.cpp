// The hall's JSON strings and names: whatever bytes a name or a reason
// holds, the text is valid UTF-8 JSON that cannot end a string or a script.
#include <gtest/gtest.h>

#include "hall/json.h"
#include "hall/page.h"
#include "hall/worker.h"

namespace {

TEST(Json, TextsAreEscapedWhateverTheyHold) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"ZOE", "\"ZOE\""},
        {"O'B\"\\", "\"O'B\\\"\\\\\""},
        {"</script>", "\"\\u003c/script\\u003e\""},
        {"a\nb\x01", "\"a\\u000ab\\u0001\""},
        {"\xc3\x89t\xc3\xa9", "\"\xc3\x89t\xc3\xa9\""},  // UTF-8 passes
        {"\xe2\x96\x88", "\"\xe2\x96\x88\""},            // three bytes
        {"\x80z", "\"\\u0080z\""},                       // a lone continuation byte
        {"\xc3", "\"\\u00c3\""},                         // cut at the end
        {"\xc3(", "\"\\u00c3(\""},                       // not followed by a continuation
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},              // an overlong '/'
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"a b&c", "\"a b\\u0026c\""},                              // a space passes, & is escaped
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},              // four bytes
        {"\xf5\x80\x80\x80", "\"\\u00f5\\u0080\\u0080\\u0080\""},  // past Unicode
    };
    for (const Case& c : cases) EXPECT_EQ(JsonText(c.in), c.out) << c.in;
}

TEST(Json, NamesBecomeUtf8) {
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"ZOE", "ZOE"},
        {"\xc9T\xc9", "\xc3\x89T\xc3\x89"},
        {"\xff\x80", "\xc3\xbf\xc2\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameText(c.bytes), c.text);
        // Once text, a name goes into JSON unchanged.
        EXPECT_EQ(JsonText(NameText(c.bytes)), "\"" + c.text + "\"");
    }
}

// The worker's one line, read back as it was written; a garbled one refused.
TEST(Json, WorkerAnswersGoThroughTheirLine) {
    Verified ok;
    ok.score = -5;
    ok.level = 65535;
    ok.lives = 255;
    ok.passes = 42;
    ok.name = "A B\n\"";
    ok.play = "0123456789abcdef";
    ok.opening = "fedcba9876543210";
    Verified refused;
    refused.refusal = RefusalOutOfStep;
    refused.reason = "two\nlines";
    Verified back;
    ASSERT_TRUE(ParseWorkerAnswer(WorkerAnswer(ok), back));
    EXPECT_EQ(back.score, -5);
    EXPECT_EQ(back.level, 65535);
    EXPECT_EQ(back.lives, 255);
    EXPECT_EQ(back.name, ok.name);
    EXPECT_EQ(back.play, ok.play);
    EXPECT_EQ(back.opening, ok.opening);
    ASSERT_TRUE(ParseWorkerAnswer(WorkerAnswer(refused), back));
    EXPECT_EQ(back.refusal, RefusalOutOfStep);
    EXPECT_EQ(back.reason, "two lines");
    for (const char* line :
         {"", "ok", "ok 1 2 3 4", "ok 1 70000 3 4 -", "ok 1 2 300 4 -", "ok 1 2 3 4 4g",
          "ok 1 2 3 4 - 0123 -", "ok 1 2 3 4 - 0123456789abcdeg -", "ok 1 2 3 4 - 0123456789abcdef",
          "ok 1 2 3 4 - 0123456789abcdef 12", "refused", "refused nonsense why", "yes 1 2 3 4 -"})
        EXPECT_FALSE(ParseWorkerAnswer(line, back)) << line;
}

// The page's script: the player page's address goes in as a JSON string,
// which no address can end, and the names of the tables as text, never as
// markup.
TEST(Page, NothingSentOrConfiguredBecomesMarkup) {
    const std::string page = HallPage("/jouer/</script><script>alert(1)</script>&");
    EXPECT_NE(page.find("const playerPage = \"/jouer/\\u003c/script\\u003e"), std::string::npos);
    size_t scripts = 0;
    for (size_t at = page.find("</script>"); at != std::string::npos;
         at = page.find("</script>", at + 1))
        ++scripts;
    EXPECT_EQ(scripts, 1u) << "only the page's own script ends";
    for (const char* markup : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write"})
        EXPECT_EQ(page.find(markup), std::string::npos) << markup;
    EXPECT_NE(page.find("td.textContent = text;"), std::string::npos);
}

}  // namespace
