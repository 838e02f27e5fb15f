// A search and its answer as words for another program: what is written reads back the
// same, shapes and odd values included, and a run that is not one (cut short, too long,
// of the other kind, claiming more than it holds) is refused with a reason, never read
// into a grid or an answer.
#include "puzzle/SolverMessage.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

SolveRequest SampleRequest() {
    SolveRequest request;
    request.start.Init(2, 3);
    request.start.Set(0, 1, 2, 5);
    request.start.Set(1, 1, 2, 7);
    request.target.Init(2, 3);
    request.target.Set(0, 0, 0, 5);
    // A ragged row and a value outside the colours: the solver refuses such a grid, and
    // must see it exactly as it was handed in to do so.
    request.target.layers[1][2].push_back(-4);
    request.maxLayerCount = 2;
    request.side = 3;
    request.options.maxStates = 5'000'000'000ull;
    request.options.maxBytes = 64u << 20;
    request.options.method = SearchMethod::PlainBreadthFirst;
    request.options.fingerprintMask = 0xF0F0'0000'FFFF'0001ull;
    return request;
}

SolveResult SampleResult() {
    SolveResult result;
    result.status = SolveStatus::Solved;
    result.moves = {{{1, 2, 1}, {0, 0, 1}}, {{2, 0, 0}, {1, 1, kFloorLayer + 1}}};
    result.expanded = 1ull << 40;
    result.stored = 12345;
    result.peakBytes = 3u << 20;
    result.reason = "seven\xc3\xa9";  // a length that is no multiple of four, bytes above 127
    return result;
}

TEST(SolverMessage, ARequestReadsBackAsItWasWritten) {
    const SolveRequest sent = SampleRequest();
    const std::vector<uint32_t> words = EncodeSolveRequest(sent);
    SolveRequest got;
    std::string error;
    ASSERT_TRUE(DecodeSolveRequest(words.data(), words.size(), got, error)) << error;
    EXPECT_EQ(got.start.layers, sent.start.layers);
    EXPECT_EQ(got.target.layers, sent.target.layers);
    EXPECT_EQ(got.maxLayerCount, 2);
    EXPECT_EQ(got.side, 3);
    EXPECT_EQ(got.options.maxStates, sent.options.maxStates);
    EXPECT_EQ(got.options.maxBytes, sent.options.maxBytes);
    EXPECT_EQ(got.options.method, SearchMethod::PlainBreadthFirst);
    EXPECT_EQ(got.options.fingerprintMask, sent.options.fingerprintMask);
    EXPECT_EQ(got.options.cancel, nullptr);
}

TEST(SolverMessage, AnAnswerReadsBackAsItWasWritten) {
    for (const SolveStatus status :
         {SolveStatus::Solved, SolveStatus::Unsolvable, SolveStatus::Unknown, SolveStatus::Refused}) {
        SolveResult sent = SampleResult();
        sent.status = status;
        const std::vector<uint32_t> words = EncodeSolveResult(sent);
        SolveResult got;
        std::string error;
        ASSERT_TRUE(DecodeSolveResult(words.data(), words.size(), got, error)) << error;
        EXPECT_EQ(got.status, status);
        EXPECT_EQ(got.moves, sent.moves);
        EXPECT_EQ(got.expanded, sent.expanded);
        EXPECT_EQ(got.stored, sent.stored);
        EXPECT_EQ(got.peakBytes, sent.peakBytes);
        EXPECT_EQ(got.reason, sent.reason);
    }
}

// Every prefix of a run is refused, as is a run with a word too many: a message cut
// short or run together with another is never half read.
TEST(SolverMessage, AnyRunCutShortOrRunOnIsRefused) {
    const std::vector<uint32_t> request = EncodeSolveRequest(SampleRequest());
    const std::vector<uint32_t> answer = EncodeSolveResult(SampleResult());
    std::string error;
    for (std::size_t n = 0; n < request.size(); ++n) {
        SolveRequest got;
        EXPECT_FALSE(DecodeSolveRequest(request.data(), n, got, error)) << n << " words";
    }
    for (std::size_t n = 0; n < answer.size(); ++n) {
        SolveResult got;
        EXPECT_FALSE(DecodeSolveResult(answer.data(), n, got, error)) << n << " words";
    }
    std::vector<uint32_t> longer = request;
    longer.push_back(0);
    SolveRequest got;
    EXPECT_FALSE(DecodeSolveRequest(longer.data(), longer.size(), got, error));
    EXPECT_NE(error.find("left over"), std::string::npos) << error;
}

TEST(SolverMessage, HostileRunsAreRefusedWithAReason) {
    const std::vector<uint32_t> request = EncodeSolveRequest(SampleRequest());
    const std::vector<uint32_t> answer = EncodeSolveResult(SampleResult());
    // Word positions: request 0 tag, 7 method, 10 the start's layer count; answer 1
    // status, 8 the move count, and the reason's length right after the moves.
    const std::size_t reasonAt = 9 + 6 * SampleResult().moves.size();
    struct Case {
        const char* what;
        bool isRequest;
        std::size_t at;
        uint32_t value;
        const char* said;
    } cases[] = {
        {"an answer read as a request", true, 0, 0x56535231, "no search request"},
        {"an unknown search method", true, 7, 9, "search method"},
        {"four billion layers", true, 10, 0xFFFFFFFFu, "count is larger"},
        {"a request read as an answer", false, 0, 0x56535131, "no search answer"},
        {"an unknown status", false, 1, 4, "status"},
        {"four billion moves", false, 8, 0xFFFFFFFFu, "count is larger"},
        {"a reason longer than the run", false, reasonAt, 0xFFFFFFF0u, "text is longer"},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = c.isRequest ? request : answer;
        ASSERT_LT(c.at, words.size()) << c.what;
        words[c.at] = c.value;
        std::string error;
        bool decoded;
        if (c.isRequest) {
            SolveRequest got;
            decoded = DecodeSolveRequest(words.data(), words.size(), got, error);
        } else {
            SolveResult got;
            got.reason = "untouched";
            decoded = DecodeSolveResult(words.data(), words.size(), got, error);
            EXPECT_EQ(got.reason, "untouched") << c.what << ": a refused answer leaves the result as it was";
        }
        EXPECT_FALSE(decoded) << c.what;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    SolveResult got;
    EXPECT_FALSE(DecodeSolveResult(nullptr, 5, got, error));
}

}  // namespace
