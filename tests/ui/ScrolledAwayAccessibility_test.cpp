// Qt's own widgets in a scroll area tell a screen reader they are off
// screen while scrolled wholly out of view, and only then; a hidden list
// (a closed combo box's) has no rows to read; everything else about them
// stays as Qt describes it.
#include "ui/ScrolledAwayAccessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

class ScrolledAway : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScrolledAwayStates();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        top = new QCheckBox(QStringLiteral("Top"));
        bottom = new QCheckBox(QStringLiteral("Bottom"));
        column->addWidget(top);
        column->addSpacing(600);
        column->addWidget(bottom);
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(240, 120);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }

    static QAccessible::State stateOf(QWidget* widget)
    {
        return QAccessible::queryAccessibleInterface(widget)->state();
    }

    QScrollArea area;
    QCheckBox* top = nullptr;
    QCheckBox* bottom = nullptr;
};

TEST_F(ScrolledAway, WhatLiesOutOfViewIsOffScreenUntilScrolledTo)
{
    EXPECT_FALSE(stateOf(top).offscreen);
    EXPECT_TRUE(stateOf(bottom).offscreen);
    EXPECT_FALSE(stateOf(bottom).invisible);

    area.ensureWidgetVisible(bottom);
    EXPECT_TRUE(stateOf(top).offscreen);
    EXPECT_FALSE(stateOf(bottom).offscreen);

    // Partly in view is in view.
    area.verticalScrollBar()->setValue(bottom->y() - area.viewport()->height() + bottom->height() / 2);
    EXPECT_FALSE(stateOf(bottom).offscreen);

    // Hidden stays hidden, as Qt says it.
    bottom->hide();
    EXPECT_TRUE(stateOf(bottom).invisible);
}

TEST_F(ScrolledAway, TheAreaItselfItsBarsAndWidgetsOutsideAnAreaAreNeverOffScreen)
{
    EXPECT_FALSE(stateOf(&area).offscreen);
    EXPECT_FALSE(stateOf(area.verticalScrollBar()).offscreen);
    QLabel lone(QStringLiteral("alone"));
    lone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lone));
    EXPECT_FALSE(stateOf(&lone).offscreen);
}

TEST_F(ScrolledAway, RoleNameActionsAndTheTreeStayQts)
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(bottom);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Bottom"));
    EXPECT_EQ(box->object(), bottom);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bottom), box) << "one face per widget";

    ASSERT_TRUE(box->actionInterface());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(bottom->isChecked());
    EXPECT_TRUE(box->state().checked);

    QAccessibleInterface* parent = box->parent();
    ASSERT_TRUE(parent);
    const int index = parent->indexOfChild(box);
    ASSERT_GE(index, 0);
    EXPECT_EQ(parent->child(index), box);
}

TEST_F(ScrolledAway, AWidgetThatGoesTakesItsDescriptionAlong)
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(bottom);
    const QAccessible::Id id = QAccessible::uniqueId(box);
    delete bottom;
    bottom = nullptr;
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

// The rows a reader finds under the list of `combo`: each reports whether
// it is showing.
QList<bool> rowsShowing(QComboBox& combo)
{
    QList<bool> out;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(combo.view());
    for (int i = 0; list && i < list->childCount(); ++i)
        if (QAccessibleInterface* row = list->child(i))
            out << !row->state().invisible;
    return out;
}

TEST(HiddenList, AClosedComboBoxShowsNoRowsAndAnOpenOneShowsThemAll)
{
    installScrolledAwayStates();
    QComboBox combo;
    combo.addItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(combo.view());
    ASSERT_TRUE(list);

    // Closed: the list is hidden, and nothing under it is there to read,
    // however a reader asks.
    EXPECT_TRUE(list->state().invisible);
    EXPECT_EQ(list->childCount(), 0);
    EXPECT_EQ(list->child(0), nullptr);
    EXPECT_EQ(list->focusChild(), nullptr);

    combo.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo.view()->isVisible(); }, 10000));
    EXPECT_FALSE(list->state().invisible);
    EXPECT_EQ(rowsShowing(combo), QList<bool>({true, true, true}));
    QAccessibleInterface* medium = list->child(1);
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium->text(QAccessible::Name), QStringLiteral("Medium"));
    EXPECT_EQ(list->indexOfChild(medium), 1);

    combo.hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo.view()->isVisible(); }, 10000));
    EXPECT_TRUE(rowsShowing(combo).isEmpty());
    EXPECT_EQ(list->indexOfChild(medium), -1);
}

} // namespace
