/*
 * Narrows a GoogleTest run to the tests of one source file. takeTestFileArgument() stores the
 * wanted file stem and removes its option from argv; selectTestFile() then walks the registered
 * tests and writes the names that fit back as the filter. It reads the filter already set, so it
 * has to come after GoogleTest has parsed its flags and before the tests run.
 */
#include "TestFileSelection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quorvane::test {

namespace {

std::string g_testFile;

// GoogleTest's own glob: '*' any run of characters, '?' one character.
bool globMatches(const char* pattern, const char* name)
{
    for (;; ++pattern, ++name) {
        if (*pattern == '*') {
            // Tries the rest of the pattern at every position, the end of the name included, so
            // "ab*" matches "ab" with the star standing for nothing.
            for (const char* rest = name;; ++rest) {
                if (globMatches(pattern + 1, rest))
                    return true;
                if (*rest == '\0')
                    return false;
            }
        }
        if (*pattern == '\0')
            return *name == '\0';
        if (*name == '\0' || (*pattern != '?' && *pattern != *name))
            return false;
    }
}

bool matchesAny(const std::string& patterns, const std::string& name)
{
    std::size_t start = 0;
    while (start <= patterns.size()) {
        // Without a further ':' the piece runs to the end: "A:B" gives "A", then "B", then start
        // is 4 and the loop ends. Empty pieces are skipped, so an empty list matches nothing,
        // which passesFilter() relies on for a filter without a negative part.
        const std::size_t end = std::min(patterns.find(':', start), patterns.size());
        if (end > start && globMatches(patterns.substr(start, end - start).c_str(), name.c_str()))
            return true;
        start = end + 1;
    }
    return false;
}

// "positive[-negative]", where an empty positive part means every test.
bool passesFilter(const std::string& filter, const std::string& name)
{
    // The first dash splits: "Foo.*-Foo.Slow" keeps all of Foo but Slow.
    const std::size_t dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    return (positive.empty() || matchesAny(positive, name)) && !matchesAny(negative, name);
}

// The folder goes first, so a dot in a folder name is not taken for the suffix: "a.b/FooTest.cpp"
// gives "FooTest".
std::string stemOf(const char* path)
{
    std::string file = path ? path : "";
    if (const std::size_t slash = file.rfind('/'); slash != std::string::npos)
        file.erase(0, slash + 1);
    if (const std::size_t dot = file.rfind('.'); dot != std::string::npos)
        file.erase(dot);
    return file;
}

} // namespace

void takeTestFileArgument(int& argc, char** argv)
{
    static const char kOption[] = "--test-file=";
    // Kept arguments move down over removed ones, starting after the program name. If the option
    // is repeated, the last one counts.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0)
            g_testFile = argv[i] + sizeof kOption - 1;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
}

bool selectTestFile()
{
    if (g_testFile.empty())
        return true;
    const std::string given = ::testing::GTEST_FLAG(filter);
    std::string selected;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            if (stemOf(info.file()) != g_testFile)
                continue;
            const std::string name = std::string(suite.name()) + '.' + info.name();
            if (!passesFilter(given, name))
                continue;
            selected += selected.empty() ? name : ':' + name;
        }
    }
    // The filter stays as it was, and false tells the caller that nothing was selected.
    if (selected.empty()) {
        std::fprintf(stderr, "no test in %s matches the filter \"%s\"\n", g_testFile.c_str(), given.c_str());
        return false;
    }
    ::testing::GTEST_FLAG(filter) = selected;
    return true;
}

} // namespace quorvane::test
