/*
 * Turns a search request or a search answer into a flat run of 32-bit words and back again. Each
 * encoder fills a Writer that appends words in a fixed order, and the matching decoder pulls them
 * through a Reader in the same order, so a change to one side must be made to the other. The
 * Reader checks what is left of the run before each read and keeps the first failure as text.
 * Decoders build a local value and hand it over only when the whole run has been accepted. The
 * cancel pointer of the search options is not written.
 */
#include "puzzle/SolverMessage.h"

namespace {

// Each run opens with its kind, so that a request is never read as an answer.
constexpr uint32_t kRequestTag = 0x56535131;  // "VSQ1"
constexpr uint32_t kResultTag = 0x56535231;   // "VSR1"

class Writer {
public:
    void Word(uint32_t value) { words.push_back(value); }
    // Negative values survive the trip: -1 goes out as 0xffffffff, and Reader::Int turns it back
    // into -1.
    void Int(int value) { Word(static_cast<uint32_t>(value)); }
    // Low half first, as Reader::Wide expects: 0x100000002 becomes the words 2 and 1.
    void Wide(uint64_t value) {
        Word(static_cast<uint32_t>(value));
        Word(static_cast<uint32_t>(value >> 32));
    }
    // Layers, rows and values each with their count: a grid travels with its exact shape,
    // whatever it is, and the solver judges it as it would here.
    void Grid(const LevelArray3D& grid) {
        Word(static_cast<uint32_t>(grid.layers.size()));
        for (const auto& layer : grid.layers) {
            Word(static_cast<uint32_t>(layer.size()));
            for (const auto& row : layer) {
                Word(static_cast<uint32_t>(row.size()));
                for (int32_t value : row) Int(value);
            }
        }
    }
    // The byte length, then the bytes four to a word with the first in the lowest bits; a last
    // partial word is padded with zeros. "abcde" becomes 5, 0x64636261, 0x65. The cast through
    // unsigned char keeps a negative char from sign-extending over its neighbours' bits.
    void Text(const std::string& text) {
        Word(static_cast<uint32_t>(text.size()));
        for (std::size_t i = 0; i < text.size(); i += 4) {
            uint32_t word = 0;
            for (std::size_t j = 0; j < 4 && i + j < text.size(); ++j)
                word |= static_cast<uint32_t>(static_cast<unsigned char>(text[i + j])) << (8 * j);
            Word(word);
        }
    }
    std::vector<uint32_t> words;
};

// Reads a run in place without copying it, so the words must outlive the Reader. A null pointer
// counts as an empty run, and the first read then fails. at_ never passes count_, which is why
// count_ - at_ cannot wrap in the size checks.
class Reader {
public:
    Reader(const uint32_t* words, std::size_t count) : words_(words), count_(words ? count : 0) {}

    bool Word(uint32_t& value) {
        if (at_ >= count_) return Fail("it ends early");
        value = words_[at_++];
        return true;
    }
    bool Int(int& value) {
        uint32_t word = 0;
        if (!Word(word)) return false;
        value = static_cast<int32_t>(word);
        return true;
    }
    bool Wide(uint64_t& value) {
        uint32_t low = 0, high = 0;
        if (!Word(low) || !Word(high)) return false;
        value = low | (static_cast<uint64_t>(high) << 32);
        return true;
    }
    // A count of things of at least `wordsEach` words each: more than the rest of the run
    // could hold is refused before anything is made for it.
    bool Count(uint32_t& count, std::size_t wordsEach) {
        if (!Word(count)) return false;
        // Dividing the remaining words avoids the overflow that count * wordsEach could cause.
        // With 13 words left and 6 per item, a count of 2 passes and 3 is refused.
        if (wordsEach > 0 && count > (count_ - at_) / wordsEach)
            return Fail("a count is larger than what follows");
        return true;
    }
    bool Grid(LevelArray3D& grid) {
        uint32_t layers = 0;
        // One word per layer is the least possible, since even an empty layer carries its row
        // count; the same holds for rows below.
        if (!Count(layers, 1)) return false;
        grid.layers.assign(layers, {});
        for (auto& layer : grid.layers) {
            uint32_t rows = 0;
            if (!Count(rows, 1)) return false;
            layer.assign(rows, {});
            for (auto& row : layer) {
                uint32_t values = 0;
                if (!Count(values, 1)) return false;
                row.resize(values);
                for (int32_t& value : row) {
                    int v = 0;
                    if (!Int(v)) return false;
                    value = v;
                }
            }
        }
        return true;
    }
    bool Text(std::string& text) {
        uint32_t length = 0;
        if (!Word(length)) return false;
        // The sum is made in 64 bits, so a length near the 32-bit limit cannot wrap to a small
        // one. A length of 5 needs (5 + 3) / 4 = 2 words.
        if ((length + 3ull) / 4 > count_ - at_) return Fail("a text is longer than what follows");
        text.assign(length, '\0');
        for (uint32_t i = 0; i < length; i += 4) {
            uint32_t word = 0;
            // The result can be ignored because the check above has shown that these words are
            // there.
            Word(word);
            for (uint32_t j = 0; j < 4 && i + j < length; ++j)
                text[i + j] = static_cast<char>((word >> (8 * j)) & 0xff);
        }
        return true;
    }
    bool Tag(uint32_t expected, const char* what) {
        uint32_t tag = 0;
        if (!Word(tag)) return false;
        if (tag != expected) return Fail(std::string("it is no ") + what);
        return true;
    }
    bool End() { return at_ == count_ ? true : Fail("words are left over at its end"); }

    // Keeps only the first reason, and returns false so that a caller can fail and return in one
    // statement.
    bool Fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }
    std::string error;

private:
    const uint32_t* words_;
    std::size_t count_;
    std::size_t at_ = 0;
};

// These numbers are part of the message format and must mirror MethodWord; spelling them out keeps
// them independent of the enumerators' order.
bool MethodFrom(uint32_t word, SearchMethod& method) {
    switch (word) {
        case 0:
            method = SearchMethod::AStar;
            return true;
        case 1:
            method = SearchMethod::BreadthFirst;
            return true;
        case 2:
            method = SearchMethod::PlainBreadthFirst;
            return true;
        default:
            return false;
    }
}

uint32_t MethodWord(SearchMethod method) {
    switch (method) {
        case SearchMethod::AStar:
            return 0;
        case SearchMethod::BreadthFirst:
            return 1;
        case SearchMethod::PlainBreadthFirst:
            return 2;
    }
    // Reached only by a value outside the enumerators, which is sent as AStar.
    return 0;
}

bool StatusFrom(uint32_t word, SolveStatus& status) {
    switch (word) {
        case 0:
            status = SolveStatus::Solved;
            return true;
        case 1:
            status = SolveStatus::Unsolvable;
            return true;
        case 2:
            status = SolveStatus::Unknown;
            return true;
        case 3:
            status = SolveStatus::Refused;
            return true;
        default:
            return false;
    }
}

// The inverse of StatusFrom; a value outside the enumerators is sent as Refused.
uint32_t StatusWord(SolveStatus status) {
    switch (status) {
        case SolveStatus::Solved:
            return 0;
        case SolveStatus::Unsolvable:
            return 1;
        case SolveStatus::Unknown:
            return 2;
        case SolveStatus::Refused:
            return 3;
    }
    return 3;
}

}  // namespace

std::vector<uint32_t> EncodeSolveRequest(const SolveRequest& request) {
    Writer out;
    out.Word(kRequestTag);
    out.Int(request.maxLayerCount);
    out.Int(request.side);
    out.Wide(request.options.maxStates);
    out.Wide(request.options.maxBytes);
    out.Word(MethodWord(request.options.method));
    out.Wide(request.options.fingerprintMask);
    out.Grid(request.start);
    out.Grid(request.target);
    // The move is needed: returning a member of a local object would otherwise copy the vector.
    return std::move(out.words);
}

bool DecodeSolveRequest(const uint32_t* words, std::size_t count, SolveRequest& request, std::string& error) {
    Reader in(words, count);
    SolveRequest got;
    uint64_t maxBytes = 0;
    uint32_t method = 0;
    // The chain stops at the first failed read, so later fields are not read from a wrong
    // position. Its order is the one EncodeSolveRequest writes.
    bool ok = in.Tag(kRequestTag, "search request") && in.Int(got.maxLayerCount) && in.Int(got.side) &&
              in.Wide(got.options.maxStates) && in.Wide(maxBytes) && in.Word(method) &&
              in.Wide(got.options.fingerprintMask) && in.Grid(got.start) && in.Grid(got.target) && in.End();
    if (ok && !MethodFrom(method, got.options.method)) ok = in.Fail("its search method is unknown");
    // Matters where size_t is narrower than 64 bits: the cast below would otherwise cut the budget
    // silently.
    if (ok && maxBytes > SIZE_MAX) ok = in.Fail("its memory budget is larger than this program's memory");
    if (!ok) {
        error = "not a search request: " + in.error;
        return false;
    }
    got.options.maxBytes = static_cast<std::size_t>(maxBytes);
    // The caller's request is replaced only here, so a failed decode leaves it as it was.
    request = std::move(got);
    return true;
}

std::vector<uint32_t> EncodeSolveResult(const SolveResult& result) {
    Writer out;
    out.Word(kResultTag);
    out.Word(StatusWord(result.status));
    out.Wide(result.expanded);
    out.Wide(result.stored);
    out.Wide(result.peakBytes);
    out.Word(static_cast<uint32_t>(result.moves.size()));
    for (const Move& move : result.moves) {
        // Six words a move, from before to; DecodeSolveResult relies on both the number and the
        // order.
        for (const GridCell* cell : {&move.from, &move.to}) {
            out.Int(cell->x);
            out.Int(cell->y);
            out.Int(cell->layer);
        }
    }
    out.Text(result.reason);
    return std::move(out.words);
}

bool DecodeSolveResult(const uint32_t* words, std::size_t count, SolveResult& result, std::string& error) {
    Reader in(words, count);
    SolveResult got;
    uint32_t status = 0, moves = 0;
    uint64_t peakBytes = 0;
    // Counting six words to each move bounds the resize below by the length of the run.
    bool ok = in.Tag(kResultTag, "search answer") && in.Word(status) && in.Wide(got.expanded) &&
              in.Wide(got.stored) && in.Wide(peakBytes) && in.Count(moves, 6);
    if (ok) {
        got.moves.resize(moves);
        for (Move& move : got.moves) {
            // Once a read fails, ok stays false and the remaining passes read nothing.
            for (GridCell* cell : {&move.from, &move.to})
                ok = ok && in.Int(cell->x) && in.Int(cell->y) && in.Int(cell->layer);
        }
    }
    ok = ok && in.Text(got.reason) && in.End();
    if (ok && !StatusFrom(status, got.status)) ok = in.Fail("its status is unknown");
    if (!ok) {
        error = "not a search answer: " + in.error;
        return false;
    }
    got.peakBytes = static_cast<std::size_t>(peakBytes);
    result = std::move(got);
    return true;
}
