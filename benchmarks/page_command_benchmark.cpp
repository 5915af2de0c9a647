/*
 * Times the client's permission setup and its page-command path. It measures building the grant
 * table, the shell's permission catalogue and the whole context, and copying the catalogue once to
 * insert a record. It also measures resolving access for three commands from the game page, and
 * sending a greet request through the router of an app that runs over an in-memory backend. The
 * setup benchmarks build a fresh value on each iteration. The last two build their table or app
 * once and time only the repeated call.
 */
#include <benchmark/benchmark.h>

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

void BuildGrantTable(benchmark::State& state) {
    for (auto _ : state) {
        auto table = velstrand::make_grant_table();
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BuildGrantTable);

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
        // A fresh catalogue is built on each iteration, so each insert pays for both the build and
        // the copy of the records.
        auto catalogue = vemmel::shell_permission_catalogue();
        catalogue.insert("extra", vemmel::PermissionManifest{});
        benchmark::DoNotOptimize(catalogue.manifests());
    }
}
BENCHMARK(CopyCatalogueForAChange);

void BuildWholeContext(benchmark::State& state) {
    for (auto _ : state) {
        auto context = velstrand::make_context();
        benchmark::DoNotOptimize(context);
    }
}
BENCHMARK(BuildWholeContext);

void ResolveAccessFromTheGamePage(benchmark::State& state) {
    // Only resolution is timed: the grant table and the game page's remote origin are built once,
    // outside the loop.
    const auto table = velstrand::make_grant_table().value();
    const auto origin = vemmel::PageOrigin::remote(
        velstrand::game_address("/vost/client/game.php?is_client=1&domain=s12"));
    const char* commands[] = {"plugin:dialog|message", "plugin:window|theme",
                              "plugin:window|set_size"};
    // The benchmark argument, 0 to 2, picks one command, and the label names that command in the
    // report.
    const char* command = commands[state.range(0)];
    for (auto _ : state) {
        auto grants = vemmel::resolve_access(table, command, "main", "main", origin);
        benchmark::DoNotOptimize(grants);
    }
    state.SetLabel(command);
}
BENCHMARK(ResolveAccessFromTheGamePage)->Arg(0)->Arg(1)->Arg(2);

void GreetThroughTheRouter(benchmark::State& state) {
    // The app's backend is a shared MemoryBackend that the loop helper also holds, so messages
    // sent through the backend reach the app's router.
    auto backend = std::make_shared<MemoryBackend>();
    auto builder = velstrand::make_builder();
    builder.backend(backend);
    auto app = std::move(builder).build(velstrand::make_context()).value();
    const vemmel::testing::RunningLoop loop(app, backend);
    // The main window's address is set to the login page before any message is sent, so every
    // request comes from that page's address.
    backend->window("main").url = velstrand::game_address("/vost/client/login.php");
    // The name is non-ASCII, so the JSON request carries multi-byte UTF-8 text through the router.
    const std::string request = R"({"cmd":"greet","args":{"name":"世界"}})";
    for (auto _ : state) {
        auto answer = backend->send_page_message("main", request);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(GreetThroughTheRouter);

}  // namespace
