#include "host/DesktopHost.h"

#include <thread>

#include "Bridges/Ads.h"
#include "Bridges/GameMetadata.h"
#include "Bridges/Helper.h"
#include "Bridges/HostEntryPoints.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/trace.h"
#include "host/WebLinks.h"

namespace host {
namespace {

constexpr const char* kStringType = "Ljava/lang/String;";

std::string Joined(const std::vector<std::string>& list) {
    std::string all;
    for (const std::string& item : list) all += (all.empty() ? "" : ",") + item;
    return all;
}

// A mail address the e-mail program can take as an argument: not empty, no spaces or
// controls, and not something it would read as an option.
bool IsAddress(const std::string& address) {
    if (address.empty() || address[0] == '-' || address.find('@') == std::string::npos) return false;
    for (char c : address) {
        if (static_cast<unsigned char>(c) <= 0x20) return false;
    }
    return true;
}

}  // namespace

DesktopHost::DesktopHost(HostSettings settings)
    : settings_(std::move(settings)),
      services_(
          [this](const std::string& url, std::function<void(bool, const std::string&)> done) {
              OpenLink(url, std::move(done));
          },
          gamemetadata::kStorePageLink) {
    RegisterMethods();
}

DesktopHost::~DesktopHost() {
    Uninstall();
}

void DesktopHost::Install() {
    if (installed_) return;
    installed_ = true;
    sk::SetHost(&seam_);
    sk::ServicesPackage::Install(&services_);
    gamemetadata::SetServiceSecrets(settings_.secrets);
    poller_ = eng::Runtime::Inst().AddFrameHandler(0, [this](float) { runner_.Poll(); });
}

void DesktopHost::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    eng::Runtime::Inst().RemoveFrameHandler(poller_);
    if (&sk::Host() == &seam_) sk::SetHost(nullptr);
    if (&sk::ServicesPackage::Current() == &services_) sk::ServicesPackage::Install(nullptr);
    if (VideoStandIn* video = Video()) video->Close();
}

void DesktopHost::RegisterMethods() {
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

// --- e-mail ---

bool DesktopHost::CanSendEmail() {
    const bool can = !ProgramRunner::Find(settings_.emailProgram).empty();
    eng::Trace::Emit("host", {{"method", "sharedCanSendEmail"}, {"result", can}});
    return can;
}

void DesktopHost::PresentEmailComposer(const std::string& text, const std::vector<std::string>& list,
                                       const std::string& subject, const std::string& body) {
    eng::Trace::Emit("host", {{"method", "sharedPresentEmailComposer"},
                              {"text", text},
                              {"list", Joined(list)},
                              {"subject", subject},
                              {"body", body}});
    // The desktop mailer takes a plain-text body; the game writes HTML.
    std::vector<std::string> args = {"--utf8", "--subject", subject, "--body", HtmlToPlainText(body)};
    for (const std::string& address : list) {
        if (IsAddress(address)) {
            args.push_back(address);
        } else {
            MY_LOG_WARNING("E-mail: an entry of the address list is not a mail address; it is left out");
        }
    }
    runner_.Start(settings_.emailProgram, args, [](bool ok, int status) {
        if (!ok) MY_LOG_WARNING("E-mail: the composer could not be opened (status %d)", status);
    });
}

// --- links ---

void DesktopHost::OpenLink(const std::string& link,
                           std::function<void(bool opened, const std::string& error)> done) {
    std::string why;
    std::optional<std::string> address = WebAddressFor(link, why);
    eng::Trace::Emit("host", {{"method", "openLink"}, {"url", link}, {"address", address.value_or("")}});
    if (!address) {
        MY_LOG_WARNING("Link not opened: %s", why.c_str());
        if (done) done(false, why);
        return;
    }
    const std::string program = settings_.openProgram;
    bool started = runner_.Start(program, {*address}, [done, program](bool ok, int status) {
        if (done) done(ok, ok ? std::string() : program + " ended with status " + std::to_string(status));
    });
    if (!started && done) done(false, "cannot start " + program);
}

void DesktopHost::OpenUrl(const std::string& url) {
    eng::Trace::Emit("host", {{"method", "sharedOpenUrl"}, {"url", url}});
    OpenLink(url, nullptr);
}

// --- dialogs ---

void DesktopHost::ShowDialogBox(const std::string& title, const std::string& message,
                                const std::string& button1, const std::string& button2,
                                const std::string& button3) {
    eng::Trace::Emit("host", {{"method", "sharedShowDialogBox"},
                              {"title", title},
                              {"message", message},
                              {"button1", button1},
                              {"button2", button2},
                              {"button3", button3}});
    // A button for each text given; the answer names the button as the game gave it.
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

// --- rewarded video ---

void DesktopHost::InitAdColony(const std::string& applicationId, const std::string& zoneId) {
    eng::Trace::Emit("host",
                     {{"method", "sharedInitAdColony"}, {"app_id", applicationId}, {"zone_id", zoneId}});
    appId_ = applicationId;
    zoneId_ = zoneId;
}

VideoStandIn* DesktopHost::Video() const {
    VideoStandIn* video = video_.get();
    // The runtime may have dropped its overlay (and the video with it) on a reset.
    return video && video->Parent() ? video : nullptr;
}

void DesktopHost::ShowRewardedVideo(int network) {
    eng::Trace::Emit("host", {{"method", "sharedShowRewardedVideo"}, {"network", network}});
    if (appId_.empty() || zoneId_.empty()) {
        MY_LOG_WARNING("No rewarded video: the video network was never configured");
        return;
    }
    if (Video()) {
        MY_LOG_WARNING("No second rewarded video: one is playing");
        return;
    }
    video_ = VideoStandIn::Show(network, videoSeconds_,
                                [this, network](bool watched) { VideoEnded(network, watched); });
}

void DesktopHost::VideoEnded(int network, bool watched) {
    video_ = nullptr;
    if (!watched) return;                                           // closed early: no reward
    const auto amount = static_cast<jint>(settings_.rewardAmount);  // the bits of an unsigned amount
    eng::Trace::Emit("host", {{"method", "sharedOnVideoRewardReceived"},
                              {"network", network},
                              {"amount", settings_.rewardAmount}});
    // A device's video network reports from a thread of its own; so does this one, so
    // the game always meets the reward the way it will on a device.
    std::thread reporter([network, amount] {
        Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(nullptr, nullptr, network, amount);
    });
    reporter.join();
}

DesktopHost& InstallDesktopHost() {
    static DesktopHost* host = new DesktopHost(ReadHostSettings());  // lives until the process ends
    host->Install();
    return *host;
}

}  // namespace host
