/*
 * Sends requests for e-mail, links and dialogs to static Java methods through Host(), and keeps
 * the callback of the newest dialog for the answer. The shorter showDialogBox overloads fill the
 * missing button texts with empty strings and end in the five-text one, which does the work. The
 * answer arrives separately in onDialogBoxCallback and carries only a button index, so it goes to
 * the newest callback whichever dialog was answered. Asking and answering must therefore use the
 * same object, the one shared() keeps in ProcessHome.
 */
#include "Bridges/Helper.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "Bridges/HostSeam.h"

namespace sk {

std::shared_ptr<Helper> Helper::shared() {
    std::shared_ptr<Helper>& instance = ProcessHome::Current().Get<std::shared_ptr<Helper>>();
    if (!instance) instance = std::make_shared<Helper>();
    return instance;
}

bool Helper::canSendEmail() {
    // The boolean is also false when the Java method threw, so found needs no test of its own.
    return Host().CallStatic(kHostClass, "sharedCanSendEmail", "()Z", {}).boolean;
}

void Helper::presentEmailComposer(EmailInfo info) {
    // The Java method takes the fields in another order than EmailInfo declares them. Three of the
    // four are strings, so the signature check would not notice two of them being swapped.
    Host().CallStatic(kHostClass, "sharedPresentEmailComposer",
                      "(Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      {HostArg::Text(std::move(info.text)), HostArg::TextList(std::move(info.list)),
                       HostArg::Text(std::move(info.subject)), HostArg::Text(std::move(info.body))});
}

void Helper::openUrl(const std::string& url) {
    Host().CallStatic(kHostClass, "sharedOpenUrl", "(Ljava/lang/String;)V", {HostArg::Text(url)});
}

void Helper::showDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                           const std::string& button2, const std::string& button3,
                           QFunction<void(DialogBoxButtons)> callback) {
    // Kept before the host is asked, so even a host without dialogs leaves the newest
    // callback in place.
    dialogCallback_ = std::move(callback);
    Host().CallStatic(
        kHostClass, "sharedShowDialogBox",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        {HostArg::Text(title), HostArg::Text(message), HostArg::Text(button1), HostArg::Text(button2),
         HostArg::Text(button3)});
}

void Helper::showDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                           const std::string& button2, QFunction<void(DialogBoxButtons)> callback) {
    showDialogBox(title, message, button1, button2, std::string(), std::move(callback));
}

void Helper::showDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                           QFunction<void(DialogBoxButtons)> callback) {
    showDialogBox(title, message, button1, std::string(), std::string(), std::move(callback));
}

void Helper::onDialogBoxCallback(DialogBoxButtons button) {
    if (!dialogCallback_) return;
    // A copy runs, so a callback that shows the next dialog (and so replaces the kept
    // callback) does not destroy itself while it runs.
    QFunction<void(DialogBoxButtons)> callback = dialogCallback_;
    callback(button);
}

}  // namespace sk
