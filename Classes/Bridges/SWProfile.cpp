/*
 * Posts to Facebook and Twitter through the current package and logs the events that come back. A
 * post either goes out at once or, when the user is logged out, is stored as a closure beside a
 * pending flag while a login starts; onLoginFinished then runs the closure, which calls the same
 * post method again. Each network has its own flag and slot. init has to come first, since without
 * registration no events arrive here and a waiting post is not resumed.
 */
#include "Bridges/SWProfile.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include <utility>

#include "Bridges/ServiceLog.h"
#include "eng/runtime.h"

namespace sk {
namespace {

constexpr const char* kPrefix = "SWProfile:";

}  // namespace

SWProfile* SWProfile::shared() {
    return &ProcessHome::Current().Get<SWProfile>();
}

void SWProfile::releaseShared() {
    ProcessHome::Current().Drop<SWProfile>();
}

SWProfile::~SWProfile() {
    // Unregisters from the package init recorded, not from Current(), which may have changed
    // since. That package must still be alive here; if init never ran, the pointer is null and
    // nothing happens.
    if (registeredWith_) registeredWith_->RemoveProfileHandler(this);
}

void SWProfile::init(const std::string& twitterConsumerKey, const std::string& twitterConsumerSecret) {
    ServicesPackage& package = ServicesPackage::Current();
    // Leaving the earlier package first keeps a second init from registering this object twice.
    // Registration precedes InitProfile so that the handler is in place for the events that call
    // causes.
    if (registeredWith_) registeredWith_->RemoveProfileHandler(this);
    package.AddProfileHandler(this);
    registeredWith_ = &package;
    package.InitProfile({{Provider::Twitter,
                          {{"consumerKey", twitterConsumerKey}, {"consumerSecret", twitterConsumerSecret}}}});
}

void SWProfile::postFacebook(const std::string& message, const std::string& link,
                             const std::string& picture) {
    ServicesPackage& package = ServicesPackage::Current();
    if (package.IsLoggedIn(Provider::Facebook)) {
        package.OpenStoryDialog(Provider::Facebook, "", "", "", link, picture, message);
        // Clearing both flag and slot also discards an older post still waiting for a login. For a
        // resumed post the slot is already empty, but the flag is cleared only here.
        facebookPostPending_ = false;
        pendingFacebookPost_ = nullptr;
        return;
    }
    facebookPostPending_ = true;
    // The strings are captured by value because the caller's references may be gone when the login
    // finishes. The closure checks IsLoggedIn again when it runs: if that is still false, the post
    // is queued once more and another login starts.
    pendingFacebookPost_ = [this, message, link, picture] { postFacebook(message, link, picture); };
    package.Login(Provider::Facebook, "");
}

void SWProfile::postTwitter(const std::string& message, const std::string& link, bool showResult) {
    ServicesPackage& package = ServicesPackage::Current();
    if (package.IsLoggedIn(Provider::Twitter)) {
        package.UpdateStory(Provider::Twitter, message, "", "", "", link, "", "");
        twitterPostPending_ = false;
        // Setting this after UpdateStory is in time only because the package delivers a post's
        // result after the call has returned. A result arriving inside the call would be judged by
        // the previous post's choice.
        showTwitterResult_ = showResult;
        pendingTwitterPost_ = nullptr;
        return;
    }
    twitterPostPending_ = true;
    showTwitterResult_ = showResult;
    pendingTwitterPost_ = [this, message, link, showResult] { postTwitter(message, link, showResult); };
    package.Login(Provider::Twitter, "");
}

void SWProfile::openAppRatingPage() {
    ServicesPackage::Current().OpenAppRatingPage();
}

void SWProfile::RunPending(QFunction<void()>& slot) {
    // The local keeps the closure and its captured strings alive while it runs; the post method
    // assigns to the slot, which would otherwise destroy them in mid-call. The slot is emptied
    // before the call, not after, so that a post queued again during it is kept.
    QFunction<void()> post = std::move(slot);
    slot = nullptr;
    if (post) post();
}

// --- profile events ---

void SWProfile::onProfileInitialized() {
    ServiceLog("%s Profile has initialized", kPrefix);
}

void SWProfile::onMarketRatingPageOpened() {
    ServiceLog("%s Market rating page has opened", kPrefix);
}

void SWProfile::onLoginStarted(Provider provider, const std::string& payload) {
    ServiceLog("%s Login to %s has started (%s)", kPrefix, ProviderName(provider), payload.c_str());
}

void SWProfile::onLoginFailed(Provider provider, const std::string& error, const std::string& payload) {
    ServiceLog("%s Login to %s has failed: %s (%s)", kPrefix, ProviderName(provider), error.c_str(),
               payload.c_str());
}

void SWProfile::onLoginCancelled(Provider provider, const std::string& payload) {
    ServiceLog("%s Login to %s has cancelled (%s)", kPrefix, ProviderName(provider), payload.c_str());
}

void SWProfile::onLoginFinished(const UserProfile& profile, const std::string& payload) {
    ServiceLog("%s %s (%s)", kPrefix, "onLoginFinished", payload.c_str());
    // A waiting Twitter post is untouched by a Facebook login. When the Twitter login finishes,
    // postTwitter runs again, finds the user logged in, sends the story and clears
    // twitterPostPending_.
    if (profile.provider == Provider::Facebook && facebookPostPending_) RunPending(pendingFacebookPost_);
    if (profile.provider == Provider::Twitter && twitterPostPending_) RunPending(pendingTwitterPost_);
}

void SWProfile::onLogoutStarted(Provider provider) {
    ServiceLog("%s Logout from %s has started", kPrefix, ProviderName(provider));
}

void SWProfile::onLogoutFinished(Provider provider) {
    ServiceLog("%s Logout from %s has finished", kPrefix, ProviderName(provider));
}

void SWProfile::onLogoutFailed(Provider provider, const std::string& error) {
    ServiceLog("%s Logout from %s has FAILED: %s", kPrefix, ProviderName(provider), error.c_str());
}

void SWProfile::onGetContactsStarted(Provider provider, const std::string& payload) {
    ServiceLog("%s Get contacts from %s has started (%s)", kPrefix, ProviderName(provider), payload.c_str());
}

void SWProfile::onGetContactsFinished(Provider provider, const std::string& payload) {
    ServiceLog("%s Get contacts from %s has finished (%s)", kPrefix, ProviderName(provider), payload.c_str());
}

void SWProfile::onGetContactsFailed(Provider provider, const std::string& error, const std::string& payload) {
    ServiceLog("%s Get contacts from %s has FAILED: %s (%s)", kPrefix, ProviderName(provider), error.c_str(),
               payload.c_str());
}

void SWProfile::onGetFeedStarted(Provider provider, const std::string& payload) {
    ServiceLog("%s Get feed from %s has started (%s)", kPrefix, ProviderName(provider), payload.c_str());
}

void SWProfile::onGetFeedFinished(Provider provider, const std::string& payload) {
    ServiceLog("%s Get feed from %s has finished (%s)", kPrefix, ProviderName(provider), payload.c_str());
}

void SWProfile::onGetFeedFailed(Provider provider, const std::string& error, const std::string& payload) {
    ServiceLog("%s Get feed from %s has FAILED: %s (%s)", kPrefix, ProviderName(provider), error.c_str(),
               payload.c_str());
}

void SWProfile::onUserProfileUpdated(const UserProfile& profile) {
    ServiceLog("%s %s", kPrefix, "onUserProfileUpdatedEvent");
}

void SWProfile::onSocialActionStarted(Provider provider, SocialActionType action,
                                      const std::string& payload) {
    ServiceLog("%s Social action %s on %s has started (%s)", kPrefix, SocialActionName(action),
               ProviderName(provider), payload.c_str());
}

void SWProfile::onSocialActionFinished(Provider provider, SocialActionType action,
                                       const std::string& payload) {
    ServiceLog("%s Social action %s on %s has finished (%s)", kPrefix, SocialActionName(action),
               ProviderName(provider), payload.c_str());
    // Facebook actions, and Twitter actions other than UpdateStory, are only logged. The flag is
    // not reset here; it holds until the next postTwitter.
    if (provider == Provider::Twitter && action == SocialActionType::UpdateStory && showTwitterResult_) {
        eng::Runtime::Inst().GetDialogs().ShowMessage("Sharing message has been posted.", "Success!");
    }
}

void SWProfile::onSocialActionHandedToPage(Provider provider, SocialActionType action,
                                           const std::string& payload) {
    ServiceLog("%s Social action %s on %s has been handed to its web page (%s)", kPrefix,
               SocialActionName(action), ProviderName(provider), payload.c_str());
    // Nothing is posted yet: the page is where the player posts it, or not.
    if (provider == Provider::Twitter && action == SocialActionType::UpdateStory && showTwitterResult_) {
        eng::Runtime::Inst().GetDialogs().ShowMessage(
            "The Twitter page has opened in your browser: post the message from there.", "Share on Twitter");
    }
}

void SWProfile::onSocialActionFailed(Provider provider, SocialActionType action, const std::string& error,
                                     const std::string& payload) {
    ServiceLog("%s Social action %s on %s has FAILED: %s (%s)", kPrefix, SocialActionName(action),
               ProviderName(provider), error.c_str(), payload.c_str());
    // The error text goes to the log only; the player sees a fixed message.
    if (provider == Provider::Twitter && action == SocialActionType::UpdateStory && showTwitterResult_) {
        eng::Runtime::Inst().GetDialogs().ShowMessage("Posting sharing message has failed.", "Error!");
    }
}

}  // namespace sk
