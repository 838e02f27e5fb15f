// Social posting for the game through the games-services package's profile service:
// the sharing message to Facebook (through the network's story dialog) or to Twitter
// (posted at once), logging in first when the user is not logged in, and the store's
// rating page. Every profile event is logged; a Twitter post asked to show its result
// opens a message box when it finishes or fails.
//
// A post made while logged out waits, one per network, for the login it starts; a
// newer post replaces the waiting one, and a failed or cancelled login leaves it
// waiting for the next successful one. The Twitter keys are handed on, never logged.
// Depends on ServicesPackage.h, eng/object.h and the engine's message box. Main thread
// only: the package's events must arrive there too.
#pragma once

#include <string>

#include "CommonClasses/Ferrox/QFunction.h"

#include "Bridges/ServicesPackage.h"
#include "eng/object.h"

class ProcessHome;

namespace sk {

class SWProfile : public eng::Object, public ProfileEventHandler {
public:
    static SWProfile* shared();
    static void releaseShared();

    // Registers with the package's profile dispatcher and initialises the profile
    // service with Twitter's {"consumerKey", "consumerSecret"}.
    void init(const std::string& twitterConsumerKey, const std::string& twitterConsumerSecret);

    void postFacebook(const std::string& message, const std::string& link, const std::string& picture);
    void postTwitter(const std::string& message, const std::string& link, bool showResult);
    void openAppRatingPage();

    // What waits for a login (for tests and diagnostics).
    bool isFacebookPostPending() const { return facebookPostPending_; }
    bool isTwitterPostPending() const { return twitterPostPending_; }

    // --- profile events ---
    void onProfileInitialized() override;
    void onMarketRatingPageOpened() override;
    void onLoginStarted(Provider provider, const std::string& payload) override;
    void onLoginFailed(Provider provider, const std::string& error, const std::string& payload) override;
    void onLoginCancelled(Provider provider, const std::string& payload) override;
    void onLoginFinished(const UserProfile& profile, const std::string& payload) override;
    void onLogoutStarted(Provider provider) override;
    void onLogoutFinished(Provider provider) override;
    void onLogoutFailed(Provider provider, const std::string& error) override;
    void onGetContactsStarted(Provider provider, const std::string& payload) override;
    void onGetContactsFinished(Provider provider, const std::string& payload) override;
    void onGetContactsFailed(Provider provider, const std::string& error,
                             const std::string& payload) override;
    void onGetFeedStarted(Provider provider, const std::string& payload) override;
    void onGetFeedFinished(Provider provider, const std::string& payload) override;
    void onGetFeedFailed(Provider provider, const std::string& error, const std::string& payload) override;
    void onUserProfileUpdated(const UserProfile& profile) override;
    void onSocialActionStarted(Provider provider, SocialActionType action,
                               const std::string& payload) override;
    void onSocialActionHandedToPage(Provider provider, SocialActionType action,
                                    const std::string& payload) override;
    void onSocialActionFinished(Provider provider, SocialActionType action,
                                const std::string& payload) override;
    void onSocialActionFailed(Provider provider, SocialActionType action, const std::string& error,
                              const std::string& payload) override;

    ~SWProfile() override;

private:
    friend class ::ProcessHome;  // makes the one instance
    SWProfile() = default;
    // Runs a waiting post, taking it out of its slot first: the post it repeats
    // replaces the slot's contents while it runs.
    static void RunPending(QFunction<void()>& slot);

    bool facebookPostPending_ = false;
    QFunction<void()> pendingFacebookPost_;
    bool twitterPostPending_ = false;
    bool showTwitterResult_ = false;
    QFunction<void()> pendingTwitterPost_;

    ServicesPackage* registeredWith_ = nullptr;
};

}  // namespace sk
