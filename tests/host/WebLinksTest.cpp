// Which links the desktop host opens and where they lead, the share pages' encoding,
// and the e-mail body as the desktop mailer gets it.
#include "host/WebLinks.h"

#include <gtest/gtest.h>

#include <string>

#include "Bridges/GameMetadata.h"

namespace {

// Tests the text functions behind the desktop's links and mails with tables of input and expected
// output; no program is started and no page is opened. A link is either turned into the web
// address to open or refused with a reason, and the share pages and the plain-text mail body are
// compared whole. The tests share no state, so they can run in any order. A new rule is best
// covered by a new row with both its input and its exact result.
TEST(WebLinksTest, WebLinksOpenAsTheyAreStoreLinksAtTheStoresAddressAndNothingElse) {
    struct Case {
        std::string link;
        const char* address;  // null: refused
        const char* why;      // part of the reason for a refusal
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=com.morvickllc.varnoth_gems",
         "https://play.google.com/store/apps/details?id=com.morvickllc.varnoth_gems", ""},
        {"http://example.test/a b", nullptr, "spaces"},
        {"HTTPS://Example.test/Path", "HTTPS://Example.test/Path", ""},
        {"http://example.test", "http://example.test", ""},
        {gamemetadata::kMoreGamesLink, "https://play.google.com/store/search?q=pub%3AMorvickCo&c=apps", ""},
        {"market://details?id=com.morvickllc.varnoth_gems",
         "https://play.google.com/store/apps/details?id=com.morvickllc.varnoth_gems", ""},
        {"market://search?q=pub%3AMorvick%20Co&x=1",
         "https://play.google.com/store/search?q=pub%3AMorvick%20Co&c=apps", ""},
        {"market://details?id=", nullptr, "details?id="},
        {"market://launch?id=x", nullptr, "details?id="},
        {"file:///etc/passwd", nullptr, "\"file\""},
        {"javascript:alert(1)", nullptr, "\"javascript\""},
        {"mailto:a@b.test", nullptr, "\"mailto\""},
        {"-n", nullptr, "no scheme"},
        {"https:/etc/passwd", nullptr, "no host"},
        {"https://", nullptr, "no host"},
        {"https:///x", nullptr, "no host"},
        {"https://x.test/\nsecond", nullptr, "control"},
        {"", nullptr, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Fresh for each row, so a reason left by an earlier refusal cannot satisfy a later check.
        std::string why;
        auto address = host::WebAddressFor(c.link, why);
        if (c.address) {
            // Must be an ASSERT, because the next line reads the address and there is none after a
            // refusal.
            ASSERT_TRUE(address.has_value()) << why;
            EXPECT_EQ(*address, c.address);
        } else {
            // The address is read only when this check fails, which is just when there is one to
            // show.
            EXPECT_FALSE(address.has_value()) << *address;
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

TEST(WebLinksTest, SharePagesCarryTheMessageAndLinkPercentEncoded) {
    EXPECT_EQ(host::UrlEncode("a-z_0.9~"), "a-z_0.9~");
    // A space becomes %20 and not a plus sign, and é becomes two escapes because it is two bytes
    // in UTF-8, C3 and A9.
    EXPECT_EQ(host::UrlEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    const std::string message =
        "I discovered an awesome game called Varnoth today. You can download it right now.";
    const std::string link = "https://play.google.com/store/apps/details?id=com.morvickllc.varnoth_gems";
    // Only the & between the two parameters stays plain. The ? and = inside the link become %3F
    // and %3D, so the whole link remains the value of url.
    EXPECT_EQ(host::TwitterSharePage(message, link),
              "https://twitter.com/intent/"
              "tweet?text=I%20discovered%20an%20awesome%20game%20called%20Varnoth%20today."
              "%20You%20can%20download%20it%20right%20now.&url=https%3A%2F%2Fplay.google.com%2Fstore%2Fapps%"
              "2Fdetails"
              "%3Fid%3Dcom.morvickllc.varnoth_gems");
    // The arguments come in the other order here: the link first, then the message.
    EXPECT_EQ(
        host::FacebookSharePage(link, "a&b"),
        "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fplay.google.com%2Fstore%2Fapps%2Fdetails"
        "%3Fid%3Dcom.morvickllc.varnoth_gems&quote=a%26b");
}

TEST(WebLinksTest, TheHtmlBodyBecomesPlainText) {
    // A link's text is followed by its address in brackets, with &amp; in the address decoded to
    // &. The closing p and both forms of br become line breaks. A < followed by a space is not
    // taken for a tag, an anchor without href leaves just its text, and an unknown entity stays as
    // written.
    struct Case {
        std::string html;
        std::string text;
    } cases[] = {
        {"I discovered an awesome game called <a href=\"https://x.test/app?id=1&amp;b=2\">Varnoth</a> today.",
         "I discovered an awesome game called Varnoth (https://x.test/app?id=1&b=2) today."},
        {"<p>One</p><b>two</b><br>three<br/>&lt;four&gt; &quot;&#39;&amp;", "One\ntwo\nthree\n<four> \"'&"},
        {"<A HREF='https://x.test/Case'>Link</A>", "Link (https://x.test/Case)"},
        {"a < b and no tag", "a < b and no tag"},
        {"<a name=\"x\">no address</a>", "no address"},
        {"&unknown; stays", "&unknown; stays"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::HtmlToPlainText(c.html), c.text) << c.html;
}

}  // namespace
