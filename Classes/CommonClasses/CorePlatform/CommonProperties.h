// CommonProperties: switches that start-up sets for the framework's image helpers:
// whether high-resolution images are loaded, and, on small screens, a node scale and a
// small-images flag. Nothing on the game's screens reads them; they are kept so that
// the helpers that do can ask. Class-wide values, no instances. Depends on nothing.
#pragma once

class CommonProperties {
public:
    CommonProperties() = delete;

    static bool IsLoadHDImages() { return ms_loadHDImages; }
    static void SetIsLoadHDImages(bool on) { ms_loadHDImages = on; }

    // 1 unless the screen is small (its shorter side at most 480 pixels): then 2.4.
    static float GetNodeScale() { return ms_nodeScale; }
    static void SetNodeScale(float scale) { ms_nodeScale = scale; }

    static bool IsSmallImages() { return ms_smallImages; }
    static void SetIsSmallImages(bool on) { ms_smallImages = on; }

private:
    static bool ms_loadHDImages;
    static float ms_nodeScale;
    static bool ms_smallImages;
};
