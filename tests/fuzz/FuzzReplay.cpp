// Replays every committed corpus file through its target: the inputs that
// once found a fault, and small valid samples, so that every change is
// checked against them without a fuzzer.
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using quorvane::fuzz::Target;

std::vector<Target> allTargets() { return quorvane::fuzz::targets(); }

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, ReadsEveryCorpusFileWithoutFault)
{
    const Target& target = GetParam();
    const QDir corpus(QStringLiteral(QUORVANE_FUZZ_CORPUS "/") + QString::fromStdString(target.name));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no corpus in " << corpus.path().toStdString();
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(name.toStdString());
        target.run(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzReplay, ::testing::ValuesIn(allTargets()),
                         [](const ::testing::TestParamInfo<Target>& info) { return info.param.name; });

} // namespace
