#pragma once

// The main of a benchmark program that needs Qt's GUI types but no display.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace quorvane::bench {

inline int runOffscreen(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace quorvane::bench
