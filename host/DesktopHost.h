// The device host on the desktop: the static methods of the two host classes
// ("com/morvickllc/skhelper/Helper" and "com/morvickllc/skads/Ads") as native
// functions behind the bridges' host seam, and the games-services package.
//
//   sharedCanSendEmail          true when the e-mail program can be started
//   sharedPresentEmailComposer  starts it (no shell) with the subject and the body (as
//                               plain text) as separate arguments, the list as addresses;
//                               the first text, which the game leaves empty, has no place
//                               on the mailer's command line and is only traced
//   sharedOpenUrl               http and https links, and the store's own links mapped
//                               to its web address, go to the open program; any other
//                               scheme is refused with a log line
//   sharedShowDialogBox         the engine's dialog with a button per non-empty text;
//                               the pressed button's index (0 to 2, as the texts were
//                               given) comes back through the dialog entry point
//   sharedInitAdColony          records the network's two ids
//   sharedShowRewardedVideo     plays the stand-in video; watched to its end, it pays
//                               the reward amount through the reward entry point, from
//                               another thread, as a device's video network does
// Every call writes a "host" trace line with the method and its arguments. The
// programs are settings (HostSettings), so tests can put recording scripts in their
// place.
// Depends on the bridges (HostSeam, HostEntryPoints, ServicesPackage, GameMetadata),
// HostMethods, HostSettings, ProgramRunner, ServicesStandIn, VideoStandIn, WebLinks and
// the engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Bridges/HostSeam.h"
#include "eng/object.h"
#include "eng/runtime.h"
#include "host/HostMethods.h"
#include "host/HostSettings.h"
#include "host/ProgramRunner.h"
#include "host/ServicesStandIn.h"
#include "host/VideoStandIn.h"

namespace host {

class DesktopHost : public HostMethods {
public:
    explicit DesktopHost(HostSettings settings);
    ~DesktopHost() override;  // uninstalls itself
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Becomes the bridges' host and the games-services package, hands the secrets to
    // gamemetadata and collects finished programs once a frame. Before the launch hook.
    void Install();
    void Uninstall();

    // --- the host methods ---
    bool CanSendEmail() override;
    void PresentEmailComposer(const std::string& text, const std::vector<std::string>& list,
                              const std::string& subject, const std::string& body) override;
    void OpenUrl(const std::string& url) override;
    void ShowDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                       const std::string& button2, const std::string& button3) override;
    void InitAdColony(const std::string& applicationId, const std::string& zoneId) override;
    void ShowRewardedVideo(int network) override;

    // Opens a web link (as sharedOpenUrl does) and reports later whether the open
    // program took it. Used for the share and rating pages.
    void OpenLink(const std::string& link, std::function<void(bool opened, const std::string& error)> done);

    const HostSettings& Settings() const { return settings_; }
    ProgramRunner& Runner() { return runner_; }
    ServicesStandIn& Services() { return services_; }
    sk::NativeHostSeam& Seam() { return seam_; }
    // The video that is playing, or null.
    VideoStandIn* Video() const;
    const std::string& AdColonyAppId() const { return videos_.AppId(); }
    const std::string& AdColonyZoneId() const { return videos_.ZoneId(); }

    // How long the stand-in video plays, in seconds.
    void SetVideoSeconds(float seconds) { videoSeconds_ = seconds; }

private:
    void VideoEnded(int network, bool watched);

    HostSettings settings_;
    sk::NativeHostSeam seam_;
    ProgramRunner runner_;
    ServicesStandIn services_;
    StandInVideos videos_;
    float videoSeconds_ = VideoStandIn::kDefaultSeconds;
    eng::Runtime::HandlerId poller_ = 0;
    bool installed_ = false;
};

// The desktop program's one call, before the launch hook: reads the settings (the
// user's file and the environment) and installs a host that lives until the end.
DesktopHost& InstallDesktopHost();

}  // namespace host
