#include "web/WebHost.h"

#include <emscripten.h>

#include "Bridges/GameMetadata.h"
#include "Bridges/HostEntryPoints.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/runtime.h"
#include "eng/trace.h"
#include "host/HostSettings.h"
#include "host/WebLinks.h"

namespace host {
namespace {

// The page's answers arrive in a plain C function that has no object, so they find the host here;
// while this is null they are dropped.
WebHost* g_host = nullptr;

// The separator is left out while the result is still empty: "a" and "b" with "," give "a,b", but
// an empty first item leaves no leading comma.
std::string Joined(const std::vector<std::string>& list, const char* between) {
    std::string all;
    for (const std::string& item : list) all += (all.empty() ? "" : between) + item;
    return all;
}

// A mail address as a mailto: link takes it: not empty, with an @, nothing that would
// end the address part or start the query.
bool IsAddress(const std::string& address) {
    if (address.empty() || address.find('@') == std::string::npos) return false;
    for (char c : address) {
        // Without the cast, bytes of 0x80 and up could be negative where char is signed and would
        // be refused as control characters. A comma is refused because the addresses are later
        // joined with commas.
        if (static_cast<unsigned char>(c) <= 0x20 || c == '?' || c == '&' || c == ',' || c == '#' || c == '%')
            return false;
    }
    return true;
}

// The page opens the address (kind "tab", "share" or "mail") and answers the request
// later through varnoth_web_host_answer.
// JavaScript, not C++:
// clang-format off
EM_JS(void, js_host_open, (int request, const char* kind, const char* address), {
    const page = Module["varnothPage"];
    const k = UTF8ToString(kind), a = UTF8ToString(address);
    if (page && page.hostOpen) {
        page.hostOpen(request, k, a);
    } else {
        // This answer comes before js_host_open returns, so callers must have stored their
        // callback first.
        Module["_varnoth_web_host_answer"](request, 0, 0);
    }
});
// clang-format on

bool IsSharePage(const std::string& address) {
    return address.rfind("https://www.facebook.com/sharer/", 0) == 0 ||
           address.rfind("https://twitter.com/intent/tweet", 0) == 0;
}

}  // namespace

WebHost::WebHost()
    : services_([this](const std::string& url, Done done) { OpenLink(url, std::move(done)); },
                gamemetadata::kStorePageLink) {
    RegisterHostMethods(seam_, *this);
}

WebHost::~WebHost() {
    Uninstall();
}

void WebHost::Install() {
    if (installed_) return;
    installed_ = true;
    g_host = this;
    sk::SetHost(&seam_);
    sk::ServicesPackage::Install(&services_);
}

// Each global is cleared only if it still points to this host, so one installed later by another
// host stays in place.
void WebHost::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    if (g_host == this) g_host = nullptr;
    if (&sk::Host() == &seam_) sk::SetHost(nullptr);
    if (&sk::ServicesPackage::Current() == &services_) sk::ServicesPackage::Install(nullptr);
    if (VideoStandIn* video = videos_.Playing()) video->Close();
}

bool WebHost::CanSendEmail() {
    eng::Trace::Emit("host", {{"method", "sharedCanSendEmail"}, {"result", true}});
    return true;
}

void WebHost::PresentEmailComposer(const std::string& text, const std::vector<std::string>& list,
                                   const std::string& subject, const std::string& body) {
    eng::Trace::Emit("host", {{"method", "sharedPresentEmailComposer"},
                              {"text", text},
                              {"list", Joined(list, ",")},
                              {"subject", subject},
                              {"body", body}});
    // If every entry is refused, the composer still opens, with no recipient.
    std::vector<std::string> addresses;
    for (const std::string& address : list) {
        if (IsAddress(address)) {
            addresses.push_back(address);
        } else {
            MY_LOG_WARNING("E-mail: an entry of the address list is not a mail address; it is left out");
        }
    }
    // A mail program takes a plain-text body; the game writes HTML.
    const std::string mail = "mailto:" + Joined(addresses, ",") + "?subject=" + UrlEncode(subject) +
                             "&body=" + UrlEncode(HtmlToPlainText(body));
    const int request = nextRequest_++;
    waiting_[request] = [](bool opened, const std::string& error) {
        if (!opened) MY_LOG_WARNING("E-mail: the composer could not be opened (%s)", error.c_str());
    };
    js_host_open(request, "mail", mail.c_str());
}

// A refused link calls `done` before this returns; an accepted one calls it from Answer.
void WebHost::OpenLink(const std::string& link, Done done) {
    std::string why;
    std::optional<std::string> address = WebAddressFor(link, why);
    eng::Trace::Emit("host", {{"method", "openLink"}, {"url", link}, {"address", address.value_or("")}});
    if (!address) {
        MY_LOG_WARNING("Link not opened: %s", why.c_str());
        if (done) done(false, why);
        return;
    }
    const int request = nextRequest_++;
    // `done` may be empty, as from OpenUrl; Answer checks before calling it.
    waiting_[request] = std::move(done);
    js_host_open(request, IsSharePage(*address) ? "share" : "tab", address->c_str());
}

// An unknown number, or a second answer to the same request, does nothing. The callback is moved
// out and its entry erased before it runs, so it can open another link and change the map safely.
void WebHost::Answer(int request, bool opened, const std::string& error) {
    auto it = waiting_.find(request);
    if (it == waiting_.end()) return;
    Done done = std::move(it->second);
    waiting_.erase(it);
    eng::Trace::Emit("host",
                     {{"method", "opened"}, {"request", request}, {"opened", opened}, {"error", error}});
    if (done) done(opened, error);
}

void WebHost::OpenUrl(const std::string& url) {
    eng::Trace::Emit("host", {{"method", "sharedOpenUrl"}, {"url", url}});
    OpenLink(url, nullptr);
}

void WebHost::ShowDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                            const std::string& button2, const std::string& button3) {
    ShowHostDialogBox(title, message, button1, button2, button3);
}

void WebHost::InitAdColony(const std::string& applicationId, const std::string& zoneId) {
    videos_.Init(applicationId, zoneId);
}

void WebHost::ShowRewardedVideo(int network) {
    videos_.Show(network, VideoStandIn::kDefaultSeconds,
                 [this](int shown, bool watched) { VideoEnded(shown, watched); });
}

void WebHost::VideoEnded(int network, bool watched) {
    if (!watched) return;  // closed early: no reward
    const unsigned amount = HostSettings{}.rewardAmount;
    eng::Trace::Emit("host",
                     {{"method", "sharedOnVideoRewardReceived"}, {"network", network}, {"amount", amount}});
    // The entry point hands the reward to the main thread's queue, as from a device's
    // video thread; a page has only this one.
    Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(nullptr, nullptr, network,
                                                              static_cast<jint>(amount));
}

WebHost& InstallWebHost() {
    // Never deleted, so the destructor does not run at exit; a repeated call returns the same
    // host, and Install does nothing if it is still installed.
    static WebHost* host = new WebHost();  // lives until the page closes
    host->Install();
    return *host;
}

}  // namespace host

// The page's answer to a request to open something.
extern "C" EMSCRIPTEN_KEEPALIVE void varnoth_web_host_answer(int request, int opened, const char* error) {
    if (host::g_host) host::g_host->Answer(request, opened != 0, error ? error : "");
}
