// The longest the GUI thread stops answering in each action a user takes
// on the picker, the Boards tab and Settings, on a heavy profile (texts,
// a pin and a snippet of 5 MB, 3,000 snippets, half a million board items,
// 100,000 exclusions) and on one a hundred times smaller, the actions run
// in order on one program each. The goal: no stall over 100 ms on the
// heavy profile.
//
//   HeavyProfileStall_bench [--benchmark_filter=heavy/]
#include "ProfileActions.h"
#include "support/OffscreenBenchMain.h"
#include "support/StallMeter.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// One program per profile, made (its profile written) on its first
// action, outside the measure, and kept for the actions after it.
std::map<std::string, std::unique_ptr<ProgramOnProfile>>& programs()
{
    static std::map<std::string, std::unique_ptr<ProgramOnProfile>> made;
    return made;
}

ProgramOnProfile& programOn(const HeavyProfile::Size& size)
{
    std::unique_ptr<ProgramOnProfile>& program = programs()[size.name];
    if (!program)
        program = std::make_unique<ProgramOnProfile>(size);
    return *program;
}

void BM_Action(benchmark::State& state, const HeavyProfile::Size* size, int index)
{
    ProgramOnProfile& program = programOn(*size);
    const ProfileAction action = profileActions().at(index);
    bench::StallMeter::Result result;
    for (auto _ : state) {
        bench::StallMeter meter;
        action.perform(program);
        result = meter.runUntil([&] { return action.done(program); });
    }
    state.counters["stall_ms"] = result.longestMs;
    state.counters["total_ms"] = result.totalMs;
    state.SetLabel((result.finished ? result.step : QStringLiteral("NOT DONE")).toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const HeavyProfile::Size* size : {&HeavyProfile::light, &HeavyProfile::heavy}) {
        const QList<ProfileAction> actions = profileActions();
        for (int i = 0; i < actions.size(); ++i)
            benchmark::RegisterBenchmark((std::string(size->name) + "/" + actions.at(i).name).c_str(), BM_Action, size, i)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    }
    const int status = bench::runBenchmarks(argc, argv);
    programs().clear();
    return status;
}
