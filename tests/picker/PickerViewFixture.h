#pragma once

// The picker window on fake ports, opened on the offscreen platform, with
// helpers that reach its list the way a user does: by pointer and keys.
#include "ScratchBoardLibrary.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "PickerFixture.h"
#include "TestEnvironment.h"
#include "picker/PickerDialogState.h"
#include "picker/PickerListModel.h"
#include "picker/PickerListView.h"
#include "picker/PickerRowDelegate.h"
#include "picker/PickerBanners.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "ui/KeyboardOwner.h"
#include "picker/PickerWindow.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "platform/fake/FakePointerWatcher.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace quorvane::test {

class PickerViewFixture : public PickerStoreFixture {
public:
    PickerViewFixture()
    {
        PickerDialogState::shared().setOpen(false);
        // Animations end at once unless a test asks for time.
        timings.view.list.scrollMs = 0;
        timings.view.list.resultScrollMs = 0;
        timings.view.list.capsuleMs = 0;
        timings.view.list.hoverInMs = 0;
        timings.view.list.hoverOutMs = 0;
        timings.view.list.buttonsOutMs = 0;
        timings.view.barInMs = 0;
        timings.view.barOutMs = 0;
        timings.view.dialogs = {0, 0};
        timings.view.clearToastMs = 0;
    }

    void makePicker()
    {
        picker.reset();
        PickerWindow::Services s = services;
        s.store = store.get();
        s.frontApplication = &front;
        s.pointerWatcher = &pointer;
        s.compositor = &compositor;
        s.defaults = &defaults;
        s.dialogState = &PickerDialogState::shared();
        s.keyboard = &keyboard;
        if (!s.boards.library)
            s.boards.library = boards.get();
        s.timings = timings;
        picker = std::make_unique<PickerWindow>(s);
        // What the paste line does first with a pick: its item goes on the
        // clipboard.
        picker->setPaster([this](const PasteboardPayload& payload, const KeyboardOwner::Place&, quint64) {
            pasteboard.write(payload);
            return std::vector<quint64>();
        });
    }

    void open()
    {
        if (!picker)
            makePicker();
        picker->showPicker();
        if (!QTest::qWaitForWindowExposed(picker->window(), 60000))
            ADD_FAILURE() << "the picker was never shown";
        QCoreApplication::processEvents();
    }

    PickerView& view() const { return *picker->view(); }
    PickerViewModel& model() const { return *picker->viewModel(); }
    PickerListView& list() const { return *view().listView(); }
    QWindow* window() const { return picker->window()->windowHandle(); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window(), k, mods); }

    // The words of every entry the list shows, top to bottom.
    QStringList shown() const
    {
        QStringList out;
        const PickerListModel& m = list().listModel();
        for (int i = 0; i < m.rowCount(); ++i)
            out.append(PickerListModel::entryText(*m.entry(i)));
        return out;
    }
    int rowOf(const QString& text) const { return int(shown().indexOf(text)); }

    QPoint rowCenter(int row) const { return list().entryRect(row).center() - QPoint(0, 2); }
    // Sent straight to the list: the platform drops a move to where the
    // pointer already is.
    void moveTo(const QPoint& pos)
    {
        QWidget* viewport = list().viewport();
        QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    void hover(int row) { moveTo(rowCenter(row)); }
    void click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        hover(row);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, mods, rowCenter(row));
    }
    // Where button `button` of row `row` is, once the pointer is over it.
    std::optional<QPoint> buttonPos(int row, RowButton button)
    {
        hover(row);
        const PickerListEntry* entry = list().listModel().entry(row);
        const std::optional<QRect> rect = list().rowDelegate().buttonRect(*entry, list().entryRect(row), button);
        if (!rect)
            return std::nullopt;
        return rect->center();
    }
    bool clickButton(int row, RowButton button)
    {
        const std::optional<QPoint> pos = buttonPos(row, button);
        if (!pos)
            return false;
        moveTo(*pos);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, *pos);
        return true;
    }

    QString writtenText() const
    {
        const auto payload = pasteboard.lastWritten();
        return payload ? QString::fromUtf8(payload->value(QStringLiteral("text/plain;charset=utf-8")).value_or(QByteArray()))
                       : QString();
    }

    // The window as it looks, on a transparent ground.
    QImage render() const
    {
        QWidget* w = picker->window();
        QImage image(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        w->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    FakePointerWatcher pointer;
    FakeCompositorProbe compositor{false};
    KeyboardOwner keyboard{&front};
    PickerWindow::Services services;
    PickerWindow::Timings timings;
    ScratchBoardLibrary boards;
    std::unique_ptr<PickerWindow> picker;
};

// The picker over a board library and session of its own, for what its
// Boards tab shows and does.
class PickerWithBoardsFixture : public PickerViewFixture {
public:
    PickerWithBoardsFixture()
    {
        library = std::make_unique<BoardStore>(dir.path() + QStringLiteral("/Boards"), &clock);
        // Read whole, as it is by the time a user opens the picker.
        library->boards();
        session = std::make_unique<BoardSession>(&clock);
        session->setBoardStore(library.get());
        services.boards.library = library.get();
        services.boards.session = session.get();
        services.boards.focusItemDelayMs = 0;
    }
    ~PickerWithBoardsFixture()
    {
        // The picker reads the session and the library until it goes.
        picker.reset();
        session.reset();
        library.reset();
    }

    // A new board, at the top of the library.
    Board addBoard(const QString& name, QList<BoardItem> items = {}, bool pinned = false)
    {
        Board board;
        board.name = name;
        board.items = std::move(items);
        board.isPinned = pinned;
        board.createdAt = board.updatedAt = clock.now();
        library->addNewBoard(board);
        return board;
    }

    std::unique_ptr<BoardStore> library;
    std::unique_ptr<BoardSession> session;
};

} // namespace quorvane::test
