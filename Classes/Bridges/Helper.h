// The bridge to four services of the device host that the engine does not offer:
// whether e-mail can be sent, the e-mail composer, opening a link, and a dialog box of
// up to three buttons whose answer comes back through the host's dialog entry point
// (HostEntryPoints.h), handed to the main thread before the callback runs.
// Host class "com/morvickllc/skhelper/Helper", reached through the host seam
// (HostSeam.h); a host without a method makes that call do nothing.
// Depends on HostSeam.h. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/QFunction.h"

namespace sk {

class Helper {
public:
    static constexpr const char* kHostClass = "com/morvickllc/skhelper/Helper";

    struct EmailInfo {
        std::string text;  // passed first; the game leaves it empty
        std::string subject;
        std::string body;               // HTML
        std::vector<std::string> list;  // a Java string array; the game leaves it empty
    };

    // The index of the pressed button, 0 for the first.
    enum DialogBoxButtons : int32_t { DialogBoxButton1 = 0, DialogBoxButton2 = 1, DialogBoxButton3 = 2 };

    static std::shared_ptr<Helper> shared();

    // False when the host says no or has no such method.
    bool canSendEmail();
    void presentEmailComposer(EmailInfo info);
    void openUrl(const std::string& url);

    // Keeps the callback (dropping an earlier dialog's, answered or not), then asks the
    // host to show the dialog. Empty button texts are sent as empty strings.
    void showDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                       const std::string& button2, const std::string& button3,
                       QFunction<void(DialogBoxButtons)> callback);
    void showDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                       const std::string& button2, QFunction<void(DialogBoxButtons)> callback);
    void showDialogBox(const std::string& title, const std::string& message, const std::string& button1,
                       QFunction<void(DialogBoxButtons)> callback);

    // Calls the kept callback, if any. It stays kept: a second answer calls it again.
    void onDialogBoxCallback(DialogBoxButtons button);

private:
    QFunction<void(DialogBoxButtons)> dialogCallback_;
};

}  // namespace sk
