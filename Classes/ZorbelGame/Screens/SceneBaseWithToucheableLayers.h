// SceneBaseWithToucheableLayers: the scene of a screen made of touch layers (in the
// game, always one: the screen's layer). Its enter, leave and per-frame steps are
// passed to the layers in order, stopping at the first null entry. The scene owns its
// layers as children; the list only points at them.
//
// Every screen's static GetScene makes its layer with `new` (one reference) and
// returns GetSceneWithLayer(-1, layer), which takes that reference over.
// Depends on SceneBase, TouchableLayerBase, DebugLog.
#pragma once

#include <cstdint>
#include <vector>

#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "ZorbelGame/Screens/SceneBase.h"

class SceneBaseWithToucheableLayers : public SceneBase {
public:
    explicit SceneBaseWithToucheableLayers(int32_t sceneType) : SceneBase(sceneType) {}

    // A new scene (one reference, for the caller to hand to the scene manager) holding
    // `layer` as its child and first layer. The layer's creation reference passes to
    // the scene. The scene is named after the layer's class ("ZorbelMainMenuLayer").
    // Null, with one log line, without a layer or for a layer that already has a parent.
    static SceneBaseWithToucheableLayers* GetSceneWithLayer(int32_t sceneType, TouchableLayerBase* layer);

    void OnEnter() override;
    void OnLeave() override;
    void OnSchedule() override;
    void OnScreenResized() override;

    const std::vector<TouchableLayerBase*>& GetLayers() const { return layers_; }

private:
    std::vector<TouchableLayerBase*> layers_;
};
