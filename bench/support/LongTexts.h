#pragma once

// Long texts for what must cost the same whatever a text's length.
#include <QString>
#include <benchmark/benchmark.h>

namespace quorvane::bench {

// A line repeated to `chars` characters at least.
inline QString repeatedTo(qsizetype chars, const QString& line)
{
    QString content;
    content.reserve(chars + line.size());
    while (content.size() < chars)
        content += line;
    return content;
}

// Lines of ordinary prose, `chars` characters at least.
inline QString proseOf(qsizetype chars)
{
    return repeatedTo(chars, QStringLiteral("The quick brown fox jumps over the lazy dog, again and again.\n"));
}

// Each benchmark of the kind once at 10 KB, 1 MB and 5 MB of text
// (state.range(0) characters), in milliseconds.
inline void atTextSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10 * 1000)->Arg(1000 * 1000)->Arg(5 * 1000 * 1000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace quorvane::bench
