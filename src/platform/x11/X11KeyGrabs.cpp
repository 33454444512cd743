#include "platform/x11/X11KeyGrabs.h"

#include "platform/x11/X11ErrorTrap.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <X11/Xlib.h>

namespace quorvane {

void X11KeyGrabs::attach(Display* dpy)
{
    m_dpy = dpy;
    m_root = DefaultRootWindow(dpy);
    m_map = X11KeyMap::read(dpy);
}

QList<GrabResult> X11KeyGrabs::set(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys)
{
    QList<Grab> next;
    for (const KeyChord& chord : chords) {
        Grab g{chord};
        g.holdsKeys = holdingKeys.contains(chord);
        lookUp(g);
        next.append(g);
    }
    const auto sameKeys = [](const Grab& a, const Grab& b) {
        return a.status == GrabStatus::Grabbed && a.keycode == b.keycode && a.mask == b.mask
            && a.holdsKeys == b.holdsKeys;
    };
    // Chords kept stay grabbed throughout, so none of them slips through
    // to the focused window while the set changes.
    for (const Grab& old : std::as_const(m_grabs))
        if (std::none_of(next.begin(), next.end(), [&](const Grab& g) { return sameKeys(old, g); }))
            ungrab(old);
    QList<Grab*> wanted;
    for (Grab& g : next) {
        const bool kept =
            std::any_of(m_grabs.cbegin(), m_grabs.cend(), [&](const Grab& old) { return sameKeys(old, g); });
        if (!kept)
            wanted.append(&g);
    }
    grab(wanted);
    // The same keys asked for twice share the first one's outcome.
    for (qsizetype i = 0; i < next.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (next[j].keycode == next[i].keycode && next[j].mask == next[i].mask
                && next[i].status != GrabStatus::Unavailable)
                next[i].status = next[j].status;
    XSync(m_dpy, False);
    m_grabs = next;
    return results();
}

QList<GrabResult> X11KeyGrabs::results() const
{
    QList<GrabResult> out;
    out.reserve(m_grabs.size());
    for (const Grab& g : m_grabs)
        out.append({g.chord, g.status});
    return out;
}

void X11KeyGrabs::releaseAll()
{
    for (const Grab& g : std::as_const(m_grabs))
        ungrab(g);
}

bool X11KeyGrabs::matches(unsigned keycode, unsigned state) const
{
    const unsigned held = state & 0xff & ~m_map.lockMasks();
    return std::any_of(m_grabs.cbegin(), m_grabs.cend(), [&](const Grab& g) {
        return g.status == GrabStatus::Grabbed && g.keycode == keycode && g.mask == held;
    });
}

bool X11KeyGrabs::holdsKeys(unsigned keycode, unsigned state) const
{
    const unsigned held = state & 0xff & ~m_map.lockMasks();
    return std::any_of(m_grabs.cbegin(), m_grabs.cend(), [&](const Grab& g) {
        return g.holdsKeys && g.status == GrabStatus::Grabbed && g.keycode == keycode && g.mask == held;
    });
}

void X11KeyGrabs::lookUp(Grab& g) const
{
    g.keycode = m_map.keycodeFor(g.chord.key());
    const std::optional<unsigned> mask = m_map.maskFor(g.chord.keyboardModifiers());
    g.mask = mask.value_or(0);
    g.status = g.keycode != 0 && mask ? GrabStatus::Grabbed : GrabStatus::Unavailable;
}

// The server announces a new mapping far more often than keys move: each
// time the keyboard that typed last changes (a second keyboard, a program
// typing through XTest), whatever the layout. While our grabs are lifted a
// chord slips through to the focused window, so they are lifted only when
// a key of ours moved, and taken again in the same flush.
bool X11KeyGrabs::remap()
{
    X11KeyMap next = X11KeyMap::read(m_dpy); // round trips, with every grab still in place
    std::swap(m_map, next);
    QList<Grab> moved = m_grabs;
    for (Grab& g : moved)
        lookUp(g);
    std::swap(m_map, next);
    const bool same = m_map.lockVariants() == next.lockVariants()
        && std::equal(moved.cbegin(), moved.cend(), m_grabs.cbegin(), m_grabs.cend(), [](const Grab& a, const Grab& b) {
               return a.keycode == b.keycode && a.mask == b.mask
                   && (a.status == GrabStatus::Unavailable) == (b.status == GrabStatus::Unavailable);
           });
    if (same) {
        m_map = std::move(next);
        return false;
    }
    for (const Grab& g : std::as_const(m_grabs))
        ungrab(g); // by the old map's lock states
    m_map = std::move(next);
    m_grabs = moved;
    QList<Grab*> all;
    for (Grab& g : m_grabs)
        all.append(&g);
    grab(all);
    return true;
}

QList<X11KeyGrabs::Grab*> X11KeyGrabs::lift(const KeysDown& keys)
{
    QList<Grab*> lifted;
    for (Grab& g : m_grabs)
        if (g.status == GrabStatus::Grabbed && keys.test(g.keycode & 0xff))
            lifted.append(&g);
    for (const Grab* g : std::as_const(lifted))
        ungrab(*g);
    return lifted;
}

bool X11KeyGrabs::retake(const QList<Grab*>& lifted)
{
    grab(lifted);
    return std::all_of(lifted.cbegin(), lifted.cend(), [](const Grab* g) { return g->status == GrabStatus::Grabbed; });
}

// Grabs each chord in every lock state, all or nothing, in one round trip:
// grabs are not answered, only refused, so the errors are collected by one
// XSync and told apart by a trap per chord.
void X11KeyGrabs::grab(const QList<Grab*>& wanted)
{
    std::vector<std::pair<Grab*, std::unique_ptr<X11ErrorTrap>>> traps;
    for (Grab* g : wanted) {
        if (g->status == GrabStatus::Unavailable)
            continue;
        traps.emplace_back(g, std::make_unique<X11ErrorTrap>(m_dpy));
        for (unsigned locks : m_map.lockVariants())
            XGrabKey(m_dpy, int(g->keycode), g->mask | locks, m_root, False, GrabModeAsync, GrabModeAsync);
    }
    if (traps.empty())
        return;
    XSync(m_dpy, False);
    QList<Grab*> refused;
    for (auto& [g, trap] : traps) {
        const int error = trap->errorCode();
        g->status = error == 0 ? GrabStatus::Grabbed
                  : error == BadAccess ? GrabStatus::TakenByAnotherProgram
                                       : GrabStatus::Unavailable;
        if (error != 0)
            refused.append(g);
    }
    traps.clear();
    if (refused.isEmpty())
        return;
    // Give back the lock states we did get of a chord that is someone else's.
    X11ErrorTrap quiet(m_dpy);
    for (const Grab* g : std::as_const(refused))
        for (unsigned locks : m_map.lockVariants())
            XUngrabKey(m_dpy, int(g->keycode), g->mask | locks, m_root);
    quiet.sync();
}

void X11KeyGrabs::ungrab(const Grab& g)
{
    if (g.status != GrabStatus::Grabbed)
        return;
    for (unsigned locks : m_map.lockVariants())
        XUngrabKey(m_dpy, int(g.keycode), g.mask | locks, m_root);
}

} // namespace quorvane
