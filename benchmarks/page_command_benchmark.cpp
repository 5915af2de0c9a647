#include <benchmark/benchmark.h>

#include "allocation_count.h"
#include "build_settings.h"
#include "config.h"
#include "grants.h"
#include "lib.h"
#include "testing/memory_backend.h"
#include "testing/running_loop.h"
#include "vemmel/access.h"
#include "vemmel/permissions.h"

namespace {

using vemmel::testing::MemoryBackend;

// Reports the allocations per iteration made since `before`.
void count_allocations(benchmark::State& state, std::size_t before) {
    const auto made = allocations_made() - before;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}

void BuildGrantTable(benchmark::State& state) {
    const auto before = allocations_made();
    for (auto _ : state) {
        auto table = velstrand::make_grant_table();
        benchmark::DoNotOptimize(table);
    }
    count_allocations(state, before);
}
BENCHMARK(BuildGrantTable);

// What the first context pays once: the grants' two patterns compiled for a
// host, the lists being compile-time data.
void BuildGrantTableForAHost(benchmark::State& state) {
    const auto before = allocations_made();
    for (auto _ : state) {
        auto table = velstrand::make_grant_table_for("game.example");
        benchmark::DoNotOptimize(table);
    }
    count_allocations(state, before);
}
BENCHMARK(BuildGrantTableForAHost);

void BuildPermissionCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        auto catalogue = vemmel::shell_permission_catalogue();
        benchmark::DoNotOptimize(catalogue);
    }
}
BENCHMARK(BuildPermissionCatalogue);

// What a change to the catalogue costs: its records are copied once.
void CopyCatalogueForAChange(benchmark::State& state) {
    for (auto _ : state) {
        auto catalogue = vemmel::shell_permission_catalogue();
        catalogue.insert("extra", vemmel::PermissionManifest{});
        benchmark::DoNotOptimize(catalogue.manifests());
    }
}
BENCHMARK(CopyCatalogueForAChange);

void BuildWholeContext(benchmark::State& state) {
    const auto before = allocations_made();
    for (auto _ : state) {
        auto context = velstrand::make_context();
        benchmark::DoNotOptimize(context);
    }
    count_allocations(state, before);
}
BENCHMARK(BuildWholeContext);

void ResolveAccessFromTheGamePage(benchmark::State& state) {
    const auto table = velstrand::make_grant_table().value();
    const auto origin = vemmel::PageOrigin::remote(
        velstrand::game_address("/vost/client/game.php?is_client=1&domain=s12"));
    const char* commands[] = {"plugin:dialog|message", "plugin:window|theme",
                              "plugin:window|set_size"};
    const char* command = commands[state.range(0)];
    const auto before = allocations_made();
    for (auto _ : state) {
        auto grants = vemmel::resolve_access(table, command, "main", "main", origin);
        benchmark::DoNotOptimize(grants);
    }
    count_allocations(state, before);
    state.SetLabel(command);
}
BENCHMARK(ResolveAccessFromTheGamePage)->Arg(0)->Arg(1)->Arg(2);

void GreetThroughTheRouter(benchmark::State& state) {
    auto backend = std::make_shared<MemoryBackend>();
    auto builder = velstrand::make_builder();
    builder.backend(backend);
    auto app = std::move(builder).build(velstrand::make_context()).value();
    const vemmel::testing::RunningLoop loop(app, backend);
    backend->window("main").url = velstrand::game_address("/vost/client/login.php");
    const std::string request = R"({"cmd":"greet","args":{"name":"世界"}})";
    for (auto _ : state) {
        auto answer = backend->send_page_message("main", request);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(GreetThroughTheRouter);

}  // namespace
