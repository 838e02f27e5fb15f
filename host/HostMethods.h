// The static methods of the two host classes ("com/morvickllc/skhelper/Helper" and
// "com/morvickllc/skads/Ads") as a native host implements them, registered on the
// bridges' seam in one place, and the parts every native host does alike: the dialog
// box on the engine's dialogs (its answer through the dialog entry point) and the
// stand-in rewarded video. The desktop host and the browser's implement the rest.
// Depends on the bridges (HostSeam, HostEntryPoints, Helper, Ads), VideoStandIn and the
// engine's dialogs and trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Bridges/HostSeam.h"
#include "eng/object.h"
#include "host/VideoStandIn.h"

namespace host {

class HostMethods {
public:
    virtual ~HostMethods() = default;
    virtual bool CanSendEmail() = 0;
    virtual void PresentEmailComposer(const std::string& text, const std::vector<std::string>& list,
                                      const std::string& subject, const std::string& body) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void ShowDialogBox(const std::string& title, const std::string& message,
                               const std::string& button1, const std::string& button2,
                               const std::string& button3) = 0;
    virtual void InitAdColony(const std::string& applicationId, const std::string& zoneId) = 0;
    virtual void ShowRewardedVideo(int network) = 0;
};

// Registers the six methods under the host classes' paths, names and signatures.
void RegisterHostMethods(sk::NativeHostSeam& seam, HostMethods& methods);

// sharedShowDialogBox: the engine's dialog with a button per non-empty text (one "OK"
// when all are empty); the pressed button's index (0 to 2, as the texts were given)
// comes back through the dialog entry point. Traces the call and the answer.
void ShowHostDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                       const std::string& button2, const std::string& button3);

// The rewarded-video network's ids and the stand-in video that plays for it, one at a
// time. Traces the calls; `ended` hears whether the video was watched to its end.
class StandInVideos {
public:
    void Init(const std::string& applicationId, const std::string& zoneId);
    // Plays the stand-in for `network`, unless the network was never configured or a
    // video is playing (a log line says which).
    void Show(int network, float seconds, std::function<void(int network, bool watched)> ended);
    VideoStandIn* Playing() const;
    const std::string& AppId() const { return appId_; }
    const std::string& ZoneId() const { return zoneId_; }

private:
    std::string appId_, zoneId_;
    eng::Held<VideoStandIn> video_;
};

}  // namespace host
