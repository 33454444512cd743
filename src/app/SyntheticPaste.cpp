#include "app/SyntheticPaste.h"

#include "app/OwnTextFocus.h"
#include "platform/FrontApplication.h"
#include "platform/Pasteboard.h"
#include "store/DiagnosticLogger.h"

#include <QMetaObject>
#include <QWidget>

namespace quorvane {

SyntheticPaste::SyntheticPaste(GlobalKeyboard& keyboard, FrontApplication* frontApplication, Pasteboard* pasteboard,
                               KeyboardOwner* owner, std::function<void(const QString&)> showProblem)
    : m_keyboard(keyboard)
    , m_frontApplication(frontApplication)
    , m_pasteboard(pasteboard)
    , m_owner(owner)
    , m_showProblem(std::move(showProblem))
{
}

QString SyntheticPaste::withheldNotice()
{
    return QStringLiteral("Nothing was pasted: the window you were working in has gone. The item is on the clipboard.");
}

void SyntheticPaste::setBoardPanelWindow(QWidget* window) { m_boardPanel = window; }

PasteStroke SyntheticPaste::strokeForWindowClass(const QString& wmClass)
{
    // Class names as the programs set them in WM_CLASS.
    //
    // xterm and the rxvt family bind no key to the clipboard: their paste
    // key, Shift+Insert, pastes the PRIMARY selection.
    static const QStringList primaryPasters = {
        QStringLiteral("XTerm"), QStringLiteral("UXTerm"), QStringLiteral("URxvt"),
        QStringLiteral("Rxvt"),  QStringLiteral("Eterm"),
    };
    // The others bind Ctrl+V to the next key typed literally; their
    // clipboard paste is Ctrl+Shift+V.
    static const QStringList clipboardPasters = {
        QStringLiteral("Gnome-terminal"), QStringLiteral("gnome-terminal-server"),
        QStringLiteral("kgx"),            QStringLiteral("org.gnome.Console"),
        QStringLiteral("konsole"),        QStringLiteral("Yakuake"),
        QStringLiteral("Alacritty"),      QStringLiteral("kitty"),
        QStringLiteral("Xfce4-terminal"), QStringLiteral("Tilix"),
        QStringLiteral("Terminator"),     QStringLiteral("st-256color"),
        QStringLiteral("st"),             QStringLiteral("foot"),
        QStringLiteral("footclient"),     QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("QTerminal"),
        QStringLiteral("Lxterminal"),     QStringLiteral("Mate-terminal"),
        QStringLiteral("Terminology"),    QStringLiteral("Sakura"),
        QStringLiteral("Guake"),          QStringLiteral("Tilda"),
        QStringLiteral("Terminal"),       QStringLiteral("Deepin-terminal"),
        QStringLiteral("Roxterm"),        QStringLiteral("com.mitchellh.ghostty"),
    };
    if (wmClass.isEmpty())
        return PasteStroke::CtrlV;
    if (primaryPasters.contains(wmClass, Qt::CaseInsensitive))
        return PasteStroke::ShiftInsert;
    if (clipboardPasters.contains(wmClass, Qt::CaseInsensitive))
        return PasteStroke::CtrlShiftV;
    return PasteStroke::CtrlV;
}

PasteStroke SyntheticPaste::strokeForFrontWindow() const
{
    if (!m_frontApplication)
        return PasteStroke::CtrlV;
    const std::optional<FrontApp> front = m_frontApplication->frontmost();
    return front ? strokeForWindowClass(front->bundleId) : PasteStroke::CtrlV;
}

QString SyntheticPaste::strokeName(PasteStroke stroke)
{
    switch (stroke) {
    case PasteStroke::CtrlShiftV:
        return QStringLiteral("ctrl-shift-v");
    case PasteStroke::ShiftInsert:
        return QStringLiteral("shift-insert");
    case PasteStroke::CtrlV:
        break;
    }
    return QStringLiteral("ctrl-v");
}

QString SyntheticPaste::routeName(Route route)
{
    switch (route) {
    case Route::ExternalForced:
        return QStringLiteral("external-forced");
    case Route::OverlayField:
        return QStringLiteral("overlay-field");
    case Route::WindowField:
        return QStringLiteral("window-field");
    case Route::Withheld:
        return QStringLiteral("none");
    case Route::External:
        break;
    }
    return QStringLiteral("external");
}

SyntheticPaste::Route SyntheticPaste::post(bool forceExternal, Landed landed)
{
    const Route external = forceExternal ? Route::ExternalForced : Route::External;
    if (!forceExternal) {
        // A pick goes where the user was typing when the picker opened.
        if (const std::optional<KeyboardOwner::Place> expected = m_owner ? m_owner->takeExpectedPaste() : std::nullopt)
            if (const std::optional<Route> route = pasteInto(*expected, external, landed))
                return *route;
        if (const std::optional<Route> route = pasteIntoOwnField(landed))
            return *route;
    }
    // A board key's item never goes into the panel's own fields.
    if (m_owner)
        if (const std::optional<Route> route =
                pasteInto(m_owner->whereTyping(forceExternal ? m_boardPanel.data() : nullptr), external, landed))
            return *route;
    typeStroke(strokeForFrontWindow(), {{QStringLiteral("route"), routeName(external)}}, std::move(landed));
    return external;
}

std::optional<SyntheticPaste::Route> SyntheticPaste::pasteInto(const KeyboardOwner::Place& place, Route external,
                                                               const Landed& landed)
{
    using Kind = KeyboardOwner::Place::Kind;
    switch (place.kind) {
    case Kind::ownField:
        if (place.widget)
            return pasteIntoField(place.widget, landed);
        return std::nullopt;
    case Kind::programGone:
        withhold(QStringLiteral("window-gone"), landed);
        return Route::Withheld;
    case Kind::program: {
        const FrontApp program = *place.program;
        const PasteStroke stroke = strokeForWindowClass(program.bundleId);
        const std::weak_ptr<bool> alive = m_alive;
        // Typed once that program has the keyboard: the hand-over may still
        // be on its way, or the window manager may have dropped it.
        m_owner->whenProgramHolds(program, [this, alive, stroke, external, landed](bool holds) {
            if (alive.expired()) {
                if (landed)
                    landed(false);
                return;
            }
            if (holds)
                typeStroke(stroke, {{QStringLiteral("route"), routeName(external)}}, landed);
            else
                withhold(QStringLiteral("window-not-taken"), landed);
        });
        return external;
    }
    case Kind::ownWindow:
    case Kind::nowhere:
        break;
    }
    return std::nullopt;
}

void SyntheticPaste::withhold(const QString& reason, const Landed& landed)
{
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), {{QStringLiteral("route"), routeName(Route::Withheld)},
                                                                   {QStringLiteral("reason"), reason}});
    if (m_showProblem)
        m_showProblem(withheldNotice());
    if (landed)
        landed(false);
}

SyntheticPaste::Route SyntheticPaste::postTap()
{
    if (const std::optional<Route> route = pasteIntoOwnField({}))
        return *route;
    typeTap();
    return Route::External;
}

void SyntheticPaste::typeTap()
{
    typeStroke(PasteStroke::CtrlV,
               {{QStringLiteral("route"), routeName(Route::External)}, {QStringLiteral("origin"), QStringLiteral("tap")}});
}

std::optional<SyntheticPaste::Route> SyntheticPaste::pasteIntoOwnField(const Landed& landed)
{
    QWidget* field = OwnTextFocus::pasteTarget();
    if (!field)
        return std::nullopt;
    const Route route = m_boardPanel && field->window() == m_boardPanel ? Route::OverlayField : Route::WindowField;
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), {{QStringLiteral("route"), routeName(route)}});
    // Like the key it stands for, the paste happens after this turn of
    // the event loop, in whatever field has the focus by then.
    QMetaObject::invokeMethod(
        field,
        [] {
            if (QWidget* now = OwnTextFocus::pasteTarget())
                QMetaObject::invokeMethod(now, "paste");
        },
        Qt::QueuedConnection);
    // Keys typed on after it reach the field through the display server,
    // after this queued paste.
    if (landed)
        landed(false);
    return route;
}

SyntheticPaste::Route SyntheticPaste::pasteIntoField(QWidget* field, const Landed& landed)
{
    const Route route = m_boardPanel && field->window() == m_boardPanel ? Route::OverlayField : Route::WindowField;
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), {{QStringLiteral("route"), routeName(route)}});
    // The field the user typed in, whether or not its window has the
    // keyboard back yet.
    QPointer<QWidget> target(field);
    QMetaObject::invokeMethod(
        field,
        [target] {
            if (target && KeyboardOwner::takesPaste(target))
                QMetaObject::invokeMethod(target, "paste");
        },
        Qt::QueuedConnection);
    if (landed)
        landed(false);
    return route;
}

void SyntheticPaste::typeStroke(PasteStroke stroke, LogDetails details, Landed landed)
{
    details.insert(QStringLiteral("stroke"), strokeName(stroke));
    if (stroke != PasteStroke::ShiftInsert) {
        typeNow(stroke, std::move(details), landed);
        return;
    }
    // Shift+Insert pastes whatever PRIMARY holds: without the clipboard's
    // text to put there, it would paste some older selection instead.
    const std::optional<QString> text = m_pasteboard ? m_pasteboard->contents().text : std::nullopt;
    if (!text || text->isEmpty()) {
        details.insert(QStringLiteral("reason"), QStringLiteral("no-text"));
        details.insert(QStringLiteral("typed"), QStringLiteral("no"));
        DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), details);
        // Nothing would land, and without a word the user could not tell.
        if (m_refused && m_pasteboard)
            m_refused(textOnlyNotice(m_pasteboard->contents(),
                                     m_frontApplication ? m_frontApplication->frontmost() : std::nullopt));
        if (landed)
            landed(false);
        return;
    }
    // Lent for this paste only: the user's own selection comes back once
    // the terminal has read it.
    const std::weak_ptr<bool> alive = m_alive;
    m_pasteboard->lendPrimarySelection(*text, [this, alive, stroke, details, landed](bool ready) mutable {
        if (alive.expired()) {
            if (landed)
                landed(false);
            return;
        }
        if (!ready)
            details.insert(QStringLiteral("primary"), QStringLiteral("pending"));
        typeNow(stroke, std::move(details), landed);
    });
}

QString SyntheticPaste::textOnlyNotice(const PasteboardContents& contents, const std::optional<FrontApp>& window)
{
    const QString what = contents.image           ? QStringLiteral("the picture")
                       : !contents.fileUrls.isEmpty() ? QStringLiteral("the files")
                                                  : QStringLiteral("the clipboard");
    const QString where = window && !window->name.isEmpty() ? window->name : QStringLiteral("This terminal");
    return QStringLiteral("Couldn't paste ") + what + QStringLiteral(" \u2014 ") + where
         + QStringLiteral(" takes text only");
}

void SyntheticPaste::typeNow(PasteStroke stroke, LogDetails details, const Landed& landed)
{
    const bool typed = m_keyboard.postPaste(stroke);
    details.insert(QStringLiteral("typed"), typed ? QStringLiteral("yes") : QStringLiteral("no"));
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), details);
    if (landed)
        landed(typed);
}

} // namespace quorvane
