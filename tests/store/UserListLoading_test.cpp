// The quick pins and the snippet library are read off the GUI thread as
// the program starts, so that megabytes of stored text cost the start
// nothing; whatever needs a list before it is in waits for it, and no
// change is ever written over a list not read yet.
#include "StoreFixture.h"

#include "store/QuickPinList.h"
#include "store/SnippetLibrary.h"

#include <QSignalSpy>

#include <functional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using UserListLoading = StoreFixture;

// One of the two lists, by what a test does with it.
struct List {
    const char* name;
    std::function<std::unique_ptr<UserListBase>(UserDefaults&, const Clock&)> make;
    std::function<void(UserListBase&)> load;
    std::function<QStringList(UserListBase&)> texts;
    std::function<void(UserListBase&, const QString&)> add;
};

const List lists[] = {
    {"quick pins",
     [](UserDefaults& d, const Clock& c) { return std::make_unique<QuickPinList>(d, c); },
     [](UserListBase& l) { static_cast<QuickPinList&>(l).load(); },
     [](UserListBase& l) {
         QStringList out;
         for (const QuickPin& pin : static_cast<QuickPinList&>(l).pins())
             out << pin.content;
         return out;
     },
     [](UserListBase& l, const QString& text) { static_cast<QuickPinList&>(l).pin(text); }},
    {"snippets",
     [](UserDefaults& d, const Clock& c) { return std::make_unique<SnippetLibrary>(d, c); },
     [](UserListBase& l) { static_cast<SnippetLibrary&>(l).load(); },
     [](UserListBase& l) {
         QStringList out;
         for (const PinnedSnippet& snippet : static_cast<SnippetLibrary&>(l).snippets())
             out << snippet.content;
         return out;
     },
     [](UserListBase& l, const QString& text) { static_cast<SnippetLibrary&>(l).add(text, text, std::nullopt); }},
};

// What one list holds once its stored form is read back.
QStringList storedTexts(const List& list, UserDefaults& defaults, const Clock& clock)
{
    auto again = list.make(defaults, clock);
    list.load(*again);
    return list.texts(*again);
}

TEST_F(UserListLoading, AStoredListIsReadOffThisThreadAndShownOnceItIsIn)
{
    const QString big = QStringLiteral("[{\"id\":1}, ").repeated(100000);
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        {
            auto writer = list.make(defaults, clock);
            for (const QString& text : {QStringLiteral("one"), big, QStringLiteral("three")})
                list.add(*writer, text);
        }
        defaults.flush();
        const QStringList stored = storedTexts(list, defaults, clock);
        ASSERT_EQ(stored.size(), 3);

        const int waits = UserListBase::loadWaits();
        auto read = list.make(defaults, clock);
        QSignalSpy shown(read.get(), &UserListBase::changed);
        list.load(*read);
        EXPECT_EQ(shown.count(), 0) << "read on the caller's thread";
        ASSERT_TRUE(shown.wait(patienceMs));
        EXPECT_EQ(shown.count(), 1);
        EXPECT_EQ(list.texts(*read), stored);
        EXPECT_EQ(UserListBase::loadWaits(), waits);
    }
}

TEST_F(UserListLoading, AChangeBeforeTheReadIsDoneWaitsForItAndKeepsEveryStoredEntry)
{
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        {
            auto writer = list.make(defaults, clock);
            list.add(*writer, QStringLiteral("kept %1").arg(QLatin1String(list.name)));
        }
        defaults.flush();

        auto read = list.make(defaults, clock);
        list.load(*read);
        list.add(*read, QStringLiteral("added"));
        const QStringList shown = list.texts(*read);
        EXPECT_TRUE(shown.contains(QStringLiteral("kept %1").arg(QLatin1String(list.name)))) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("added")));
        defaults.flush();
        EXPECT_EQ(storedTexts(list, defaults, clock), shown);
    }
}

} // namespace
