#include "WebHost.h"

#include <emscripten.h>

#include "Ads.h"
#include "DebugLog.h"
#include "GameMetadata.h"
#include "Helper.h"
#include "HostEntryPoints.h"
#include "HostSettings.h"
#include "WebLinks.h"
#include "eng/runtime.h"
#include "eng/trace.h"

namespace host {
namespace {

constexpr const char* kStringType = "Ljava/lang/String;";

WebHost* g_host = nullptr;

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
    RegisterMethods();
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

void WebHost::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    if (g_host == this) g_host = nullptr;
    if (&sk::Host() == &seam_) sk::SetHost(nullptr);
    if (&sk::ServicesPackage::Current() == &services_) sk::ServicesPackage::Install(nullptr);
    if (VideoStandIn* video = Video()) video->Close();
}

void WebHost::RegisterMethods() {
    const std::string helper = sk::Helper::kHostClass;
    const std::string ads = sk::Ads::kHostClass;
    const std::string s = kStringType;
    seam_.Register(helper, "sharedCanSendEmail", "()Z",
                   [this](const std::vector<sk::HostArg>&) { return CanSendEmail(); });
    seam_.Register(helper, "sharedPresentEmailComposer", "(" + s + "[" + s + s + s + ")V",
                   [this](const std::vector<sk::HostArg>& a) {
                       PresentEmailComposer(a[0].text, a[1].list, a[2].text, a[3].text);
                       return false;
                   });
    seam_.Register(helper, "sharedOpenUrl", "(" + s + ")V", [this](const std::vector<sk::HostArg>& a) {
        OpenUrl(a[0].text);
        return false;
    });
    seam_.Register(helper, "sharedShowDialogBox", "(" + s + s + s + s + s + ")V",
                   [this](const std::vector<sk::HostArg>& a) {
                       ShowDialogBox(a[0].text, a[1].text, a[2].text, a[3].text, a[4].text);
                       return false;
                   });
    seam_.Register(ads, "sharedInitAdColony", "(" + s + s + ")V", [this](const std::vector<sk::HostArg>& a) {
        InitAdColony(a[0].text, a[1].text);
        return false;
    });
    seam_.Register(ads, "sharedShowRewardedVideo", "(I)V", [this](const std::vector<sk::HostArg>& a) {
        ShowRewardedVideo(a[0].number);
        return false;
    });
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
    waiting_[request] = std::move(done);
    js_host_open(request, IsSharePage(*address) ? "share" : "tab", address->c_str());
}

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
    eng::Trace::Emit("host", {{"method", "sharedShowDialogBox"},
                              {"title", title},
                              {"message", message},
                              {"button1", button1},
                              {"button2", button2},
                              {"button3", button3}});
    std::vector<std::string> texts;
    std::vector<int> slots;
    const std::string given[] = {button1, button2, button3};
    for (int i = 0; i < 3; ++i) {
        if (given[i].empty()) continue;
        texts.push_back(given[i]);
        slots.push_back(i);
    }
    if (texts.empty()) {  // nothing to press would leave the player stuck
        texts.push_back("OK");
        slots.push_back(0);
    }
    eng::Runtime::Inst().GetDialogs().Show(title, message, texts, [slots](int pressed) {
        const int button = pressed >= 0 && pressed < static_cast<int>(slots.size())
                               ? slots[static_cast<std::size_t>(pressed)]
                               : 0;
        eng::Trace::Emit("host", {{"method", "sharedOnDialogBoxCallback"}, {"button", button}});
        Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback(nullptr, nullptr, button);
    });
}

void WebHost::InitAdColony(const std::string& applicationId, const std::string& zoneId) {
    eng::Trace::Emit("host",
                     {{"method", "sharedInitAdColony"}, {"app_id", applicationId}, {"zone_id", zoneId}});
    appId_ = applicationId;
    zoneId_ = zoneId;
}

VideoStandIn* WebHost::Video() const {
    VideoStandIn* video = video_.get();
    return video && video->Parent() ? video : nullptr;
}

void WebHost::ShowRewardedVideo(int network) {
    eng::Trace::Emit("host", {{"method", "sharedShowRewardedVideo"}, {"network", network}});
    if (appId_.empty() || zoneId_.empty()) {
        MY_LOG_WARNING("No rewarded video: the video network was never configured");
        return;
    }
    if (Video()) {
        MY_LOG_WARNING("No second rewarded video: one is playing");
        return;
    }
    video_ = VideoStandIn::Show(network, VideoStandIn::kDefaultSeconds,
                                [this, network](bool watched) { VideoEnded(network, watched); });
}

void WebHost::VideoEnded(int network, bool watched) {
    video_ = nullptr;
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
    static WebHost* host = new WebHost();  // lives until the page closes
    host->Install();
    return *host;
}

}  // namespace host

// The page's answer to a request to open something.
extern "C" EMSCRIPTEN_KEEPALIVE void varnoth_web_host_answer(int request, int opened, const char* error) {
    if (host::g_host) host::g_host->Answer(request, opened != 0, error ? error : "");
}
