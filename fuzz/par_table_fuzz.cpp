// Fuzz target: the par table, the text file of the shipped levels' par that the game
// reads at start-up. A refused file leaves the table as it was; an accepted one holds
// at most kMaxParLines levels, each with a valid name, a par from 0 to kMaxPar and a
// fingerprint no other level has, each found by its fingerprint; and the table written
// back by the level tool's Format reads back as the same table.
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_check.h"
#include "puzzle/Par.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // A table already read, so that a refusal can be seen to leave it as it was.
    ParTable table;
    std::string error;
    FUZZ_CHECK(table.Parse("a.lvl 3 00000000000000ff\n", error), "the known table reads");
    const std::vector<ParEntry> before = table.Entries();

    if (!table.Parse(text, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal says why");
        FUZZ_CHECK(error.find('\n') == std::string::npos, "the reason is one line");
        FUZZ_CHECK(table.Entries() == before, "a refused file leaves the table as it was");
        return 0;
    }
    FUZZ_CHECK(text.size() <= kMaxParFileBytes, "a file over the size limit is refused");
    const std::vector<ParEntry>& entries = table.Entries();
    FUZZ_CHECK(entries.size() <= static_cast<size_t>(kMaxParLines), "no more levels than lines allowed");
    std::set<std::uint64_t> fingerprints;
    for (const ParEntry& entry : entries) {
        FUZZ_CHECK(!entry.name.empty() && entry.name.size() <= 64, "a name of 1 to 64 characters");
        FUZZ_CHECK(entry.par >= 0 && entry.par <= kMaxPar, "a par in its range");
        FUZZ_CHECK(fingerprints.insert(entry.fingerprint).second, "no fingerprint twice");
        FUZZ_CHECK(table.Find(entry.fingerprint) == entry.par, "each level is found by its fingerprint");
    }

    const std::string written = ParTable::Format(entries, error);
    FUZZ_CHECK(!written.empty(), "an accepted table can be written");
    ParTable again;
    FUZZ_CHECK(again.Parse(written, error), "a written table reads back");
    FUZZ_CHECK(again.Entries() == entries, "a written table reads back as the same table");
    return 0;
}
