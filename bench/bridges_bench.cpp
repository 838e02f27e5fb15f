// What a host call through the bridge costs on the desktop, against calling the host
// function directly in the same run: the dialog box (five strings) and the e-mail
// composer (four strings and a list) through sk::Helper and the native seam, with a
// host function that only looks at its arguments. Also the UTF-8 to modified UTF-8
// conversion every string gets on its way to Java, against a plain copy of the same
// text. Run with, e.g.,
//   bridges_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//                 --benchmark_report_aggregates_only=true
// and compare the medians.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Bridges/Helper.h"
#include "Bridges/HostSeam.h"

namespace {

const std::string kS = "Ljava/lang/String;";
const std::string kBody =
    "I discovered an awesome game called <a "
    "href=\"https://play.google.com/store/apps/details?id=com.morvickllc."
    "varnoth_gems\">Varnoth</a> today. You can download it right now.";

// What the host functions do with their arguments: enough that nothing is optimised away.
std::size_t g_seen = 0;
bool Look(const std::vector<sk::HostArg>& args) {
    for (const auto& arg : args) g_seen += arg.text.size() + arg.list.size();
    return false;
}

void BM_DialogDirect(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<sk::HostArg> args = {sk::HostArg::Text(""), sk::HostArg::Text("Get points?"),
                                         sk::HostArg::Text("Yes"), sk::HostArg::Text("No"),
                                         sk::HostArg::Text("")};
        benchmark::DoNotOptimize(Look(args));
    }
}
BENCHMARK(BM_DialogDirect);

void BM_DialogThroughTheBridge(benchmark::State& state) {
    sk::NativeHostSeam seam;
    seam.Register(sk::Helper::kHostClass, "sharedShowDialogBox", "(" + kS + kS + kS + kS + kS + ")V", &Look);
    sk::SetHost(&seam);
    auto helper = sk::Helper::shared();
    for (auto _ : state)
        helper->showDialogBox("", "Get points?", "Yes", "No", [](sk::Helper::DialogBoxButtons) {});
    sk::SetHost(nullptr);
}
BENCHMARK(BM_DialogThroughTheBridge);

void BM_EmailDirect(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<sk::HostArg> args = {sk::HostArg::Text(""), sk::HostArg::TextList({}),
                                         sk::HostArg::Text("Check out Varnoth!"), sk::HostArg::Text(kBody)};
        benchmark::DoNotOptimize(Look(args));
    }
}
BENCHMARK(BM_EmailDirect);

void BM_EmailThroughTheBridge(benchmark::State& state) {
    sk::NativeHostSeam seam;
    seam.Register(sk::Helper::kHostClass, "sharedPresentEmailComposer", "(" + kS + "[" + kS + kS + kS + ")V",
                  &Look);
    sk::SetHost(&seam);
    auto helper = sk::Helper::shared();
    for (auto _ : state) helper->presentEmailComposer({"", "Check out Varnoth!", kBody, {}});
    sk::SetHost(nullptr);
}
BENCHMARK(BM_EmailThroughTheBridge);

void BM_BodyCopied(benchmark::State& state) {
    for (auto _ : state) {
        std::string copy = kBody;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_BodyCopied);

void BM_BodyToModifiedUtf8(benchmark::State& state) {
    for (auto _ : state) {
        std::string converted = sk::ToModifiedUtf8(kBody);
        benchmark::DoNotOptimize(converted.data());
    }
}
BENCHMARK(BM_BodyToModifiedUtf8);

}  // namespace
