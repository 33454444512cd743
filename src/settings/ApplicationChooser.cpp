#include "settings/ApplicationChooser.h"

#include "platform/AppIconLookup.h"
#include "settings/SettingsControls.h"
#include "ui/Theme.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

ApplicationChooser::ApplicationChooser(const QList<DesktopEntry>& applications, QWidget* parent)
    : QDialog(parent)
    , m_applications(applications)
    , m_search(new WatchedPasteLineEdit(this))
    , m_list(new QListWidget(this))
    , m_add(nullptr)
{
    setWindowTitle(QStringLiteral("Add app to exclude"));
    setModal(true);
    resize(380, 460);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ThemedLabel(
        QStringLiteral("Pick an application. Quorvane will skip capturing the clipboard whenever this app is in front."),
        Theme::font(12), &Theme::primaryText, this));
    m_search->setPlaceholderText(QStringLiteral("Search applications"));
    m_search->setAccessibleName(QStringLiteral("Search applications"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_list->setAccessibleName(QStringLiteral("Installed applications"));
    m_list->setIconSize(QSize(24, 24));
    m_list->setUniformItemSizes(true);
    // Entries without an icon of their own keep their names in line.
    QPixmap blank(m_list->iconSize());
    blank.fill(Qt::transparent);
    const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"), QIcon(blank));
    for (const DesktopEntry& entry : std::as_const(m_applications)) {
        const QIcon icon = AppIconLookup::iconForEntryValue(entry.icon);
        m_icons.append(icon.isNull() ? fallback : icon);
    }
    layout->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    m_add->setEnabled(false);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &ApplicationChooser::filter);
    connect(m_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current) { m_add->setEnabled(current && !current->isHidden()); });
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
    filter(QString());
    m_search->setFocus();
}

void ApplicationChooser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Modal, it takes the keyboard as it shows: typing filters at once.
    m_search->setFocus();
}

void ApplicationChooser::filter(const QString& text)
{
    // The list holds only the applications that match, never hidden rows:
    // the list tells a screen reader of its rows by their place among those
    // shown, and with rows hidden among them it would name another one
    // than the row the keys are on, which Add would take.
    const QString needle = text.trimmed();
    const std::optional<int> before = chosenIndex();
    m_list->clear();
    QListWidgetItem* keep = nullptr;
    for (int i = 0; i < m_applications.size(); ++i) {
        const DesktopEntry& entry = m_applications[i];
        const bool shown = needle.isEmpty() || entry.name.contains(needle, Qt::CaseInsensitive)
                           || entry.windowClass().contains(needle, Qt::CaseInsensitive);
        if (!shown)
            continue;
        auto* item = new QListWidgetItem(m_icons.at(i), entry.name, m_list);
        item->setData(Qt::UserRole, i);
        item->setToolTip(entry.windowClass());
        if (before == i)
            keep = item;
    }
    // Typed: the first match stands ready for Add; what was chosen stays
    // chosen while it still matches.
    if (!needle.isEmpty() || keep)
        m_list->setCurrentItem(keep ? keep : m_list->item(0));
    m_add->setEnabled(m_list->currentItem() != nullptr);
}

std::optional<int> ApplicationChooser::chosenIndex() const
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(Qt::UserRole).toInt();
}

std::optional<DesktopEntry> ApplicationChooser::chosen() const
{
    if (const std::optional<int> index = chosenIndex())
        return m_applications.value(*index);
    return std::nullopt;
}

std::optional<DesktopEntry> ApplicationChooser::choose(QWidget* parent, DesktopEntryIndex& applications)
{
    ApplicationChooser dialog(applications.applications(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace quorvane
