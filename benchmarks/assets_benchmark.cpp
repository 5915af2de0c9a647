// get_page of each embedded page against a plain Brotli decode of the same
// stream into a buffer of the right size: the difference is what the lookup
// and the growing buffer cost.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <string>
#include <vector>

#include "embedded_pages.h"

namespace {

// The provider is built once, on the first call, in a function-local static, so every benchmark
// shares it and building the assets stays outside the timed loops.
const vemmel::AssetProvider& provider() {
    static const auto assets = vemmel::embedded_assets(velstrand::embedded_pages());
    return *assets;
}

// The decoded size is read once before the loop, so bytes per second counts decoded bytes; for
// example, 1000 iterations of a 20000-byte page report 20000000 bytes.
void get_page(benchmark::State& state, std::string_view path) {
    const auto& assets = provider();
    const auto size = assets.get_page(path)->size();
    for (auto _ : state) {
        auto page = assets.get_page(path);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void plain_decode(benchmark::State& state, std::string_view path) {
    const auto* stored = velstrand::embedded_pages().pages.find(path);
    // A path the table lacks ends this benchmark with an error before `stored` is used.
    if (stored == nullptr) {
        state.SkipWithError("page not in the table");
        return;
    }
    // The buffer size comes from the provider's decoded page, so the baseline decodes into exactly
    // as many bytes as get_page returns and never needs to grow.
    const auto size = provider().get_page(path)->size();
    for (auto _ : state) {
        // The vector is made inside the loop, so each iteration pays for one allocation of the
        // exact size as well as the decode.
        std::vector<std::uint8_t> out(size);
        // BrotliDecoderDecompress takes the buffer's capacity through this variable and writes the
        // decoded size back into it.
        std::size_t decoded_size = out.size();
        const auto result = BrotliDecoderDecompress(stored->body.size(), stored->body.data(),
                                                    &decoded_size, out.data());
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void register_benchmarks() {
    // Two benchmarks are registered for each embedded page, both named by their prefix followed by
    // the page's path. Each lambda captures its own std::string copy of the path, so the path
    // stays alive after the loop ends.
    for (const auto& page : velstrand::embedded_pages().pages.entries) {
        const std::string path(page.key);
        benchmark::RegisterBenchmark(("get_page" + path).c_str(),
                                     [path](benchmark::State& state) { get_page(state, path); });
        benchmark::RegisterBenchmark(
            ("plain_decode" + path).c_str(),
            [path](benchmark::State& state) { plain_decode(state, path); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so anything left over is
    // unrecognised and ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
