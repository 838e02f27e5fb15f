/*
 * Binds the host classes' static methods to a HostMethods object and holds the dialog and video
 * parts that native hosts share. A call comes in as a list of arguments, which a small handler
 * unpacks by position and passes to the virtual method. Answers go the other way: the dialog's
 * through the bridges' entry point, the video's through the callback its caller gave. Both arrive
 * after the starting call, so the callbacks carry their own copies of what they need.
 */
#include "host/HostMethods.h"

#include "Bridges/Ads.h"
#include "Bridges/Helper.h"
#include "Bridges/HostEntryPoints.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/runtime.h"
#include "eng/trace.h"

namespace host {

void RegisterHostMethods(sk::NativeHostSeam& seam, HostMethods& methods) {
    const std::string helper = sk::Helper::kHostClass;
    const std::string ads = sk::Ads::kHostClass;
    const std::string s = "Ljava/lang/String;";
    // The handlers copy this pointer, so the HostMethods object must outlive every call made
    // through the seam.
    HostMethods* m = &methods;
    seam.Register(helper, "sharedCanSendEmail", "()Z",
                  [m](const std::vector<sk::HostArg>&) { return m->CanSendEmail(); });
    // The signature spells out as a string, an array of strings and two more strings, returning
    // void. The handler's indexes follow that order, with the array in a[1].list, so change both
    // together.
    seam.Register(helper, "sharedPresentEmailComposer", "(" + s + "[" + s + s + s + ")V",
                  [m](const std::vector<sk::HostArg>& a) {
                      m->PresentEmailComposer(a[0].text, a[1].list, a[2].text, a[3].text);
                      // A void method has no result; false only satisfies the handler type, which
                      // returns a bool.
                      return false;
                  });
    seam.Register(helper, "sharedOpenUrl", "(" + s + ")V", [m](const std::vector<sk::HostArg>& a) {
        m->OpenUrl(a[0].text);
        return false;
    });
    seam.Register(helper, "sharedShowDialogBox", "(" + s + s + s + s + s + ")V",
                  [m](const std::vector<sk::HostArg>& a) {
                      m->ShowDialogBox(a[0].text, a[1].text, a[2].text, a[3].text, a[4].text);
                      return false;
                  });
    seam.Register(ads, "sharedInitAdColony", "(" + s + s + ")V", [m](const std::vector<sk::HostArg>& a) {
        m->InitAdColony(a[0].text, a[1].text);
        return false;
    });
    seam.Register(ads, "sharedShowRewardedVideo", "(I)V", [m](const std::vector<sk::HostArg>& a) {
        m->ShowRewardedVideo(a[0].number);
        return false;
    });
}

void ShowHostDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                       const std::string& button2, const std::string& button3) {
    eng::Trace::Emit("host", {{"method", "sharedShowDialogBox"},
                              {"title", title},
                              {"message", message},
                              {"button1", button1},
                              {"button2", button2},
                              {"button3", button3}});
    // A button for each text given; the answer names the button as the game gave it.
    std::vector<std::string> texts;
    // Maps a shown button back to its place in the call. With "Yes", "" and "No" the dialog shows
    // two buttons and slots is {0, 2}, so pressing the second answers 2, not 1.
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
        // An index outside the shown buttons, such as a negative one, is answered as button 0, so
        // the game still gets a valid number.
        const int button = pressed >= 0 && pressed < static_cast<int>(slots.size())
                               ? slots[static_cast<std::size_t>(pressed)]
                               : 0;
        eng::Trace::Emit("host", {{"method", "sharedOnDialogBoxCallback"}, {"button", button}});
        Java_com_morvickllc_skhelper_Helper_sharedOnDialogBoxCallback(nullptr, nullptr, button);
    });
}

void StandInVideos::Init(const std::string& applicationId, const std::string& zoneId) {
    eng::Trace::Emit("host",
                     {{"method", "sharedInitAdColony"}, {"app_id", applicationId}, {"zone_id", zoneId}});
    // A later call replaces both ids, and an empty one makes Show refuse to play again.
    appId_ = applicationId;
    zoneId_ = zoneId;
}

VideoStandIn* StandInVideos::Playing() const {
    VideoStandIn* video = video_.get();
    // The runtime may have dropped its overlay (and the video with it) on a reset.
    return video && video->Parent() ? video : nullptr;
}

void StandInVideos::Show(int network, float seconds, std::function<void(int network, bool watched)> ended) {
    eng::Trace::Emit("host", {{"method", "sharedShowRewardedVideo"}, {"network", network}});
    if (appId_.empty() || zoneId_.empty()) {
        MY_LOG_WARNING("No rewarded video: the video network was never configured");
        return;
    }
    if (Playing()) {
        MY_LOG_WARNING("No second rewarded video: one is playing");
        return;
    }
    // The callback captures this object, which must therefore outlive the video. Assigning also
    // replaces a video that has lost its parent but is still held.
    video_ = VideoStandIn::Show(network, seconds, [this, network, ended = std::move(ended)](bool watched) {
        // Letting go of the video may end this function object: nothing of it after.
        const auto done = ended;
        const int which = network;
        // Cleared before the callback runs, so that Playing gives null there and the callback may
        // start the next video.
        video_ = nullptr;
        if (done) done(which, watched);
    });
}

}  // namespace host
