#include "picker/PickerView.h"

#include "picker/PickerNavState.h"
#include "picker/PickerViewModel.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int kRowIndexRole = Qt::UserRole;

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

PickerView::PickerView(PickerViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_tabs(new QTabBar(this))
    , m_search(new QLineEdit(this))
    , m_rows(new QListWidget(this))
{
    // No control takes the keyboard when the picker opens: the keys belong
    // to the list until the user clicks into the search field.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(QStringLiteral("Clipboard"));
    m_tabs->addTab(QStringLiteral("Snippets"));
    m_tabs->addTab(QStringLiteral("Boards"));

    m_search->setPlaceholderText(searchPlaceholder());
    m_search->setClearButtonEnabled(true);
    m_search->setFocusPolicy(Qt::ClickFocus);
    m_search->installEventFilter(this);

    m_rows->setFocusPolicy(Qt::NoFocus);
    m_rows->setMouseTracking(true);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->setUniformItemSizes(true);
    m_rows->setTextElideMode(Qt::ElideRight);
    m_rows->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(m_tabs);
    layout->addWidget(m_search);
    layout->addWidget(m_rows, 1);

    PickerNavState& nav = m_model.navState();
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index < allPickerTabs().size())
            m_model.chooseTab(allPickerTabs().at(index));
    });
    connect(m_search, &QLineEdit::textChanged, &m_model, &PickerViewModel::setSearchText);
    connect(m_search, &QLineEdit::returnPressed, &nav, [&nav] { nav.sendKeyAction(PickerKeyAction::enter()); });
    connect(&m_model, &PickerViewModel::searchTextChanged, this, [this](const QString& text) {
        if (m_search->text() != text) {
            const QSignalBlocker block(m_search);
            m_search->setText(text);
        }
    });
    connect(m_rows, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { m_model.pointerEnteredRow(item->data(kRowIndexRole).toInt()); });
    connect(m_rows, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = item->data(kRowIndexRole).toInt();
        const NavigableRows rows = m_model.navigableRows();
        if (index < 0 || index >= rows.size())
            return;
        // Ctrl+click picks history items for the multi-selection.
        if (QApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
            if (rows.at(index).kind() == NavigableRow::Kind::item)
                m_model.toggleSelection(rows.at(index).rowId());
            return;
        }
        m_model.pasteNavigableRow(index);
    });
    connect(&m_model, &PickerViewModel::rowsChanged, this, &PickerView::rebuildRows);
    connect(&m_model, &PickerViewModel::selectionChanged, this, &PickerView::rebuildRows);
    connect(&m_model, &PickerViewModel::highlightChanged, this, &PickerView::showHighlight);
    connect(&nav, &PickerNavState::activeTabChanged, this, &PickerView::syncTabBar);

    syncTabBar();
    rebuildRows();
}

void PickerView::syncTabBar()
{
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(int(allPickerTabs().indexOf(m_model.navState().activeTab())));
}

void PickerView::rebuildRows()
{
    const NavigableRows rows = m_model.navigableRows();
    const QList<QUuid>& selected = m_model.selectedIds();
    const QSignalBlocker block(m_rows);
    m_rows->clear();
    for (int i = 0; i < rows.size(); ++i) {
        const NavigableRow& row = rows.at(i);
        QString text = oneLine(row.displayText());
        if (const qsizetype order = selected.indexOf(row.rowId()); order >= 0)
            text = QStringLiteral("%1  ").arg(order + 1) + text;
        auto* entry = new QListWidgetItem(text, m_rows);
        entry->setData(kRowIndexRole, i);
    }
    showHighlight();
}

void PickerView::showHighlight()
{
    const QSignalBlocker block(m_rows);
    m_rows->clearSelection();
    PickerNavState& nav = m_model.navState();
    const int index = nav.selectedIndex();
    if (index < 0 || index >= m_rows->count() || !m_model.isKeyboardHighlighted(index))
        return;
    QListWidgetItem* entry = m_rows->item(index);
    entry->setSelected(true);
    if (nav.scrollOnChange()) {
        nav.setScrollOnChange(false);
        m_rows->scrollToItem(entry);
    }
}

bool PickerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::InputMethod)
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    else if (watched == m_search && event->type() == QEvent::FocusOut)
        m_composing = false;
    else if (watched == m_rows->viewport() && event->type() == QEvent::Leave)
        m_model.pointerLeftRows();
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
