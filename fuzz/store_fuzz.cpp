// Fuzz target: the progress store opened on a file of any bytes. The store either
// takes the file as sound, or moves it aside whole (the moved file holds exactly the
// bytes that were there) and starts afresh; either way it then opens. Once it has
// taken a file, a value it reports committed reads back after the file is closed and
// opened again, and the file is not moved aside then: damage must be found before
// anything is written over it, never after a commit was reported.
#include <cstdint>
#include <filesystem>
#include <string>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/store.h"
#include "fuzz_check.h"

namespace {

std::string Folder() { return fuzzing::ScratchFolder() + "/store"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    std::filesystem::create_directories(Folder());
    const std::string path = Folder() + "/store.db";
    const std::string aside = path + ".damaged-1";
    FUZZ_CHECK(eng::Files::WriteAtomic(path, bytes), "the scratch folder takes the file");

    eng::Store store;
    FUZZ_CHECK(store.Open(path), "a file of any bytes ends in an open store");
    const bool movedAside = std::filesystem::exists(aside);
    if (movedAside) FUZZ_CHECK(eng::Files::Inst().ReadAll(aside) == bytes, "the moved file is the file as it was");
    FUZZ_CHECK(store.CanSave(), "the store takes commits");

    store.SetInt("fuzz.level", 1234);
    store.SetString("fuzz.name", "gems");
    const bool committed = store.Flush();
    store.Close();
    if (!committed) return 0;

    FUZZ_CHECK(store.Open(path), "the store opens again");
    FUZZ_CHECK(std::filesystem::exists(aside) == movedAside, "nothing is moved aside after a reported commit");
    FUZZ_CHECK(store.GetInt("fuzz.level", -1) == 1234, "a committed int reads back");
    FUZZ_CHECK(store.GetString("fuzz.name", "?") == "gems", "a committed string reads back");
    store.Close();
    return 0;
}
