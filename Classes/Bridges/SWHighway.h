// The games-services package's cloud service, started with the game key and the
// environment key (this game keeps nothing on a server; the service only runs).
// The keys are handed on, never logged.
// Depends on ServicesPackage.h and eng/object.h. Main thread only.
#pragma once

#include <string>

#include "eng/object.h"

class ProcessHome;

namespace sk {

class SWHighway : public eng::Object {
public:
    static SWHighway* shared();
    static void releaseShared();

    // Starts the cloud service with the two keys in this order and no extra parameters.
    void init(const std::string& gameKey, const std::string& environmentKey);

private:
    friend class ::ProcessHome;  // makes the one instance
    SWHighway() = default;
};

}  // namespace sk
