// The device host in a browser: the static methods of the two host classes behind the
// bridges' host seam, as the desktop host has them, with the page doing what a
// program does on the desktop:
//   sharedCanSendEmail          true: a mailto: link always goes to the user's mailer
//   sharedPresentEmailComposer  a mailto: link with the addresses, the subject and the
//                               body as plain text
//   sharedOpenUrl               http and https links, and the store's own links mapped
//                               to its web address, open in a new tab; any other scheme
//                               is refused with a log line
//   sharedShowDialogBox         the engine's dialog, the pressed button through the
//                               dialog entry point (as on the desktop)
//   sharedInitAdColony, sharedShowRewardedVideo   the desktop's stand-in video
// The games-services package is the desktop's stand-in; its posts to a network go
// through the browser's share sheet (Web Share) where the browser has one, otherwise
// the network's share page opens in a new tab.
// Every call writes a "host" trace line with the method and its arguments, as on the
// desktop; the page's answers (a tab opened or blocked, a share done or dismissed) come
// back at a later frame.
// Depends on the bridges (HostSeam, HostEntryPoints, ServicesPackage, GameMetadata),
// the desktop host's HostMethods, ServicesStandIn, VideoStandIn and WebLinks, the engine
// and the page's script (site/varnoth-page.js).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Bridges/HostSeam.h"
#include "host/HostMethods.h"
#include "host/ServicesStandIn.h"
#include "host/VideoStandIn.h"

namespace host {

class WebHost : public HostMethods {
public:
    WebHost();
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Becomes the bridges' host and the games-services package. Before the launch hook.
    void Install();
    void Uninstall();

    bool CanSendEmail() override;
    void PresentEmailComposer(const std::string& text, const std::vector<std::string>& list,
                              const std::string& subject, const std::string& body) override;
    void OpenUrl(const std::string& url) override;
    void ShowDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                       const std::string& button2, const std::string& button3) override;
    void InitAdColony(const std::string& applicationId, const std::string& zoneId) override;
    void ShowRewardedVideo(int network) override;

    // Opens a web link in a new tab (a network's share page through the share sheet
    // when there is one) and reports at a later frame whether it went.
    using Done = std::function<void(bool opened, const std::string& error)>;
    void OpenLink(const std::string& link, Done done);

    // The page's answer to the request of that number.
    void Answer(int request, bool opened, const std::string& error);

private:
    void VideoEnded(int network, bool watched);

    sk::NativeHostSeam seam_;
    ServicesStandIn services_;
    StandInVideos videos_;
    std::map<int, Done> waiting_;  // requests the page has not answered yet
    int nextRequest_ = 1;
    bool installed_ = false;
};

// The web program's one call, before the launch hook: a host that lives until the end.
WebHost& InstallWebHost();

}  // namespace host
