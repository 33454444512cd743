#include "settings/ApplicationChooser.h"

#include "platform/AppIconLookup.h"
#include "settings/SettingsControls.h"
#include "ui/Theme.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

ApplicationChooser::ApplicationChooser(const QList<DesktopEntry>& applications, QWidget* parent)
    : QDialog(parent)
    , m_applications(applications)
    , m_search(new QLineEdit(this))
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
    for (int i = 0; i < m_applications.size(); ++i) {
        const DesktopEntry& entry = m_applications[i];
        QIcon icon = AppIconLookup::iconForEntryValue(entry.icon);
        if (icon.isNull())
            icon = fallback;
        auto* item = new QListWidgetItem(icon, entry.name, m_list);
        item->setData(Qt::UserRole, i);
        item->setToolTip(entry.windowClass());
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
    m_search->setFocus();
}

void ApplicationChooser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Asked for by a click in our own window: the keyboard comes along, so
    // typing filters at once.
    raise();
    activateWindow();
    m_search->setFocus();
}

void ApplicationChooser::filter(const QString& text)
{
    const QString needle = text.trimmed();
    QListWidgetItem* firstShown = nullptr;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const DesktopEntry& entry = m_applications[item->data(Qt::UserRole).toInt()];
        const bool shown = needle.isEmpty() || entry.name.contains(needle, Qt::CaseInsensitive)
                           || entry.windowClass().contains(needle, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = item;
    }
    if (!m_list->currentItem() || m_list->currentItem()->isHidden())
        m_list->setCurrentItem(firstShown);
    m_add->setEnabled(m_list->currentItem() && !m_list->currentItem()->isHidden());
}

std::optional<DesktopEntry> ApplicationChooser::chosen() const
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || item->isHidden())
        return std::nullopt;
    return m_applications.value(item->data(Qt::UserRole).toInt());
}

std::optional<DesktopEntry> ApplicationChooser::choose(QWidget* parent, DesktopEntryIndex& applications)
{
    ApplicationChooser dialog(applications.applications(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace quorvane
