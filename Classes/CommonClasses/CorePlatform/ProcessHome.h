// ProcessHome: the one home of the game's long-lived services: the event bus, the effect
// runner, the per-frame handler, the icons, the progress keeper, the settings, the sound
// manager, the texture paths, the level pack, the scene manager, the daily level and the
// bridges to the host. Each of them keeps the accessor it has always had
// (EventLocator::Inst(), sk::Ads::shared(), ...), and the accessor asks the home. The home
// makes a service the first time it is asked for (start-up asks in the order the game needs
// them, SceneManager::StartServices), keeps the order in which it made them, and takes them
// down in the reverse order: when the program ends, and when a test drops its world, so
// that the next test starts from fresh ones. A service asked for after the take-down is made afresh.
//
// A service is made with `new` and taken down with `delete`, or with Release() when it is
// a reference-counted engine object. Main thread only, like every service it holds.
// Depends on eng/object.h.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "eng/object.h"

class ProcessHome {
public:
    // The process's home; it is never destroyed itself, only emptied by TakeDown.
    static ProcessHome& Current();

    ProcessHome() = default;
    ProcessHome(const ProcessHome&) = delete;
    ProcessHome& operator=(const ProcessHome&) = delete;

    // The service of type T, made now when the home has none. A service that asks for
    // other services while it is made comes after them in the order.
    template <class T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        for (const void* key : making_) {
            if (key == Key<T>()) {
                std::fprintf(stderr, "ProcessHome: a service asks for itself while it is made\n");
                std::abort();
            }
        }
        making_.push_back(Key<T>());
        T* made = new T;
        making_.pop_back();
        entries_.push_back({Key<T>(), made, &Destroy<T>});
        return *made;
    }

    // The service of type T when the home has one, else null; makes nothing.
    template <class T>
    T* Find() const {
        for (const Entry& entry : entries_)
            if (entry.key == Key<T>()) return static_cast<T*>(entry.object);
        return nullptr;
    }

    // Takes the one service of type T down now, if there is one (a bridge's release).
    template <class T>
    void Drop() {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key != Key<T>()) continue;
            const Entry entry = *it;
            entries_.erase(it);
            entry.destroy(entry.object);
            return;
        }
    }

    // Takes every service down, the last made first. A service that another one asks for
    // while it goes is made again and taken down in turn.
    void TakeDown();

    int Count() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };

    // One address per service type.
    template <class T>
    static const void* Key() {
        static const char key = 0;
        return &key;
    }

    template <class T>
    static void Destroy(void* object) {
        if constexpr (std::is_base_of_v<eng::Object, T>) {
            static_cast<T*>(object)->Release();
        } else {
            delete static_cast<T*>(object);
        }
    }

    std::vector<Entry> entries_;
    std::vector<const void*> making_;
};
