// Points the engine's file lookup at a test's own asset root for the life of the
// object and puts the earlier root and search paths back afterwards.
//
//   testsupport::TempDir dir;
//   testsupport::ScopedAssetRoot assets(dir.path(), {"assets"});   // dir/assets/levels/...
#pragma once

#include <string>
#include <vector>

#include "eng/files.h"

namespace testsupport {

class ScopedAssetRoot {
public:
    ScopedAssetRoot(const std::string& root, const std::vector<std::string>& searchPaths)
        : savedRoot_(eng::Files::Inst().ResourceRoot()), savedPaths_(eng::Files::Inst().SearchPaths()) {
        eng::Files::Inst().SetResourceRoot(root);
        eng::Files::Inst().SetSearchPaths(searchPaths);
    }
    ~ScopedAssetRoot() {
        eng::Files::Inst().SetSearchPaths(savedPaths_);
        eng::Files::Inst().SetResourceRoot(savedRoot_);
    }
    ScopedAssetRoot(const ScopedAssetRoot&) = delete;
    ScopedAssetRoot& operator=(const ScopedAssetRoot&) = delete;

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

}  // namespace testsupport
