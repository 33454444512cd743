#include "app/SyntheticPaste.h"

#include "app/OwnTextFocus.h"
#include "ui/KeyboardOwner.h"

#include <QMetaObject>
#include <QStringList>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace quorvane {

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
    case Route::WindowField:
        return QStringLiteral("window-field");
    case Route::Withheld:
        return QStringLiteral("none");
    case Route::External:
        break;
    }
    return QStringLiteral("external");
}

void SyntheticPaste::pasteIntoField(QPointer<QWidget> field, const std::optional<QString>& text)
{
    // The field the user typed in, whether or not its window has the
    // keyboard back yet (our own hold of the keyboard makes Qt think its
    // windows lost it); else the one that has the focus now.
    QWidget* target = field ? field.data() : OwnTextFocus::lastField();
    if (!target || !KeyboardOwner::takesPaste(target))
        return;
    if (!text) {
        QMetaObject::invokeMethod(target, "paste");
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(target))
        line->insert(*text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        plain->insertPlainText(*text);
    else if (auto* rich = qobject_cast<QTextEdit*>(target))
        rich->insertPlainText(*text);
    else
        QMetaObject::invokeMethod(target, "paste");
}

} // namespace quorvane
