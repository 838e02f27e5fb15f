// What the desktop host does with links and texts before it hands them to a program:
// which links it opens (http and https as they are, the store's own scheme mapped to
// the store's web address, nothing else), the networks' web share pages, percent
// encoding of query values, and an HTML e-mail body turned into plain text for the
// desktop mailer.
// Depends on the C++ library only.
#pragma once

#include <optional>
#include <string>

namespace host {

// Every byte but the unreserved ones (letters, digits, "-._~") as %XX.
std::string UrlEncode(const std::string& text);

// The web address to open for `link`, or nothing with the reason in `why`:
//   http://... and https://... as they are (with a host, without spaces or controls);
//   market://details?id=APP  -> https://play.google.com/store/apps/details?id=APP
//   market://search?q=QUERY  -> https://play.google.com/store/search?q=QUERY&c=apps
// Any other scheme is refused.
std::optional<std::string> WebAddressFor(const std::string& link, std::string& why);

// The networks' share pages for a message and a link.
std::string FacebookSharePage(const std::string& link, const std::string& message);
std::string TwitterSharePage(const std::string& message, const std::string& link);

// A link <a href="URL">TEXT</a> becomes "TEXT (URL)", <br> and </p> a line break, other
// tags are dropped and the entities &amp; &lt; &gt; &quot; &#39; &nbsp; are decoded.
std::string HtmlToPlainText(const std::string& html);

}  // namespace host
