// The whole board panel rendered offscreen in light and in dark: the sample
// board's text, image, PDF and file rows under the header, and the same
// with two rows selected and the selection bar. Each picture is checked for
// what must be in it; with QUORVANE_SHOT_DIR set, the pictures are also
// written there as PNG files for a person to look at.
#include "BoardFixture.h"
#include "WaitUntilStill.h"
#include "boards/BoardAssetThumbnail.h"
#include "boards/panel/BoardEmptyState.h"
#include "boards/panel/BoardDropZone.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "boards/ui/MultiSelectBar.h"
#include "ui/KeyboardOwner.h"
#include "ui/Theme.h"

#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class BoardPanelScreenshots : public BoardFixture {
protected:
    void TearDown() override { Theme::apply(Appearance::system); }

    std::unique_ptr<FocusableBoardPanel> openPanel()
    {
        auto panel = std::make_unique<FocusableBoardPanel>();
        panel->setKeyboardOwner(&keyboard);
        BoardOverlayView::Services s;
        s.session = session.get();
        s.library = library.get();
        s.store = store.get();
        s.defaults = &defaults;
        s.thumbnails = &BoardAssetThumbnail::shared();
        view = new BoardOverlayView(s, panel.get());
        panel->layout()->addWidget(view);
        panel->resize(510, 560);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
        return panel;
    }

    // Thumbnails are made on another thread and bars slide in: the grab
    // waits until the panel is still.
    QImage shot(QWidget* panel)
    {
        EXPECT_TRUE(waitUntilStill(panel));
        return panel->grab().toImage();
    }

    void save(const QImage& image, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

    static double lightness(const QImage& image, const QPoint& at) { return image.pixelColor(at).lightnessF(); }

    KeyboardOwner keyboard{&front};
    BoardOverlayView* view = nullptr;
};

TEST_F(BoardPanelScreenshots, SampleBoardInLightAndDark)
{
    session->loadSampleBoard();
    session->start();
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        Theme::apply(look);
        auto panel = openPanel();
        const auto rows = view->itemList()->rows();
        ASSERT_EQ(rows.size(), session->items().size());
        QSet<BoardItemType> kinds;
        for (BoardItemRow* row : rows)
            kinds.insert(row->item().type);
        EXPECT_TRUE(kinds.contains(BoardItemType::text));
        EXPECT_TRUE(kinds.contains(BoardItemType::image));
        EXPECT_TRUE(kinds.contains(BoardItemType::file));

        const QImage plain = shot(panel.get());
        ASSERT_EQ(plain.size(), panel->size() * panel->devicePixelRatio());
        // The background follows the look: bright in light, dark in dark.
        const double background = lightness(plain, QPoint(plain.width() / 2, plain.height() - 20));
        if (look == Appearance::light)
            EXPECT_GT(background, 0.8);
        else
            EXPECT_LT(background, 0.25);
        const QString suffix = look == Appearance::light ? QStringLiteral("light") : QStringLiteral("dark");
        save(plain, QStringLiteral("board-panel-") + suffix);

        // Two rows selected: the bar with its count sits at the bottom.
        view->state().toggleSelection(session->items().at(0).id);
        view->state().toggleSelection(session->items().at(2).id);
        ASSERT_TRUE(view->selectionBar()->isVisible());
        const QImage selected = shot(panel.get());
        EXPECT_NE(selected, plain);
        save(selected, QStringLiteral("board-panel-selection-") + suffix);
    }
}

TEST_F(BoardPanelScreenshots, EmptyBoardInLightAndDarkAndWhileFilesHover)
{
    session->start();
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        Theme::apply(look);
        auto panel = openPanel();
        BoardEmptyState* empty = view->emptyState();
        ASSERT_TRUE(empty->isVisible());
        QWidget* zone = empty->dropZone();
        const QImage resting = shot(panel.get());
        const QString suffix = look == Appearance::light ? QStringLiteral("light") : QStringLiteral("dark");
        save(resting, QStringLiteral("board-panel-empty-") + suffix);

        // The zone is tinted with the accent, more strongly while files hover.
        const qreal ratio = panel->devicePixelRatio();
        const QPoint inside = (zone->mapTo(panel.get(), QPoint(zone->width() / 5, zone->height() / 2)) * ratio);
        const QColor before = resting.pixelColor(inside);
        EXPECT_GT(before.blue(), before.red()) << "accent tint";
        view->state().setFileDropTargeted(true);
        const QImage hovering = shot(panel.get());
        save(hovering, QStringLiteral("board-panel-empty-hover-") + suffix);
        const QColor after = hovering.pixelColor(inside);
        EXPECT_GT(after.blue() - after.red(), before.blue() - before.red());
        view->state().setFileDropTargeted(false);
    }
}

} // namespace
