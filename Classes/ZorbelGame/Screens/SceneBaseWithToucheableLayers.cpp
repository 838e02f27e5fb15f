/*
 * Builds the scene around a single layer and relays the scene's steps to it. GetSceneWithLayer
 * fills the layer list once; the relays then walk it through plain pointers, good only while the
 * layer stays a child of the scene.
 */
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "CommonClasses/CorePlatform/DebugLog.h"

namespace {

// The class name of a layer as written in the code ("ZorbelMainMenuLayer"), so that a
// trace shows which screen came and went without every screen naming itself.
std::string ClassName(const TouchableLayerBase& layer) {
    const char* mangled = typeid(layer).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // A failed demangling falls back to the raw typeid name. The text is copied into the string
    // first, because the buffer came from malloc and is freed next; freeing null does nothing.
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}

}  // namespace

SceneBaseWithToucheableLayers* SceneBaseWithToucheableLayers::GetSceneWithLayer(int32_t sceneType,
                                                                                TouchableLayerBase* layer) {
    if (!layer) {
        MY_LOG_ERROR("GetSceneWithLayer: no layer to put in the scene");
        return nullptr;
    }
    if (layer->Parent()) {
        MY_LOG_ERROR("GetSceneWithLayer: the layer already has a parent; make a new one for each scene");
        return nullptr;
    }
    auto* scene = new SceneBaseWithToucheableLayers(sceneType);
    scene->SetName(ClassName(*layer));
    scene->AddChild(layer);
    // The layer already has its parent here, so initLayer can reach the scene, though GetLayers
    // does not list the layer yet. Releasing before AddChild could destroy it.
    layer->initLayer();
    layer->Release();  // the scene alone owns the layer now
    scene->layers_.push_back(layer);
    return scene;
}

void SceneBaseWithToucheableLayers::OnEnter() {
    for (TouchableLayerBase* layer : layers_) {
        if (!layer) break;
        layer->OnEnter();
    }
}

void SceneBaseWithToucheableLayers::OnLeave() {
    for (TouchableLayerBase* layer : layers_) {
        if (!layer) break;
        layer->OnLeave();
    }
}

void SceneBaseWithToucheableLayers::OnScreenResized() {
    for (TouchableLayerBase* layer : layers_) {
        if (!layer) break;
        layer->OnScreenResized();
    }
}

void SceneBaseWithToucheableLayers::OnSchedule() {
    for (TouchableLayerBase* layer : layers_) {
        if (!layer) break;
        layer->OnSchedule();
    }
}
