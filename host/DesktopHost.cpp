#include "host/DesktopHost.h"

#include <thread>

#include "Bridges/GameMetadata.h"
#include "Bridges/HostEntryPoints.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/trace.h"
#include "host/WebLinks.h"

namespace host {
namespace {

// Used for the trace line only. An empty entry after a non-empty one keeps its comma: "a", "", "b"
// gives "a,,b".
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
        // Without the cast, bytes of 0x80 and up could be negative where char is signed, and would
        // be refused as controls.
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
    // The handlers keep a plain pointer to this object, so the seam may be called only while the
    // host lives.
    RegisterHostMethods(seam_, *this);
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
    // The handler captures this object, so Uninstall has to remove it before the host is
    // destroyed.
    poller_ = eng::Runtime::Inst().AddFrameHandler(0, [this](float) { runner_.Poll(); });
}

void DesktopHost::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    eng::Runtime::Inst().RemoveFrameHandler(poller_);
    // Another host or package may have been installed since; only our own is taken out, here and
    // on the next line.
    if (&sk::Host() == &seam_) sk::SetHost(nullptr);
    if (&sk::ServicesPackage::Current() == &services_) sk::ServicesPackage::Install(nullptr);
    if (VideoStandIn* video = Video()) video->Close();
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
    // A refused entry does not stop the mail: the composer still opens with the remaining
    // addresses, or with none.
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
    // A copy, because the callback below names the program in its error after this function has
    // returned.
    const std::string program = settings_.openProgram;
    bool started = runner_.Start(program, {*address}, [done, program](bool ok, int status) {
        if (done) done(ok, ok ? std::string() : program + " ended with status " + std::to_string(status));
    });
    // Reports a failed start, which relies on Start not running the callback when it returns
    // false; otherwise done would be called twice.
    if (!started && done) done(false, "cannot start " + program);
}

void DesktopHost::OpenUrl(const std::string& url) {
    // One game call leaves two trace lines, this one and OpenLink's, which adds the checked
    // address. No callback is passed, so a refusal shows only in the log.
    eng::Trace::Emit("host", {{"method", "sharedOpenUrl"}, {"url", url}});
    OpenLink(url, nullptr);
}

// --- dialogs ---

void DesktopHost::ShowDialogBox(const std::string& title, const std::string& message,
                                const std::string& button1, const std::string& button2,
                                const std::string& button3) {
    ShowHostDialogBox(title, message, button1, button2, button3);
}

// --- rewarded video ---

void DesktopHost::InitAdColony(const std::string& applicationId, const std::string& zoneId) {
    videos_.Init(applicationId, zoneId);
}

VideoStandIn* DesktopHost::Video() const {
    return videos_.Playing();
}

void DesktopHost::ShowRewardedVideo(int network) {
    videos_.Show(network, videoSeconds_, [this](int shown, bool watched) { VideoEnded(shown, watched); });
}

void DesktopHost::VideoEnded(int network, bool watched) {
    if (!watched) return;                                           // closed early: no reward
    // The trace below keeps the unsigned number: 4294967295 is traced as such but handed to the
    // game as -1.
    const auto amount = static_cast<jint>(settings_.rewardAmount);  // the bits of an unsigned amount
    eng::Trace::Emit("host", {{"method", "sharedOnVideoRewardReceived"},
                              {"network", network},
                              {"amount", settings_.rewardAmount}});
    // A device's video network reports from a thread of its own; so does this one, so
    // the game always meets the reward the way it will on a device.
    std::thread reporter([network, amount] {
        Java_com_morvickllc_skads_Ads_sharedOnVideoRewardReceived(nullptr, nullptr, network, amount);
    });
    // The caller waits here until the game has taken the reward, so the entry point must not
    // itself wait for the calling thread.
    reporter.join();
}

DesktopHost& InstallDesktopHost() {
    // Settings are read on the first call only; later calls get the same host, and Install does
    // nothing while it is installed.
    static DesktopHost* host = new DesktopHost(ReadHostSettings());  // lives until the process ends
    host->Install();
    return *host;
}

}  // namespace host
