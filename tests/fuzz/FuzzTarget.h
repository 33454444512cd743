#pragma once

// A fuzz target reads a stranger's bytes the way the program does and must
// neither crash, hang nor take unbounded memory, whatever the bytes are.
//
//   QUORVANE_FUZZ_TARGET(HistoryFile) { ...read data/size...; }
//
// With the normal compiler every target is built into fuzz_tests, which
// replays the committed corpus in tests/fuzz/corpus/<Name>/ as a test; with
// clang and -DQUORVANE_FUZZ=ON each target is also a libFuzzer program of
// its own, <Name>_fuzzer (see tests/fuzz/CMakeLists.txt).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::fuzz {

using TargetFunction = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string name;
    TargetFunction run;
};

bool registerTarget(const char* name, TargetFunction run);
const std::vector<Target>& targets();

} // namespace quorvane::fuzz

#define QUORVANE_FUZZ_TARGET(Name)                                                                                  \
    static void quorvaneFuzz_##Name(const std::uint8_t* data, std::size_t size);                                  \
    [[maybe_unused]] static const bool quorvaneFuzzRegistered_##Name =                                              \
        ::quorvane::fuzz::registerTarget(#Name, &quorvaneFuzz_##Name);                                             \
    static void quorvaneFuzz_##Name(const std::uint8_t* data, std::size_t size)
