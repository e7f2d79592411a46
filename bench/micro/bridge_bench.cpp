// The bridge's hot paths without a web view:
//  - a refused call from the remote workbench page, from the scheme request as
//    the backend hands it over to the finished response, and the same over
//    the message transport;
//  - the answer script for 10 MiB of JSON next to plain copies of the bytes.
// Run: build/<dir>/bench/micro/bridge_bench
#include <benchmark/benchmark.h>

#include <cstring>

#include "bridge/answer.h"
#include "bridge/bridge.h"
#include "bridge/identifiers.h"
#include "fakes.h"

namespace {

struct RemotePage {
    RemotePage() {
        app.add("main");
        auto key = bridge::InvokeKey::draw();
        key_text = key->text();
        bridge = std::make_unique<bridge::Bridge>(app, std::move(key.value()), std::vector<bridge::Module>{},
                                                  bridge::PermissionSet::shell(), nullptr);
        bridge->attach(app.windows.front()->webview(), "main");
        bridge->document_committed("main", "https://workbench.example/app");
    }
    fakes::App app;
    std::unique_ptr<bridge::Bridge> bridge;
    std::string key_text;
};

void RefusedSchemeCall(benchmark::State& state) {
    RemotePage page;
    const bridge::Headers headers{{"Content-Type", "application/json"},
                                  {"Halvex-Invoke-Key", page.key_text},
                                  {"Origin", "https://workbench.example"},
                                  {"Halvex-Callback", "3735928559"},
                                  {"Halvex-Error", "1234567"},
                                  {"Accept", "*/*"},
                                  {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"}};
    int status = 0;
    for (auto _ : state) {
        bridge::SchemeRequest request{"POST", "/plugin%3Anotification%7Cnotify", headers,
                                      [] { return std::string(R"({"options":{"title":"t"}})"); }};
        page.bridge->handle_scheme_request("main", std::move(request),
                                           [&](bridge::SchemeResponse r) { status = r.status; });
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(RefusedSchemeCall);

void RefusedPostedMessage(benchmark::State& state) {
    RemotePage page;
    std::string message = R"({"cmd":"plugin:notification|notify","callback":3735928559,"error":1234567,)"
                          R"("payload":{"options":{"title":"t"}},"options":{"customProtocolIpcBlocked":true},)"
                          R"("__HALVEX_INVOKE_KEY__":")" +
                          page.key_text + "\"}";
    for (auto _ : state) {
        page.bridge->handle_posted_message("main", message);
        // The main loop runs the evaluation; the fake web view keeps it.
        auto fn = std::move(page.app.queued.front());
        page.app.queued.pop_front();
        fn();
        static_cast<fakes::WebView&>(page.app.windows.front()->webview()).scripts.clear();
    }
}
BENCHMARK(RefusedPostedMessage);

// A realistic large answer: an array of records with text that holds quotes
// and backslashes now and then.
std::string large_json(std::size_t size) {
    std::string out = "[";
    for (int i = 0; out.size() < size - 64; ++i)
        out += R"({"id":)" + std::to_string(i) + R"(,"name":"agent's note \\ ticket )" + std::to_string(i * 7) +
               R"(","text":"lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod"},)";
    out.back() = ']';
    return out;
}

const std::string& ten_mib() {
    static const std::string text = large_json(10 << 20);
    return text;
}

void AnswerScript10MiB(benchmark::State& state) {
    const auto& text = ten_mib();
    for (auto _ : state) {
        auto script = bridge::json_answer_script(1, text);
        benchmark::DoNotOptimize(script.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(AnswerScript10MiB)->Unit(benchmark::kMillisecond);

// Baselines: a new string holding the same bytes, and memcpy into a buffer
// that already exists.
void CopyToNewString10MiB(benchmark::State& state) {
    const auto& text = ten_mib();
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(CopyToNewString10MiB)->Unit(benchmark::kMillisecond);

void Memcpy10MiB(benchmark::State& state) {
    const auto& text = ten_mib();
    std::string buffer(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Memcpy10MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
