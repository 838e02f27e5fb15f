/*
 * Answers a screenshot request without a renderer: nothing is written, and log, trace and result
 * say so.
 */
#include "eng/backend.h"

#include "eng/log.h"
#include "eng/trace.h"

namespace eng {

bool Backend::Screenshot(const std::string& path) {
    log::Console("screenshot " + path + " not written: this back end has no renderer", log::Priority::Warn);
    Trace::Emit("screenshot", {{"path", path}, {"written", false}});
    return false;
}

}  // namespace eng
