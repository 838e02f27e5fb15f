/*
 * Holds the one pointer that decides which package the wrappers talk to, falling back to a
 * do-nothing instance when it is null. Install only swaps the pointer: handlers stay registered
 * with the earlier package until the wrappers' init runs again.
 */
#include "Bridges/ServicesPackage.h"

namespace sk {
namespace {
ServicesPackage* g_installed = nullptr;
}

const char* ProviderName(Provider provider) {
    switch (provider) {
        case Provider::Facebook:
            return "facebook";
        case Provider::Twitter:
            return "twitter";
    }
    // Reached only by a value outside the enumerators; callers print the result with %s, so it
    // must not be null.
    return "unknown";
}

const char* SocialActionName(SocialActionType action) {
    switch (action) {
        case SocialActionType::UpdateStatus:
            return "UPDATE_STATUS";
        case SocialActionType::UpdateStory:
            return "UPDATE_STORY";
        case SocialActionType::UploadImage:
            return "UPLOAD_IMAGE";
        case SocialActionType::GetContacts:
            return "GET_CONTACTS";
        case SocialActionType::GetFeed:
            return "GET_FEED";
    }
    return "UNKNOWN";
}

ServicesPackage& ServicesPackage::Current() {
    static ServicesPackage absent;
    return g_installed ? *g_installed : absent;
}

void ServicesPackage::Install(ServicesPackage* package) {
    g_installed = package;
}

}  // namespace sk
