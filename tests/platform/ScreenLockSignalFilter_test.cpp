// Which lock reports from the buses are believed, and how many of them make
// one lock.
#include "platform/ScreenLockSignalFilter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvane;
using Report = ScreenLockSignalFilter::Report;

namespace {

const QString kSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kGnome = QStringLiteral("org.gnome.ScreenSaver");
const QString kLogind = QStringLiteral("org.freedesktop.login1");
// Unique bus names start with a colon and are given out by the bus itself, so a client cannot
// choose one. The well-known names above can change hands, which is why the filter compares
// senders with the current owner.
const QString kSaverOwner = QStringLiteral(":1.10");
const QString kGnomeOwner = QStringLiteral(":1.11");
const QString kLogindOwner = QStringLiteral(":1.2");

// A filter that knows the owner of three names and has seen no report yet. The cases start from a
// fresh one, so no lock carries over from one to the next.
ScreenLockSignalFilter ownedFilter()
{
    ScreenLockSignalFilter f;
    f.setOwner(kSaver, kSaverOwner);
    f.setOwner(kGnome, kGnomeOwner);
    f.setOwner(kLogind, kLogindOwner);
    return f;
}

} // namespace

TEST(ScreenLockSignalFilterTest, OnlyTheCurrentOwnerOfTheClaimedNameIsBelieved)
{
    struct Case {
        const char* what;
        QString name;
        QString sender;
        bool believed;
    };
    // Never passed to setOwner(), so its owner is unknown. The last case pairs it with an empty
    // sender: two empty strings are equal, yet that must not count as a match.
    const QString nobodysName = QStringLiteral("org.mate.ScreenSaver");
    const std::vector<Case> cases{
        {"the owner", kSaver, kSaverOwner, true},
        {"another client", kSaver, QStringLiteral(":1.66"), false},
        {"a message without sender", kSaver, QString(), false},
        {"the owner of another name", kLogind, kSaverOwner, false},
        {"the well-known name itself as sender", kSaver, kSaver, false},
        {"anyone, for a name nobody owns", nobodysName, QStringLiteral(":1.66"), false},
        {"no sender, for a name nobody owns", nobodysName, QString(), false},
    };
    for (const Case& c : cases) {
        ScreenLockSignalFilter f = ownedFilter();
        // Asked before accept(), and the three answers must agree: a report that is not believed
        // returns false and also leaves the filter unlocked.
        EXPECT_EQ(f.isFromOwner(c.name, c.sender), c.believed) << c.what;
        EXPECT_EQ(f.accept(c.name, c.sender, Report::Locked), c.believed) << c.what;
        EXPECT_EQ(f.isLocked(), c.believed) << c.what;
    }
}

TEST(ScreenLockSignalFilterTest, AFormerOwnerIsNoLongerBelieved)
{
    ScreenLockSignalFilter f = ownedFilter();
    // A second setOwner() replaces the first owner and does not add to it, so the old unique name
    // loses its standing at once.
    f.setOwner(kSaver, QStringLiteral(":1.77"));
    EXPECT_FALSE(f.accept(kSaver, kSaverOwner, Report::Locked));
    EXPECT_TRUE(f.accept(kSaver, QStringLiteral(":1.77"), Report::Locked));

    // An empty owner means that the name has left the bus. The last holder must not be believed
    // any longer.
    f.setOwner(kSaver, QString());
    EXPECT_EQ(f.owner(kSaver), QString());
    EXPECT_FALSE(f.isFromOwner(kSaver, QStringLiteral(":1.77")));
}

TEST(ScreenLockSignalFilterTest, OneLockGivesOneAnswerUntilItEnds)
{
    // An owner change is written as a step with `owner` set.
    struct Step {
        QString name;
        Report report = Report::Locked;
        // What accept() must return: true only for a report that starts a lock, false for repeats,
        // confirmations, unlocks and senders that are not believed.
        bool expectLock = false;
        QString sender = {};   // the name's owner when empty
        QString owner = {};    // when set: the name changes owner instead
    };
    // A sequence of steps run against one filter, so each step meets the state left by those
    // before it.
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const QString impostor = QStringLiteral(":1.66");
    const QString restarted = QStringLiteral(":1.99");
    // Locked starts a lock that swallows later lock reports until a believed Unlocked arrives or
    // the reporting name changes owner. LockRequested also returns true when nothing is locked,
    // and a following Locked merely confirms it, but on its own it does not hold back a second
    // request. So request, request gives true, true, while Locked, request gives true, false.
    const std::vector<Case> cases{
        {"the locker repeats itself", {{kSaver, Report::Locked, true}, {kSaver, Report::Locked, false}}},
        {"the locker, then logind's hint",
         {{kSaver, Report::Locked, true}, {kLogind, Report::Locked, false}, {kGnome, Report::Locked, false}}},
        {"logind's request, then the locker and the hint confirm it",
         {{kLogind, Report::LockRequested, true}, {kSaver, Report::Locked, false}, {kLogind, Report::Locked, false}}},
        {"a confirmed lock holds back a later request",
         {{kSaver, Report::Locked, true}, {kLogind, Report::LockRequested, false}}},
        {"an unlock from the locker makes the next lock count",
         {{kSaver, Report::Locked, true}, {kSaver, Report::Unlocked, false}, {kSaver, Report::Locked, true}}},
        {"an unlock from logind ends a lock another source reported",
         {{kSaver, Report::Locked, true}, {kLogind, Report::Unlocked, false}, {kLogind, Report::LockRequested, true}}},
        {"a request nobody confirmed does not hold back the next one",
         {{kLogind, Report::LockRequested, true}, {kLogind, Report::LockRequested, true}}},
        {"an unlock before any lock changes nothing",
         {{kSaver, Report::Unlocked, false}, {kSaver, Report::Locked, true}}},
        {"an impostor's unlock does not make a repeated lock count",
         {{kSaver, Report::Locked, true}, {kSaver, Report::Unlocked, false, impostor}, {kLogind, Report::Locked, false}}},
        {"an impostor's lock does not swallow the real one",
         {{kSaver, Report::Locked, false, impostor}, {kSaver, Report::Locked, true}}},
        {"the locker that reported the lock is replaced: its unlock will never come",
         {{kSaver, Report::Locked, true}, {kSaver, {}, false, {}, restarted}, {kSaver, Report::Locked, true, restarted}}},
        {"the locker that reported the lock goes away",
         {{kGnome, Report::Locked, true}, {kGnome, {}, false, {}, QStringLiteral("-")}, {kLogind, Report::Locked, true}}},
        {"another name changing owner leaves the lock standing",
         {{kSaver, Report::Locked, true}, {kGnome, {}, false, {}, restarted}, {kLogind, Report::Locked, false}}},
    };

    for (const Case& c : cases) {
        // Made anew for each case, so a lock left standing at the end of one does not swallow the
        // first report of the next.
        ScreenLockSignalFilter f = ownedFilter();
        int n = 0;
        for (const Step& s : c.steps) {
            // Counted before the owner check, so the step number in a failure message matches the
            // position in the table even after an owner change.
            ++n;
            if (!s.owner.isEmpty()) {
                // The dash stands for no owner. An empty string cannot be used in the table for
                // that, because it already marks a step that is a report. The step's report value
                // is not looked at here, which is why the table leaves it as empty braces.
                f.setOwner(s.name, s.owner == QStringLiteral("-") ? QString() : s.owner);
                continue;
            }
            // Asked from the filter at this moment and not taken from the constants, so after an
            // owner change a step without a sender speaks for the new owner.
            const QString sender = s.sender.isEmpty() ? f.owner(s.name) : s.sender;
            EXPECT_EQ(f.accept(s.name, sender, s.report), s.expectLock) << c.what << ", step " << n;
        }
    }
}
