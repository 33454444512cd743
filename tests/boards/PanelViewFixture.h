#pragma once

// The board panel's view in a panel window of its own, offscreen, over the
// fixture's library and session; closes, toasts, warnings and archive
// imports are recorded instead of done, and no file dialog ever opens.
// Dialogs come and go at once, as on a desktop with animations off; the
// motion itself has tests of its own.
#include "BoardFixture.h"
#include "boards/BoardAssetThumbnail.h"
#include "boards/BoardSaveFlow.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/KeyboardOwner.h"
#include "ui/Motion.h"

#include <QTest>
#include <QVBoxLayout>

namespace quorvane::test {

class PanelViewFixture : public BoardFixture {
protected:
    void SetUp() override
    {
        Motion::setAnimationsOff(true);
        defaults.set(BoardItemListView::hintSeenKey, true);
        keyboard = std::make_unique<KeyboardOwner>(&front);
        panel = std::make_unique<FocusableBoardPanel>();
        panel->setKeyboardOwner(keyboard.get());
        panel->resize(520, 600);
    }
    void TearDown() override
    {
        panel.reset();
        keyboard.reset();
        Motion::setAnimationsOff(false);
    }

    void buildView()
    {
        BoardOverlayView::Services s;
        s.session = session.get();
        s.library = library.get();
        s.store = store.get();
        s.defaults = &defaults;
        s.thumbnails = &BoardAssetThumbnail::shared();
        s.onCloseMode = [this] { ++closes; };
        s.showToast = [this](const QString& text) { toasts << text; };
        s.importBoard = [this](std::function<void(const Board&)> then) { imports.append(std::move(then)); };
        s.textFiles.warn = [this](QWidget*, const QString& title, const QString&) { warnings << title; };
        s.textFiles.chooseFile = [](QWidget*) { return QString(); };
        s.fileImport.chooseFile = [](QWidget*) { return QString(); };
        adjustServices(s);
        view = new BoardOverlayView(s, panel.get());
        panel->layout()->addWidget(view);
        view->saveFlow().setChainDelayMs(1);
    }

    // A test's own stand-ins, over the defaults above.
    virtual void adjustServices(BoardOverlayView::Services&) {}

    void showPanel()
    {
        if (!view)
            buildView();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 60000));
    }

    static void click(QWidget* widget, QPoint at = {})
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }

    std::unique_ptr<KeyboardOwner> keyboard;
    std::unique_ptr<FocusableBoardPanel> panel;
    BoardOverlayView* view = nullptr;
    int closes = 0;
    QStringList toasts;
    QStringList warnings;
    // The import callbacks, one per archive dialog the panel asked for.
    QList<std::function<void(const Board&)>> imports;
};

} // namespace quorvane::test
