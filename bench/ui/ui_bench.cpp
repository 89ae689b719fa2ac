// Frame costs of the UI tree on the map screen's shape: a scaled, moved map with 2,000 pins.
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/style_sheet.h"
#include "platform/ui/text_element.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <random>

using namespace ui;

namespace {

constexpr int kPins = 2000;

const char* kSheet = R"(
    #MapScrollView { position: absolute; left: 0; top: 0; right: 0; bottom: 0; overflow: hidden; }
    #QuilloGardenMap { position: absolute; width: 2000px; height: 1000px; background-image: url("map"); }
    #Pins { position: absolute; left: 0; top: 0; width: 100%; height: 100%; }
    .pin { position: absolute; width: 94px; height: 135px; background-image: url("pins/pin"); }
)";

// The map screen: viewport > map (scale 1.5, moved) > pins container > 2,000 absolutely placed
// pins, counter-scaled; the viewport listens to pointers as the map's controller does.
struct MapScreen
{
    Panel panel;
    Element* viewport;
    Element* map;
    int pointerEvents = 0;
    int clicks = 0;

    explicit MapScreen(int pins)
    {
        auto sheet = StyleSheet::Parse("bench.uss", kSheet);
        Element& root = panel.visualTree();
        root.AddStyleSheet(std::make_shared<StyleSheet>(std::move(sheet).value()));
        viewport = root.Add(std::make_unique<Element>("MapScrollView"));
        map = viewport->Add(std::make_unique<Element>("QuilloGardenMap"));
        Element* container = map->Add(std::make_unique<Element>("Pins"));
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0, 2000 - 94), y(0, 1000 - 135);
        for (int i = 0; i < pins; ++i) {
            auto pin = std::make_unique<Button>();
            pin->SetName("POI " + std::to_string(i));
            pin->AddClass("pin");
            pin->style().SetLeft(Length::Px(x(random)));
            pin->style().SetTop(Length::Px(y(random)));
            pin->SetScale(1 / 1.5f);
            pin->clicked.Add([this] { ++clicks; });
            container->Add(std::move(pin));
        }
        map->SetTransformOrigin({Length::Px(0), Length::Px(0)});
        map->SetScale(1.5f);
        map->SetTranslate({-300, -200, 0});
        auto count = [this](PointerEvent&) { ++pointerEvents; };
        viewport->RegisterCallback<PointerDownEvent>(count);
        viewport->RegisterCallback<PointerMoveEvent>(count);
        viewport->RegisterCallback<PointerUpEvent>(count);
        viewport->RegisterCallback<PointerOutEvent>(count);
        panel.UpdateLayout();
    }
};

// A full layout pass of the screen (what any change of size, text or place costs in its frame).
void BM_LayoutPassWithPins(benchmark::State& state)
{
    MapScreen screen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        screen.panel.SetLayoutDirty();
        screen.panel.UpdateLayout();
    }
    state.counters["elements"] = static_cast<double>(state.range(0) + 4);
}
BENCHMARK(BM_LayoutPassWithPins)->Arg(500)->Arg(kPins)->Unit(benchmark::kMicrosecond);

// A form screen laid out from its content: a centred column (margin auto) of 100 rows, each a
// wrapping row with a gap of a label sized by its text and a growing field holding a label.
void BM_LayoutPassOfAForm(benchmark::State& state)
{
    const char* sheet = R"(
        .form { position: absolute; top: 0; left: 0; right: 0; width: 900px; margin: 0 auto; padding: 24px; }
        .row { flex-direction: row; flex-wrap: wrap; column-gap: 16px; row-gap: 8px; margin-bottom: 12px; }
        .caption { font-size: 32px; }
        .field { flex-grow: 1; min-width: 300px; padding: 12px; border-width: 2px; }
        .value { font-size: 32px; white-space: nowrap; }
    )";
    Panel panel;
    auto parsed = StyleSheet::Parse("form.uss", sheet);
    panel.visualTree().AddStyleSheet(std::make_shared<StyleSheet>(std::move(parsed).value()));
    Element* form = panel.visualTree().Add(std::make_unique<Element>());
    form->AddClass("form");
    for (int i = 0; i < 100; ++i) {
        Element* row = form->Add(std::make_unique<Element>());
        row->AddClass("row");
        row->Add(std::make_unique<Label>("Caption of row " + std::to_string(i)))->AddClass("caption");
        Element* field = row->Add(std::make_unique<Element>());
        field->AddClass("field");
        field->Add(std::make_unique<Label>("value " + std::to_string(i * 7919)))->AddClass("value");
    }
    panel.UpdateLayout();
    for (auto _ : state) {
        panel.SetLayoutDirty();
        panel.UpdateLayout();
    }
    state.counters["elements"] = 1 + 100 * 5;
}
BENCHMARK(BM_LayoutPassOfAForm)->Unit(benchmark::kMicrosecond);

// Building the screen: styles resolved from the sheet and the first layout.
void BM_BuildAndFirstLayoutWithPins(benchmark::State& state)
{
    for (auto _ : state) {
        MapScreen screen(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(screen.map->layout());
    }
}
BENCHMARK(BM_BuildAndFirstLayoutWithPins)->Arg(kPins)->Unit(benchmark::kMillisecond);

// What each pin of the screen costs in memory: the heap the screen's pins take, over their number
// (the element, its name, styles, callbacks and layout state; sizeof(Element) is its fixed part).
void BM_BytesPerPin(benchmark::State& state)
{
    const int pins = static_cast<int>(state.range(0));
    double bytes = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto screen = std::make_unique<MapScreen>(pins);
        bytes = static_cast<double>(mallinfo2().uordblks - before) / pins;
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_pin"] = bytes;
    state.counters["sizeof_element"] = sizeof(Element);
}
BENCHMARK(BM_BytesPerPin)->Arg(kPins)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 pointer moves of a finger dragged across the map: each picks the element under it
// through the map's transforms, sends pointer out when it crosses into another element, and
// bubbles to the viewport. Time per iteration is for all 1,000 moves.
void BM_PointerMovesOverPins(benchmark::State& state)
{
    MapScreen screen(kPins);
    const int moves = 1000;
    for (auto _ : state) {
        screen.panel.PointerDown(0, {100, 300});
        for (int i = 0; i < moves; ++i) {
            screen.panel.PointerMove(0, {100 + (i % 880) * 1.0f, 300 + (i % 1300) * 1.0f});
        }
        screen.panel.PointerUp(0, {980, 1300});
    }
    state.SetItemsProcessed(state.iterations() * moves);
    state.counters["events"] = benchmark::Counter(screen.pointerEvents, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PointerMovesOverPins)->Unit(benchmark::kMicrosecond);

// The same moves while the viewport holds the pointer (a drag): no picking.
void BM_CapturedPointerMoves(benchmark::State& state)
{
    MapScreen screen(kPins);
    const int moves = 1000;
    for (auto _ : state) {
        screen.panel.PointerDown(0, {100, 300});
        screen.viewport->CapturePointer(0);
        for (int i = 0; i < moves; ++i) {
            screen.panel.PointerMove(0, {100 + (i % 880) * 1.0f, 300 + (i % 1300) * 1.0f});
        }
        screen.panel.PointerUp(0, {980, 1300});
    }
    state.SetItemsProcessed(state.iterations() * moves);
}
BENCHMARK(BM_CapturedPointerMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
