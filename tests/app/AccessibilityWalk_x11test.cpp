// Every window of the program as a screen reader meets it: the picker on
// each tab with its item menu, the settings on each tab with the backup
// dialogs, the board panel with each of its cards, the first-run window,
// the quick guide and the problem report form. Each is walked over an
// accessibility bus of the test's own, and the walk fails on a control
// without a name or without an action, on a button the keyboard cannot
// reach, on a Tab stop without a name, on a window without a window's
// role, on a list that has the keyboard but not on its highlighted row,
// and on anything reported showing that is not on the screen. The events
// the picker sends as the keys move through it are heard as a screen
// reader hears them.
#include "AtspiTree.h"
#include "../boards/PanelViewFixture.h"
#include "../picker/PickerViewFixture.h"
#include "../settings/SettingsFixture.h"

#include "ai/LLMClassifier.h"
#include "ai/TranslationEngines.h"
#include "ai/Translator.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardEditItemDialog.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardLabelEditor.h"
#include "boards/panel/BoardOpenDialog.h"
#include "boards/panel/BoardSaveLayer.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "onboarding/OnboardingShell.h"
#include "onboarding/QuickGuideWindow.h"
#include "onboarding/WelcomeWindow.h"
#include "ui/DialogButton.h"
#include "ui/DialogTextField.h"
#include "picker/LabelEditorDialog.h"
#include "picker/PickerHeader.h"
#include "picker/PickerTabButton.h"
#include "picker/state/PickerNavState.h"
#include "picker/actions/ItemActions.h"
#include "picker/actions/ItemContextMenu.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeProcessRunner.h"
#include "ui/KeyboardOwner.h"
#include "platform/http/OpenAiChatClient.h"
#include "report/BugReportWindow.h"
#include "settings/ApplicationChooser.h"
#include "settings/BackupDialogOverlay.h"
#include "settings/BackupDialogs.h"
#include "settings/BackupTab.h"
#include "ui/ScreenReaderEvents.h"
#include "ui/ScrolledAwayAccessibility.h"
#include "ui/WindowAccessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using BusEnvironment = AccessibilityBusEnvironment;

[[maybe_unused]] const auto* const kBus =
    ::testing::AddGlobalTestEnvironment(new AccessibilityBusEnvironment([] {
        installWindowRoles();
        installScrolledAwayStates();
    }));

const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");

// Roles a user acts on. Editable text counts too (checked apart).
const QSet<QString> kControlRoles{
    QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("check box"),
    QStringLiteral("radio button"), QStringLiteral("menu item"), QStringLiteral("check menu item"),
    QStringLiteral("radio menu item"), QStringLiteral("page tab"), QStringLiteral("combo box"),
    QStringLiteral("spin box"), QStringLiteral("slider"), QStringLiteral("link"),
    QStringLiteral("list item"), QStringLiteral("tree item"), QStringLiteral("cell"),
    QStringLiteral("button menu"), QStringLiteral("button with drop down")};

// Controls that are pressed: each is reached by the keyboard too.
const QSet<QString> kButtonRoles{QStringLiteral("push button"), QStringLiteral("toggle button"),
                                 QStringLiteral("button menu"), QStringLiteral("button with drop down")};

const QSet<QString> kWindowRoles{QStringLiteral("frame"), QStringLiteral("dialog"), QStringLiteral("notification"),
                                 QStringLiteral("popup menu"), QStringLiteral("tool tip")};

// Runs `work` on the bus from a thread of its own while this thread
// answers, with this process's name on the bus.
void onBus(const std::function<void(AtspiReader&, const QString& service)>& work)
{
    QString failure;
    std::atomic<bool> done = false;
    const qint64 pid = QCoreApplication::applicationPid();
    const QString address = BusEnvironment::bus()->address();
    std::thread reader([&] {
        AtspiReader bus(address);
        QString service;
        const QDeadlineTimer deadline(120000);
        while (bus.isConnected() && (service = bus.findApplication(pid)).isEmpty() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (service.isEmpty())
            failure = QStringLiteral("the program never joined the accessibility bus");
        else
            work(bus, service);
        done = true;
    });
    waitUntil([&] { return done.load(); }, 600000);
    reader.join();
    if (!failure.isEmpty())
        ADD_FAILURE() << failure.toStdString();
}

// The tree of this process. `root`: a window that is no child of the
// application (a popup menu); the whole application when empty.
QList<AccessibleNode> readTree(const QString& root = {})
{
    QList<AccessibleNode> nodes;
    onBus([&](AtspiReader& bus, const QString& service) { nodes = bus.walk(service, root.isEmpty() ? kRoot : root); });
    return nodes;
}

// The first showing object of `role` named `name`.
std::optional<AccessibleNode> find(const QList<AccessibleNode>& nodes, const QString& role, const QString& name)
{
    for (const AccessibleNode& node : nodes)
        if (node.role == role && node.name == name && node.has(atspi::showing))
            return node;
    return std::nullopt;
}

// The widget behind an object of the tree: the bus names each object by
// Qt's id for it.
QWidget* widgetOf(const AccessibleNode& node)
{
    if (!node.path.startsWith(kPathPrefix))
        return nullptr;
    bool ok = false;
    const uint id = node.path.mid(kPathPrefix.size()).toUInt(&ok);
    QAccessibleInterface* iface = ok ? QAccessible::accessibleInterface(id) : nullptr;
    return iface ? qobject_cast<QWidget*>(iface->object()) : nullptr;
}

// The cursor the pointer shows over `widget`, if the widget sets one. Qt
// never shows the cursor of a widget that lets the pointer through to what
// lies beneath it.
std::optional<Qt::CursorShape> cursorOf(const QWidget* widget)
{
    if (!widget || !widget->testAttribute(Qt::WA_SetCursor))
        return std::nullopt;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents))
            return std::nullopt;
    return widget->cursor().shape();
}

// A grip: a picture that takes no keyboard, shown with the open hand. It
// only moves things by dragging, which no screen reader does, so it is read
// as the picture it is, by the help it gives the pointer.
bool isGrip(const AccessibleNode& node)
{
    return node.role == QStringLiteral("graphic") && !node.has(atspi::focusable)
           && cursorOf(widgetOf(node)) == Qt::OpenHandCursor;
}

// A widget that shows a mouse user it can be clicked or dragged; a grip
// invites a drag alone.
bool invitesThePointer(const AccessibleNode& node)
{
    const std::optional<Qt::CursorShape> shape = cursorOf(widgetOf(node));
    return shape && (*shape == Qt::PointingHandCursor || *shape == Qt::OpenHandCursor) && !isGrip(node);
}

QString describe(const AccessibleNode& node)
{
    return QStringLiteral("%1 '%2'").arg(node.role, node.name);
}

QString where(const QList<AccessibleNode>& nodes, int index)
{
    QStringList chain;
    for (int i = index; i >= 0 && nodes.at(i).role != QStringLiteral("application"); i = nodes.at(i).parent)
        chain.prepend(describe(nodes.at(i)));
    return chain.join(QStringLiteral(" > "));
}

// Whether `widget` lies in a scroll area's content but outside what the
// area shows. (The area's scroll bars lie beside what it shows.)
bool scrolledAway(const QWidget* widget, const QRect& extents)
{
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) {
            const QWidget* port = area->viewport();
            if (port->isAncestorOf(widget) && !QRect(port->mapToGlobal(QPoint(0, 0)), port->size()).intersects(extents))
                return true;
        }
    return false;
}

// The objects of the tree whose widgets lie wholly out of their scroll
// area's view, showing or not.
QList<AccessibleNode> outOfView(const QList<AccessibleNode>& nodes)
{
    QList<AccessibleNode> out;
    for (const AccessibleNode& node : nodes) {
        const QWidget* widget = widgetOf(node);
        if (widget && widget->isVisible()
            && scrolledAway(widget, QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())))
            out << node;
    }
    return out;
}

// What a screen reader would get wrong in the tree.
QStringList faults(const QList<AccessibleNode>& nodes)
{
    QStringList out;
    for (int i = 0; i < nodes.size(); ++i) {
        const AccessibleNode& node = nodes.at(i);
        if (node.role == QStringLiteral("application") || !node.has(atspi::showing))
            continue;
        const bool isWindow = node.parent < 0 || nodes.at(node.parent).role == QStringLiteral("application");
        if (isWindow && !kWindowRoles.contains(node.role))
            out << QStringLiteral("a window without a window's role: ") + where(nodes, i);

        // Reported showing: is it on the screen? (Qt gives a menu's
        // separators no place at all; they carry nothing to read.)
        bool underHidden = false;
        QRect seen = node.extents;
        for (int p = node.parent; p >= 0 && nodes.at(p).role != QStringLiteral("application"); p = nodes.at(p).parent) {
            underHidden |= !nodes.at(p).has(atspi::showing);
            if (nodes.at(p).extents.isValid())
                seen &= nodes.at(p).extents;
        }
        const QString place = QStringLiteral(" (%1,%2 %3x%4): ")
                                  .arg(node.extents.x())
                                  .arg(node.extents.y())
                                  .arg(node.extents.width())
                                  .arg(node.extents.height());
        const bool scrolled = !underHidden && scrolledAway(widgetOf(node), node.extents);
        if (underHidden)
            out << QStringLiteral("reported showing inside something hidden: ") + where(nodes, i);
        else if (scrolled)
            out << QStringLiteral("reported showing though scrolled out of view") + place + where(nodes, i);
        if (isGrip(node) && node.description.trimmed().isEmpty())
            out << QStringLiteral("a grip that does not say what it drags: ") + where(nodes, i);
        const bool control = (kControlRoles.contains(node.role)
                              || (node.role == QStringLiteral("text") && node.has(atspi::editable))
                              || invitesThePointer(node));
        // Off the screen, or of no size at all; an empty, unnamed box of no
        // size has nothing to read.
        const bool readable = control || !node.name.isEmpty();
        if (!underHidden && !scrolled && seen.isEmpty() && node.role != QStringLiteral("separator")
            && (readable || !node.extents.isEmpty()))
            out << QStringLiteral("reported showing but off the screen") + place + where(nodes, i);
        // Whatever Tab lands on is announced by its name, whatever its role:
        // an unnamed one is read as a bare "filler" or "scroll pane".
        if (!control && node.has(atspi::focusable) && node.has(atspi::sensitive) && node.name.trimmed().isEmpty())
            out << QStringLiteral("a Tab stop without a name: ") + where(nodes, i);
        if (!control)
            continue;
        if (node.name.trimmed().isEmpty())
            out << QStringLiteral("a control without a name: ") + where(nodes, i);
        if (node.has(atspi::sensitive) && node.actions == 0)
            out << QStringLiteral("a control without an action: ") + where(nodes, i);
        if (kButtonRoles.contains(node.role) && node.has(atspi::sensitive) && !node.has(atspi::focusable))
            out << QStringLiteral("a button the keyboard cannot reach: ") + where(nodes, i);
    }
    // A list with the keyboard tells which of its rows the keys act on: the
    // highlighted (selected) row, or a button of it, is the focused one.
    for (int i = 0; i < nodes.size(); ++i) {
        const AccessibleNode& list = nodes.at(i);
        if (list.role != QStringLiteral("list") || !list.has(atspi::showing) || !list.has(atspi::focused))
            continue;
        bool highlighted = false;
        bool focused = false;
        for (int j = i + 1; j < nodes.size() && nodes.at(j).depth > list.depth; ++j) {
            const AccessibleNode& row = nodes.at(j);
            if (row.parent == i && row.role == QStringLiteral("list item"))
                highlighted |= row.has(atspi::selected);
            if (row.depth <= list.depth + 2)
                focused |= row.has(atspi::focused);
        }
        if (highlighted && !focused)
            out << QStringLiteral("a list with the keyboard whose highlighted row is not focused: ") + where(nodes, i);
    }
    return out;
}

// The objects showing in the tree whose role is `role`, by name.
QStringList showingNames(const QList<AccessibleNode>& nodes, const QString& role)
{
    QStringList out;
    for (const AccessibleNode& node : nodes)
        if (node.role == role && node.has(atspi::showing))
            out << node.name;
    return out;
}

// The path on the bus of a window that is no child of the application.
QString pathOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? kPathPrefix + QString::number(QAccessible::uniqueId(iface)) : QString();
}

// This program's name on the accessibility bus.
QString applicationService()
{
    QString found;
    onBus([&](AtspiReader&, const QString& service) { found = service; });
    return found;
}

// The events this program sends on the bus, as a screen reader that
// listens to all of them receives them. Qt sends events only once some
// listener has registered for them with the bus's registry, as a screen
// reader does on its start.
class EventRecorder : public QObject {
    Q_OBJECT
public:
    struct Event {
        QString signal; // "Focus", "StateChanged", "PropertyChange"...
        QString kind;   // the state or property: "focused", "selected"...
        int detail = 0;
        QString path;
    };

    EventRecorder(const QString& address, const QString& application)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("atspi-recorder")))
        , m_application(application)
    {
        const QString object = QStringLiteral("org.a11y.atspi.Event.Object");
        for (const QString& signal : {QStringLiteral("StateChanged"), QStringLiteral("PropertyChange"),
                                      QStringLiteral("ChildrenChanged")})
            m_bus.connect(QString(), QString(), object, signal, this, SLOT(received(QDBusMessage)));
        m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Focus"), QStringLiteral("Focus"), this,
                      SLOT(received(QDBusMessage)));
        for (const QString& event : {QStringLiteral("Object:"), QStringLiteral("Focus:")}) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
            call << event << QStringList() << QString();
            m_bus.call(call, QDBus::Block, 60000);
        }
    }
    ~EventRecorder() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

    // Waits until the program sends what it is asked to: a name change of
    // `widget`, sent until one is heard.
    bool waitUntilHeard(QWidget* widget)
    {
        return waitUntil([&] {
            QAccessibleEvent probe(widget, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&probe);
            QCoreApplication::processEvents();
            return std::any_of(m_events.cbegin(), m_events.cend(),
                               [](const Event& e) { return e.signal == QStringLiteral("PropertyChange"); });
        }, 120000);
    }

    QList<Event> events() const { return m_events; }
    void clear() { m_events.clear(); }
    // The path of the last object focus moved to, once one is heard.
    std::optional<QString> lastFocus() const
    {
        for (auto it = m_events.crbegin(); it != m_events.crend(); ++it)
            if (it->signal == QStringLiteral("Focus"))
                return it->path;
        return std::nullopt;
    }
    QString describe() const
    {
        QStringList out;
        for (const Event& e : m_events)
            out << QStringLiteral("%1 %2 %3 %4").arg(e.signal, e.kind).arg(e.detail).arg(e.path);
        return out.join(QLatin1Char('\n'));
    }

private Q_SLOTS:
    void received(const QDBusMessage& message)
    {
        if (message.service() != m_application)
            return;
        const QVariantList args = message.arguments();
        m_events.append({message.member(), args.value(0).toString(), args.value(1).toInt(), message.path()});
    }

private:
    QDBusConnection m_bus;
    QString m_application;
    QList<Event> m_events;
};

#define SKIP_WITHOUT_BUS()                                                   \
    if (!BusEnvironment::bus())                                              \
    GTEST_SKIP() << BusEnvironment::problem().toStdString()

#define EXPECT_TRUTHFUL(nodes, context)                                      \
    do {                                                                     \
        const QStringList found = faults(nodes);                             \
        EXPECT_TRUE(found.isEmpty()) << (context) << ":\n"                   \
                                     << found.join(QLatin1Char('\n')).toStdString(); \
    } while (false)

// --- The picker ----------------------------------------------------------------

class PickerWalk : public ::testing::Test, protected PickerWithBoardsFixture {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_BUS();
        // More rows than the list shows, so that some are scrolled away.
        store->setItems(texts(40, QStringLiteral("copied text")));
        store->addSnippet(QStringLiteral("Greeting"), QStringLiteral("Kind regards"), std::nullopt);
        BoardItem item;
        item.content = item.label = QStringLiteral("release notes");
        addBoard(QStringLiteral("Launch"), {item});
    }

    void showTab(PickerTab tab)
    {
        PickerTabButton* button = view().header()->tabButton(tab);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCoreApplication::processEvents();
    }
};

TEST_F(PickerWalk, EveryTabIsNamedActionableAndShowsOnlyWhatIsOnScreen)
{
    open();
    for (const auto& [tab, name] : {std::pair{PickerTab::clipboard, "clipboard"}, std::pair{PickerTab::snippets, "snippets"},
                                    std::pair{PickerTab::boards, "boards"}}) {
        SCOPED_TRACE(name);
        showTab(tab);
        // The keyboard's highlight on the first row, as the first Down
        // shows it.
        QTest::keyClick(window(), Qt::Key_Down);
        QCoreApplication::processEvents();
        const QList<AccessibleNode> tree = readTree();
        ASSERT_FALSE(tree.isEmpty());
        EXPECT_TRUTHFUL(tree, name);
        if (tab == PickerTab::clipboard) {
            // The rows in view show; those scrolled away do not.
            const QStringList rows = showingNames(tree, QStringLiteral("list item"));
            EXPECT_TRUE(rows.contains(QStringLiteral("copied text 0"))) << rows.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(rows.contains(QStringLiteral("copied text 39"))) << rows.join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST_F(PickerWalk, TheWindowIsAWindowAndNothingShowsOnceItCloses)
{
    open();
    QList<AccessibleNode> tree = readTree();
    QStringList windows;
    for (const AccessibleNode& node : tree)
        if (node.depth == 1 && node.has(atspi::showing))
            windows << node.role;
    EXPECT_EQ(windows, QStringList{QStringLiteral("frame")});

    picker->hidePicker();
    ASSERT_TRUE(waitUntil([&] { return !picker->window()->isVisible(); }, 60000));
    tree = readTree();
    for (const AccessibleNode& node : tree)
        EXPECT_FALSE(node.depth == 1 && node.has(atspi::showing)) << describe(node).toStdString();
    EXPECT_TRUTHFUL(tree, "closed");
}

// The node of the tree at `path`.
std::optional<AccessibleNode> nodeAt(const QList<AccessibleNode>& nodes, const QString& path)
{
    for (const AccessibleNode& node : nodes)
        if (node.path == path)
            return node;
    return std::nullopt;
}

// A screen reader follows the keys through the picker by its focus events:
// each Down focuses the highlighted row, which the list holds as its focused
// and selected child; on the Boards tab, the board row. And a press of a key
// tells it that, not what the picker redraws meanwhile.
TEST_F(PickerWalk, TheHighlightedRowIsTheFocusedChildAsTheKeysMove)
{
    open();
    EventRecorder recorder(BusEnvironment::bus()->address(), applicationService());
    ASSERT_TRUE(recorder.waitUntilHeard(picker->window())) << "the program never sent an event";

    // `press` moves the keyboard; a screen reader then hears it land on `row`.
    const auto hear = [&](const std::function<void()>& press, const QString& row) {
        SCOPED_TRACE(row.toStdString());
        recorder.clear();
        press();
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<QString> focus = recorder.lastFocus();
            const QList<AccessibleNode> tree = focus ? readTree() : QList<AccessibleNode>();
            const std::optional<AccessibleNode> node = focus ? nodeAt(tree, *focus) : std::nullopt;
            return node && node->name == row;
        }, 60000)) << recorder.describe().toStdString();
        // What a screen reader reads of it once it comes: the list's
        // focused, selected row.
        const QList<AccessibleNode> tree = readTree();
        const std::optional<AccessibleNode> focused = nodeAt(tree, *recorder.lastFocus());
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->role, QStringLiteral("list item"));
        EXPECT_TRUE(focused->has(atspi::focused));
        EXPECT_TRUE(focused->has(atspi::selected));
        ASSERT_GE(focused->parent, 0);
        EXPECT_EQ(tree.at(focused->parent).role, QStringLiteral("list"));
        EXPECT_TRUE(tree.at(focused->parent).has(atspi::focused));
        EXPECT_TRUTHFUL(tree, row.toStdString());
    };
    const auto down = [this] { QTest::keyClick(window(), Qt::Key_Down); };
    hear(down, QStringLiteral("copied text 0"));
    hear(down, QStringLiteral("copied text 1"));

    // A key press tells of the highlight, not of every row drawn again for it.
    recorder.clear();
    QTest::keyClick(window(), Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return recorder.lastFocus().has_value(); }, 60000));
    const QDeadlineTimer settle(1000);
    waitUntil([&] { return settle.hasExpired(); }, 5000);
    EXPECT_LE(recorder.events().size(), 12) << recorder.describe().toStdString();

    // Tab twice: the Boards tab, the selected page tab, whose first row the
    // keyboard's highlight lands on.
    hear([this] {
        QTest::keyClick(window(), Qt::Key_Tab);
        QTest::keyClick(window(), Qt::Key_Tab);
    }, QStringLiteral("Launch"));
    const std::optional<AccessibleNode> tab = find(readTree(), QStringLiteral("page tab"), QStringLiteral("Boards"));
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->has(atspi::selected));
    EXPECT_FALSE(find(readTree(), QStringLiteral("page tab"), QStringLiteral("Clipboard"))->has(atspi::selected));
}

// Ctrl+Space on the highlighted row: a screen reader hears the row turn
// checked, and unchecked again, as it is chosen for the selection bar.
TEST_F(PickerWalk, ARowChosenByTheKeysIsHeardChecked)
{
    open();
    EventRecorder recorder(BusEnvironment::bus()->address(), applicationService());
    ASSERT_TRUE(recorder.waitUntilHeard(picker->window())) << "the program never sent an event";
    QTest::keyClick(window(), Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return recorder.lastFocus().has_value(); }, 60000));
    const QString row = *recorder.lastFocus();

    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "unchosen");
        recorder.clear();
        QTest::keyClick(window(), Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] {
            for (const EventRecorder::Event& e : recorder.events())
                if (e.path == row && e.signal == QStringLiteral("StateChanged") && e.kind == QStringLiteral("checked")
                    && e.detail == int(chosen))
                    return true;
            return false;
        }, 60000)) << recorder.describe().toStdString();
        const std::optional<AccessibleNode> node = nodeAt(readTree(), row);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->has(atspi::checked), chosen);
    }
}

// A screen reader that listens to every change hears a control's name only
// where the user can come upon it. The picker, built on its first opening,
// names every part of it, the hidden ones too (the other tabs' buttons, the
// selection bar): none of those may be heard, or a reader would announce
// "Open", "Merge", "Queue"... that the keyboard never passed. A control that
// shows is still heard when it is renamed.
TEST_F(PickerWalk, OnlyControlsThatShowAreHeardAsTheyAreNamed)
{
    ScreenReaderEvents::install(); // as the program's start does
    QWidget marker;
    marker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&marker, 60000));
    picker.reset();
    EventRecorder recorder(BusEnvironment::bus()->address(), applicationService());
    ASSERT_TRUE(recorder.waitUntilHeard(&marker)) << "the program never sent an event";
    // Everything sent before a rename of the marker has been heard once that is.
    const auto heardUpToNow = [&] {
        recorder.clear();
        marker.setAccessibleName(marker.accessibleName() + QLatin1Char('.'));
        return waitUntil([&] {
            const QList<EventRecorder::Event> events = recorder.events();
            return std::any_of(events.cbegin(), events.cend(),
                               [&](const EventRecorder::Event& e) { return e.path == pathOf(&marker); });
        }, 60000);
    };
    const auto namings = [](const QList<EventRecorder::Event>& events) {
        QSet<QString> paths;
        for (const EventRecorder::Event& e : events)
            if (e.signal == QStringLiteral("PropertyChange")
                && (e.kind == QStringLiteral("accessible-name") || e.kind == QStringLiteral("accessible-description")))
                paths.insert(e.path);
        return paths;
    };

    recorder.clear();
    open();
    QList<EventRecorder::Event> events = recorder.events();
    ASSERT_TRUE(heardUpToNow());
    events += recorder.events();
    const QSet<QString> named = namings(events);
    QStringList hiddenHeard;
    for (QWidget* w : picker->window()->findChildren<QWidget*>())
        if (!w->isVisible() && named.contains(pathOf(w)))
            hiddenHeard << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                        w->accessibleName().isEmpty() ? w->toolTip() : w->accessibleName());
    EXPECT_TRUE(hiddenHeard.isEmpty()) << hiddenHeard.join(QLatin1Char('\n')).toStdString();

    // A button that shows, renamed, is heard; hidden again and renamed, not.
    auto* button = picker->window()->findChild<PickerTabButton*>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    recorder.clear();
    button->setAccessibleName(QStringLiteral("Renamed while shown"));
    ASSERT_TRUE(heardUpToNow());
    EXPECT_TRUE(namings(recorder.events()).contains(pathOf(button)));
    button->hide();
    recorder.clear();
    button->setAccessibleDescription(QStringLiteral("Described while hidden"));
    button->setAccessibleName(QStringLiteral("Renamed while hidden"));
    ASSERT_TRUE(heardUpToNow());
    EXPECT_FALSE(namings(recorder.events()).contains(pathOf(button)));
}

// The item menu is a popup: no child of the application, reached by its
// own path as a screen reader reaches it from its focus events.
TEST(ItemMenuWalk, EveryEntryIsNamedAndPressable)
{
    SKIP_WITHOUT_BUS();
    ItemActions::Services actionServices;
    actionServices.contentEditor = true;
    ItemActions actions(actionServices);
    ItemContextMenu::Services services;
    services.actions = &actions;
    ItemContextMenu menus(services);
    QPointer<QMenu> menu = menus.popup(ClipboardItem::makeText(QStringLiteral("hello world")), QPoint(200, 200));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
    const QList<AccessibleNode> tree = readTree(pathOf(menu));
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_EQ(tree.first().role, QStringLiteral("popup menu"));
    EXPECT_TRUTHFUL(tree, "item menu");
    EXPECT_TRUE(showingNames(tree, QStringLiteral("menu item")).contains(QStringLiteral("Edit\u2026")));
    menu->close();
}

// Pressed through the bus, a label colour swatch is a radio button of one
// group: the colour changes and exactly one swatch is checked.
TEST(LabelSwatchWalk, APressChoosesTheColourAndLeavesOneChecked)
{
    SKIP_WITHOUT_BUS();
    QWidget host;
    host.resize(600, 480);
    auto* dialog = new LabelEditorDialog(QStringLiteral("key"), BoardAccentColor::blue, &host);
    dialog->setGeometry(host.rect());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));

    const auto checkedSwatches = [] {
        QStringList out;
        for (const AccessibleNode& node : readTree())
            if (node.role == QStringLiteral("radio button") && node.has(atspi::checked))
                out << node.name;
        return out;
    };
    EXPECT_EQ(checkedSwatches(), QStringList{QStringLiteral("Blue")});
    for (const QString& colour : {QStringLiteral("Red"), QStringLiteral("Red"), QStringLiteral("No color")}) {
        SCOPED_TRACE(colour.toStdString());
        const std::optional<AccessibleNode> swatch = find(readTree(), QStringLiteral("radio button"), colour);
        ASSERT_TRUE(swatch);
        bool pressed = false;
        onBus([&](AtspiReader& bus, const QString& service) { pressed = bus.doAction(service, swatch->path); });
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(waitUntil([&] { return checkedSwatches() == QStringList{colour}; }))
            << checkedSwatches().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(dialog->colorDraft(), std::nullopt);
}

// --- Settings ----------------------------------------------------------------

class SettingsWalk : public SettingsFixture {
protected:
    SettingsWalk()
    {
        // With the AI services, a board library and the sample board
        // file, so that every tab is there.
        services.model = &model;
        services.translator = &translator;
        services.translationEngines = &engines;
        services.boards = &boards;
        services.sampleFileContent = [] { return QStringLiteral("# sample\n"); };
        // A private folder to work in, so that the Backup tab is there.
        services.tempDir = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(services.tempDir);
        QFile::setPermissions(services.tempDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~SettingsWalk() override
    {
        window.reset();
        boards.drain();
    }
    void SetUp() override { SKIP_WITHOUT_BUS(); }

    OpenAiChatClient client;
    LLMClassifier model{&client, [this] {
                            const StoreSettings& s = store->settings();
                            return ModelSettings{s.aiModelBaseUrl, s.aiModelName};
                        },
                        LLMClassifier::Timings{2000, 2000, 2000}};
    FakeProcessRunner runner;
    TranslationEngines engines{&runner, &model, [] { return QString(); }};
    FakeLanguageRecognizer recognizer;
    Translator translator{&recognizer, &engines, [] { return QStringLiteral("sv"); }};
    BoardStore boards{dir.filePath(QStringLiteral("support/Boards"))};
};

TEST_F(SettingsWalk, EveryTabIsNamedActionableAndShowsOnlyWhatIsOnScreen)
{
    const std::pair<SettingsTab, const char*> tabs[] = {
        {SettingsTab::general, "general"},   {SettingsTab::clipboard, "clipboard"}, {SettingsTab::privacy, "privacy"},
        {SettingsTab::ai, "ai"},             {SettingsTab::snippets, "snippets"},   {SettingsTab::boards, "boards"},
        {SettingsTab::backup, "backup"},     {SettingsTab::shortcuts, "shortcuts"}, {SettingsTab::about, "about"}};
    for (const auto& [tab, name] : tabs) {
        SCOPED_TRACE(name);
        if (!window)
            makeWindow();
        ASSERT_TRUE(window->selectTab(tab));
        showWindow(tab);
        const QList<AccessibleNode> tree = readTree();
        ASSERT_FALSE(tree.isEmpty());
        EXPECT_TRUTHFUL(tree, name);
        if (tab == SettingsTab::privacy) {
            // The tab is taller than its window: what lies below says it is
            // not showing, and says it is once scrolled into view.
            const QList<AccessibleNode> away = outOfView(tree);
            ASSERT_FALSE(away.isEmpty());
            for (const AccessibleNode& node : away)
                EXPECT_FALSE(node.has(atspi::showing)) << describe(node).toStdString();
            QWidget* below = widgetOf(away.last());
            ASSERT_TRUE(below);
            QScrollArea* area = nullptr;
            for (QWidget* w = below->parentWidget(); w && !area; w = w->parentWidget())
                area = qobject_cast<QScrollArea*>(w);
            ASSERT_TRUE(area);
            area->ensureWidgetVisible(below);
            QCoreApplication::processEvents();
            const QList<AccessibleNode> scrolled = readTree();
            EXPECT_TRUTHFUL(scrolled, "privacy, scrolled down");
            const auto same = std::find_if(scrolled.cbegin(), scrolled.cend(),
                                           [&](const AccessibleNode& node) { return node.path == away.last().path; });
            ASSERT_NE(same, scrolled.cend());
            EXPECT_TRUE(same->has(atspi::showing)) << describe(*same).toStdString();
            area->ensureVisible(0, 0);
        }
        if (tab == SettingsTab::ai) {
            // The local model's status is read as its sentence.
            const QStringList labels = showingNames(tree, QStringLiteral("label"));
            EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [](const QString& label) {
                return label.startsWith(QStringLiteral("Pattern-matching only."));
            })) << labels.join(QLatin1Char('|')).toStdString();
        }
        if (tab == SettingsTab::clipboard) {
            // Max items is a spin box whose value a screen reader sets.
            const std::optional<AccessibleNode> spin = find(tree, QStringLiteral("spin box"), QStringLiteral("Max items"));
            ASSERT_TRUE(spin);
            bool set = false;
            onBus([&](AtspiReader& bus, const QString& service) { set = bus.setValue(service, spin->path, 120); });
            EXPECT_TRUE(set);
            EXPECT_TRUE(waitUntil([&] { return store->settings().maxRemember == 120; }));
        }
    }
    QStringList windows;
    for (const AccessibleNode& node : readTree())
        if (node.depth == 1 && node.has(atspi::showing))
            windows << node.role + QLatin1Char(' ') + node.name;
    EXPECT_EQ(windows, QStringList{QStringLiteral("frame Quorvane Settings")});
}

TEST_F(SettingsWalk, TheBackupDialogsAreNamedAndActionable)
{
    const QString backup = dir.filePath(QStringLiteral("walk.qvhistory"));
    services.chooseBackupDestination = [&](QWidget*, const QString&) { return std::optional<QString>(backup); };
    services.chooseBackupToImport = [&](QWidget*) { return std::optional<QString>(backup); };
    copy(QStringLiteral("backed up"));
    store->addSnippet(QStringLiteral("Greeting"), QStringLiteral("Kind regards"), std::nullopt);
    SettingsWindow& w = showWindow(SettingsTab::backup);
    BackupDialogOverlay* overlay = w.backupDialogOverlay();
    const auto card = [overlay]() -> QWidget* { return overlay->isShowingDialog() ? overlay->card() : nullptr; };

    QTest::mouseClick(w.backupTab()->exportButton(), Qt::LeftButton);
    auto* ask = qobject_cast<ExportPasswordDialog*>(card());
    ASSERT_TRUE(ask);
    EXPECT_TRUTHFUL(readTree(), "export password");
    ask->passwordField()->setText(QStringLiteral("walk-secret"));
    ask->verifyField()->setText(QStringLiteral("walk-secret"));
    QTest::keyClick(ask->verifyField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<BackupSummaryDialog*>(card()) != nullptr; }, 120000));
    EXPECT_TRUTHFUL(readTree(), "export result");
    QTest::mouseClick(qobject_cast<BackupSummaryDialog*>(card())->doneButton(), Qt::LeftButton);

    QTest::mouseClick(w.backupTab()->importButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ImportPasswordDialog*>(card()) != nullptr; }, 120000));
    EXPECT_TRUTHFUL(readTree(), "import password");
    auto* password = qobject_cast<ImportPasswordDialog*>(card());
    password->passwordField()->setText(QStringLiteral("walk-secret"));
    QTest::keyClick(password->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ImportSelectionDialog*>(card()) != nullptr; }, 120000));
    EXPECT_TRUTHFUL(readTree(), "import selection");
}

// What a screen reader reads of the application chooser's list is what Add
// takes: the row the keys are on, also once a search has left rows out
// before it.
TEST(ChooserWalk, TheApplicationReadIsTheApplicationAdded)
{
    SKIP_WITHOUT_BUS();
    QList<DesktopEntry> applications;
    for (const char* name : {"CopyQ", "GIMP", "UXTerm", "XTerm"}) {
        DesktopEntry entry;
        entry.id = QString::fromLatin1(name).toLower();
        entry.name = QString::fromLatin1(name);
        applications.append(entry);
    }
    ApplicationChooser chooser(applications);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser, 60000));
    EventRecorder recorder(BusEnvironment::bus()->address(), applicationService());
    ASSERT_TRUE(recorder.waitUntilHeard(&chooser));

    chooser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser, 60000));
    chooser.searchField()->setText(QStringLiteral("term"));
    chooser.list()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QString> focus = recorder.lastFocus();
        const std::optional<AccessibleNode> node = focus ? nodeAt(readTree(), *focus) : std::nullopt;
        return node && node->role == QStringLiteral("list");
    }, 60000)) << recorder.describe().toStdString();

    for (const auto& [key, expected] : {std::pair{Qt::Key_Down, "XTerm"}, std::pair{Qt::Key_Up, "UXTerm"}}) {
        SCOPED_TRACE(expected);
        recorder.clear();
        QTest::keyClick(chooser.list(), key);
        ASSERT_TRUE(waitUntil([&] { return chooser.chosen() && chooser.chosen()->name == QLatin1String(expected); }))
            << (chooser.chosen() ? chooser.chosen()->name.toStdString() : "none");
        std::optional<AccessibleNode> read;
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<QString> focus = recorder.lastFocus();
            read = focus ? nodeAt(readTree(), *focus) : std::nullopt;
            return read.has_value();
        }, 60000)) << recorder.describe().toStdString();
        EXPECT_EQ(read->role, QStringLiteral("list item"));
        EXPECT_EQ(read->name, chooser.chosen()->name) << "read out, and then added";
    }
}

// --- The board panel -------------------------------------------------------------

class PanelWalk : public PanelViewFixture {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_BUS();
        PanelViewFixture::SetUp();
        session->addItems({QStringLiteral("first item"), QStringLiteral("second item")});
        showPanel();
    }
};

TEST_F(PanelWalk, ThePanelAndEachOfItsCardsAreNamedAndActionable)
{
    {
        const QList<AccessibleNode> tree = readTree();
        EXPECT_TRUTHFUL(tree, "panel");
    }
    const QUuid first = session->items().first().id;
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    } cards[] = {
        {"save", [&] { view->saveFlow().presentSaveDialog(); }, [&] { view->saveFlow().dismissSaveDialog(); }},
        {"open", [&] { view->saveFlow().presentOpenDialog(); }, [&] { view->saveFlow().dismissOpenDialog(); }},
        {"add text", [&] { view->addTextDialog()->present(); }, [&] { view->addTextDialog()->dismiss(); }},
        {"edit item", [&] { view->editItemDialog()->present(first); }, [&] { view->editItemDialog()->dismiss(); }},
        {"label", [&] { view->labelEditor()->present(first, QStringLiteral("x")); },
         [&] { view->labelEditor()->dismiss(); }},
    };
    for (const auto& card : cards) {
        SCOPED_TRACE(card.name);
        card.open();
        QCoreApplication::processEvents();
        EXPECT_TRUTHFUL(readTree(), card.name);
        card.close();
        QCoreApplication::processEvents();
    }
}

// Every button of the panel that shows is a Tab stop (a keyboard user can
// reach it); the items are a list, read in the order they show, whose item
// with the keyboard is selected; and each move of the keyboard in it is
// told once, of the row that has the keyboard now.
namespace {
struct Told {
    QAccessible::Event type;
    QObject* object;
};
QList<Told> s_told;
void listen(QAccessibleEvent* event) { s_told.append({event->type(), event->object()}); }
} // namespace

TEST_F(PanelWalk, EveryButtonIsATabStopAndTheListTellsWhereTheKeyboardIs)
{
    panel->takeKeyboard(view->itemList()->rows().at(0));
    ASSERT_TRUE(waitUntil([&] { return view->itemList()->rows().at(0)->hasFocus(); }, 60000));
    const QList<AccessibleNode> tree = readTree();
    QStringList unreachable;
    for (const AccessibleNode& node : tree) {
        const QWidget* widget = widgetOf(node);
        if (node.role == QStringLiteral("push button") && node.has(atspi::showing) && widget
            && widget->window() == panel.get() && !node.has(atspi::focusable))
            unreachable << node.name;
    }
    EXPECT_TRUE(unreachable.isEmpty()) << unreachable.join(QStringLiteral(", ")).toStdString();

    int list = -1;
    for (int i = 0; i < tree.size(); ++i)
        if (tree.at(i).role == QStringLiteral("list") && tree.at(i).name == QStringLiteral("Board items"))
            list = i;
    ASSERT_GE(list, 0);
    QStringList items;
    QStringList selected;
    for (const AccessibleNode& node : tree)
        if (node.parent == list && node.role == QStringLiteral("list item")) {
            items << node.name;
            if (node.has(atspi::selected))
                selected << node.name;
        }
    EXPECT_EQ(items, (QStringList{QStringLiteral("first item"), QStringLiteral("second item")}));
    EXPECT_EQ(selected, QStringList{QStringLiteral("first item")});

    s_told.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(listen);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QAccessible::installUpdateHandler(previous);
    BoardItemRow* second = view->itemList()->rows().at(1);
    ASSERT_TRUE(second->hasFocus());
    QList<QObject*> focus;
    for (const Told& told : s_told)
        if (told.type == QAccessible::Focus)
            focus << told.object;
    EXPECT_EQ(focus, QList<QObject*>{second});
    QStringList told;
    for (const Told& each : s_told)
        told << QStringLiteral("event %1 of %2").arg(int(each.type)).arg(each.object ? each.object->metaObject()->className() : "-");
    EXPECT_LE(s_told.size(), 2) << "a move tells of the row that has the keyboard, little more: "
                                << told.join(QStringLiteral("; ")).toStdString();
}

// --- First run, the quick guide, the report form ---------------------------------

class AllowingShell : public OnboardingShell {
public:
    bool inputControlGranted() override { return true; }
    QString gestureProblem() override { return {}; }
    bool shouldRelaunchBeforeReady() override { return false; }
    void needRelaunchBeforeReady() override {}
    void getStarted() override {}
};

class LoneWindowWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_BUS();
        DiagnosticLogger::shared().setLogDirectory(dir.path());
    }
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    FakeFrontApplication front;
    KeyboardOwner keyboard{&front};
};

TEST_F(LoneWindowWalk, TheFirstRunWindowOnEachStep)
{
    AllowingShell shell;
    WelcomeWindow window(shell, &defaults, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    EXPECT_TRUTHFUL(readTree(), "welcome");
    WelcomeWindow ready(shell, &defaults, true);
    window.hide();
    ready.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ready, 60000));
    EXPECT_TRUTHFUL(readTree(), "ready");
}

TEST_F(LoneWindowWalk, TheQuickGuideReadsTheKeysToHold)
{
    QuickGuideWindow guide([] {});
    guide.present(keyboard);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&guide, 60000));
    const QList<AccessibleNode> tree = readTree();
    EXPECT_TRUTHFUL(tree, "quick guide");
    EXPECT_TRUE(showingNames(tree, QStringLiteral("label")).contains(QStringLiteral("Hold Ctrl+V for 1 second")))
        << showingNames(tree, QStringLiteral("label")).join(QLatin1Char('|')).toStdString();
}

TEST_F(LoneWindowWalk, TheReportForm)
{
    BugReportForm::Services services;
    services.showToast = [](const QString&) {};
    services.chooseFiles = [] { return QStringList(); };
    BugReportWindow window(services, &defaults);
    window.present(keyboard);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    EXPECT_TRUTHFUL(readTree(), "report form");
}

} // namespace

#include "AccessibilityWalk_x11test.moc"
