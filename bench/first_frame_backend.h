// The SDL back end of the start-up programs: it stamps the time (first_frame_stamp.h)
// once the first frame is on the screen, after GL has finished drawing it.
// Depends on the SDL back end and GLESv2.
#pragma once

#include <GLES2/gl2.h>

#include "eng/sdl_backend.h"
#include "first_frame_stamp.h"

namespace firstframe {

class FirstFrameBackend : public eng::SdlBackend {
public:
    void Present() override {
        SdlBackend::Present();
        if (FramesPresented() == 1) {
            glFinish();
            PrintPresented();
        }
    }
};

}  // namespace firstframe
