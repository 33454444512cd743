// The entry point of one libFuzzer program: the single target linked into
// it. Qt's offscreen platform stands in for a display, as in the tests.
#include "FuzzTarget.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    if (quorvane::fuzz::targets().size() != 1) {
        std::fprintf(stderr, "a fuzzer program links exactly one target\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quorvane::fuzz::targets().front().run(data, size);
    return 0;
}
