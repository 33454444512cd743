/*
 * Shows the user's translation languages as rows with a status badge, and lets the user add,
 * remove and reorder them. The codes are read from the store's settings each time, while the
 * statuses live in m_statuses and are filled in by the translator's answers. An edit works on a
 * copy of the list, goes through saveList to the store and ends in rebuild, which makes the rows,
 * counter and tip anew. A status answer also ends in rebuild, so state that must outlast it, such
 * as the open picker and its choice, is kept in members rather than in the widgets.
 */
#include "settings/TranslationLanguagesList.h"

#include "ai/Translator.h"
#include "settings/SettingsControls.h"
#include "store/ClipboardManager.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using TranslationLanguages::Status;

// The rounded box the rows sit in.
class RowsBox : public QWidget {
public:
    explicit RowsBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 0.5 wide and centred on its path, so the rectangle is drawn in by 0.25 to
        // keep the whole stroke inside the widget. At a width of 100 the path runs from 0.25 to
        // 99.75 and the stroke from 0 to 100.
        painter.setPen(QPen(Theme::glassSeparator(), 0.5));
        painter.setBrush(Theme::glassBadgeFill());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    }
};

// A separator line one pixel high, placed by rebuild between rows and after the last one.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::glassSeparator());
    }
};

// A language row: dragged by its code, and a drop target for other rows.
class LanguageRow : public QWidget {
public:
    // onDrop gets the dropped codes and this row's code, and returns whether the drop changed the
    // order. The row itself knows nothing of the list it stands in.
    LanguageRow(const QString& code, std::function<bool(const QStringList&, const QString&)> onDrop, QWidget* parent)
        : QWidget(parent), m_code(code), m_onDrop(std::move(onDrop))
    {
        setAcceptDrops(true);
        setAccessibleName(TranslationLanguages::rowLabel(code));
    }

protected:
    // Not calling the base class leaves the press accepted, so it does not pass on to the parent
    // and the moves that follow reach this row.
    void mousePressEvent(QMouseEvent* event) override { m_pressAt = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Keeps a click with a slight tremor from starting a drag. The distance is the horizontal
        // and vertical movement added up: 3 and 2 make 5 and do nothing, 4 and 2 make 6 and start
        // the drag.
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplicationDragDistance())
            return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(m_code);
        // The drag takes ownership of the mime data.
        drag->setMimeData(mime);
        drag->setPixmap(grab());
        // Blocks until the drag has ended, so a drop on another row is handled while this call is
        // still running. The rows must therefore not be destroyed directly from a drop.
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Any text is let in here; whether it is a code from the list is settled at the drop,
        // where handleDrop turns down unknown codes.
        if (event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // Accepted only if the callback took the drop, so dropping a row on itself is not reported
        // as a move.
        if (m_onDrop({event->mimeData()->text()}, m_code))
            event->acceptProposedAction();
    }

private:
    static int QApplicationDragDistance() { return 6; }
    QString m_code;
    std::function<bool(const QStringList&, const QString&)> m_onDrop;
    // In the row's own coordinates, as are the move positions it is compared with.
    QPoint m_pressAt;
};

} // namespace

TranslationLanguagesList::TranslationLanguagesList(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 0, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* title = new ThemedLabel(QStringLiteral("Your translation languages"), Theme::Typography::settingsLabel(),
                                  &Theme::primaryText, this);
    title->setWordWrap(false);
    header->addWidget(title);
    header->addStretch(1);
    m_counter = new ThemedLabel(QString(), Theme::font(10, QFont::Medium), &Theme::metadataText, this);
    m_counter->setWordWrap(false);
    m_counter->setObjectName(QStringLiteral("translationCount"));
    header->addWidget(m_counter);
    layout->addLayout(header);

    m_box = new RowsBox(this);
    m_boxLayout = new QVBoxLayout(m_box);
    m_boxLayout->setContentsMargins(0, 0, 0, 0);
    m_boxLayout->setSpacing(0);
    layout->addWidget(m_box);

    auto* tipRow = new QHBoxLayout;
    tipRow->setContentsMargins(2, 0, 2, 0);
    tipRow->setSpacing(5);
    tipRow->addWidget(new SymbolLabel(QStringLiteral("info.circle"), 10, &Theme::metadataText, this), 0, Qt::AlignTop);
    m_tip = new ThemedLabel(QString(), Theme::font(10), &Theme::metadataText, this);
    m_tip->setObjectName(QStringLiteral("translationTip"));
    tipRow->addWidget(m_tip, 1);
    layout->addLayout(tipRow);

    // The store must exist, unlike the translator and the toast callback, which are tested before
    // use. Settings changed elsewhere reach the rows through this connection.
    connect(m_services.store, &ClipboardManager::settingsChanged, this, &TranslationLanguagesList::rebuild);
    // Needs the counter, the tip and the box layout, so it comes last. No status check starts
    // here; that takes a call to refreshAllTranslateStatuses.
    rebuild();
}

QStringList TranslationLanguagesList::list() const { return m_services.store->settings().translateFavoriteLanguages; }

void TranslationLanguagesList::saveList(const QStringList& list)
{
    // Starts from the current settings and replaces just the languages, so the other settings are
    // written back as they were.
    StoreSettings settings = m_services.store->settings();
    settings.translateFavoriteLanguages = list;
    m_services.store->setSettings(settings);
    m_services.store->saveSettings();
    // Called directly too, so the rows follow the edit without relying on the store's signal.
    rebuild();
}

QString TranslationLanguagesList::countText() const { return TranslationLanguages::countLabel(list(), m_statuses); }

QString TranslationLanguagesList::tipText() const
{
    // A missing translator is treated like an unavailable one, with an empty text as the reason.
    const bool available = m_services.translator && m_services.translator->isAvailable();
    return TranslationLanguages::bottomTip(available, m_services.translator ? m_services.translator->statusLabel() : QString(),
                                           list(), m_statuses);
}

void TranslationLanguagesList::showAddPicker(bool show)
{
    m_showAddPicker = show;
    if (show) {
        // Each opening starts on the first language not yet listed. If none is left the selection
        // is empty, which disables the Add button. Both members must be set before rebuild reads
        // them.
        const auto unadded = TranslationLanguages::unaddedCatalog(list());
        m_pickerSelection = unadded.isEmpty() ? QString() : unadded.first().code;
    }
    rebuild();
}

void TranslationLanguagesList::rebuild()
{
    m_counter->setText(QStringLiteral("  ") + countText() + QStringLiteral("  "));
    m_tip->setText(tipText());
    // Rebuild is often reached from a click on a button inside these rows, whose handler is still
    // running with its captured code. Deleting the widgets at once would pull both away, so they
    // go when control is back in the event loop. The layout item does not own its widget and can
    // be deleted here.
    while (QLayoutItem* item = m_boxLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_picker = nullptr;
    const QStringList codes = list();
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0)
            m_boxLayout->addWidget(new Divider(m_box));
        m_boxLayout->addWidget(makeRow(codes.at(i)));
    }
    // Sets the rows off from the add row or button below. Two languages give row, divider, row,
    // divider.
    if (!codes.isEmpty())
        m_boxLayout->addWidget(new Divider(m_box));
    const auto unadded = TranslationLanguages::unaddedCatalog(codes);
    // One of three endings: the picker row while adding, else the button that opens it, else
    // nothing when the whole catalogue is listed.
    if (m_showAddPicker) {
        auto* row = new QWidget(m_box);
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(12, 7, 12, 7);
        l->setSpacing(8);
        l->addWidget(new SymbolLabel(QStringLiteral("plus.circle"), 13, &Theme::metadataText, row));
        m_picker = new QComboBox(row);
        m_picker->setAccessibleName(QStringLiteral("Language to add"));
        // Sized by the room the row has, not by the longest language name,
        // which would push the page wider than the window.
        m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_picker->setMinimumContentsLength(8);
        m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_picker->setMaximumWidth(240);
        for (const auto& e : unadded)
            m_picker->addItem(e.label, e.code);
        // Brings back the user's choice when a status answer rebuilds the rows while the picker is
        // open.
        m_picker->setCurrentIndex(qMax(0, m_picker->findData(m_pickerSelection)));
        // Connected after filling the box and setting its index, because both can emit this signal
        // and would overwrite m_pickerSelection with the first entry.
        connect(m_picker, &QComboBox::currentIndexChanged, this,
                [this](int) { m_pickerSelection = m_picker->currentData().toString(); });
        l->addWidget(m_picker, 1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), row);
        cancel->setFlat(true);
        cancel->setShortcut(QKeySequence(Qt::Key_Escape));
        connect(cancel, &QPushButton::clicked, this, [this] { showAddPicker(false); });
        l->addWidget(cancel);
        auto* add = new QPushButton(QStringLiteral("Add"), row);
        add->setDefault(true);
        add->setEnabled(!m_pickerSelection.isEmpty());
        connect(add, &QPushButton::clicked, this, [this] {
            const QString code = m_pickerSelection;
            // Cleared before adding, since saving the list rebuilds the rows and reads this flag.
            m_showAddPicker = false;
            addFavoriteLanguage(code);
            // Closes the picker even if the code was refused, in which case addFavoriteLanguage
            // returns without a rebuild.
            rebuild();
        });
        l->addWidget(add);
        // As wide as their words: the style's wide minimum would leave the
        // language names little room.
        for (QPushButton* button : {cancel, add})
            button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 28);
        m_boxLayout->addWidget(row);
    } else if (!unadded.isEmpty()) {
        PillButton::Look look;
        look.symbolSize = 13;
        look.font = Theme::font(12, QFont::Medium);
        look.color = &Theme::accent;
        look.style = PillButton::Style::plain;
        auto* button = new PillButton(QStringLiteral("plus.circle.fill"), QStringLiteral("Add a language"), look, m_box);
        button->setAccessibleName(QStringLiteral("Add a language"));
        auto* holder = new QWidget(m_box);
        auto* l = new QHBoxLayout(holder);
        l->setContentsMargins(6, 3, 6, 3);
        l->addWidget(button);
        l->addStretch(1);
        connect(button, &QAbstractButton::clicked, this, [this] { showAddPicker(true); });
        m_boxLayout->addWidget(holder);
    }
}

QWidget* TranslationLanguagesList::makeRow(const QString& code)
{
    // Guards the callback held by the row: once the list is gone, a drop is simply refused.
    QPointer<TranslationLanguagesList> self(this);
    auto* row = new LanguageRow(
        code, [self](const QStringList& dropped, const QString& target) {
            return self && self->handleLanguageDrop(dropped, target);
        },
        m_box);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(12, 8, 12, 8);
    l->setSpacing(10);
    auto* globe = new SymbolLabel(QStringLiteral("globe"), 12, &Theme::metadataText, row);
    globe->setFixedFrameWidth(16);
    l->addWidget(globe);
    const QString label = TranslationLanguages::rowLabel(code);
    auto* name = new ThemedLabel(label, Theme::font(12, QFont::Medium), &Theme::primaryText, row);
    name->setWordWrap(false);
    l->addWidget(name);
    l->addStretch(1);
    // A code that has not been checked yet falls back to unknown and gets an empty badge.
    l->addWidget(makeBadge(code, m_statuses.value(code, Status::unknown)));
    auto* remove = new BadgeIconButton(QStringLiteral("minus.circle.fill"), 13, QSize(18, 18), &Theme::metadataText,
                                       false, row);
    remove->setToolTip(QStringLiteral("Hides ") + label
                       + QStringLiteral(" from the right-click menu. The installed language pair stays on your computer."));
    remove->setAccessibleName(QStringLiteral("Remove ") + label);
    // The code is captured by value, so the handler does not depend on the list that rebuild was
    // reading.
    connect(remove, &QAbstractButton::clicked, this, [this, code] { removeFavoriteLanguage(code); });
    l->addWidget(remove);
    return row;
}

QWidget* TranslationLanguagesList::makeBadge(const QString& code, Status status)
{
    // Parented to the box at first; adding it to the row's layout in makeRow moves it under the
    // row, and it is destroyed with it.
    auto* badge = new QWidget(m_box);
    badge->setObjectName(QStringLiteral("badge-") + code);
    auto* l = new QHBoxLayout(badge);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a status is added.
    switch (status) {
    case Status::unknown:
        break;
    case Status::installed:
        l->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), 11, &Theme::success, badge));
        l->addWidget(new ThemedLabel(QStringLiteral("Installed"), Theme::font(11), &Theme::metadataText, badge));
        break;
    case Status::unsupported:
        l->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 11, &Theme::danger, badge));
        l->addWidget(new ThemedLabel(QStringLiteral("Not supported"), Theme::font(11), &Theme::danger, badge));
        break;
    case Status::checking:
        l->addWidget(new ThemedLabel(QStringLiteral("Checking\u2026"), Theme::font(11), &Theme::metadataText, badge));
        break;
    // Both statuses get the same button, which explains what to install and starts no installation
    // itself.
    case Status::supported:
    case Status::downloading: {
        PillButton::Look look;
        look.symbolSize = 11;
        look.font = Theme::font(11, QFont::Medium);
        look.color = &Theme::accent;
        look.style = PillButton::Style::plain;
        auto* button = new PillButton(QStringLiteral("arrow.up.right.square"), QStringLiteral("How to Install"), look, badge);
        // No translator, no package and an empty package name all end as an empty string, which
        // selects the advice about a local model instead of the apt command.
        const QString package = m_services.translator ? m_services.translator->installPackage(code).value_or(QString())
                                                      : QString();
        const QString advice = package.isEmpty()
                                   ? QStringLiteral("Set up a local model above to translate into ")
                                         + TranslationLanguages::rowLabel(code) + QLatin1Char('.')
                                   : QStringLiteral("Install the Debian package ") + package
                                         + QStringLiteral(" (sudo apt install ") + package
                                         + QStringLiteral("); this row will show \u2713 Installed when you return.");
        button->setToolTip(advice);
        button->setAccessibleName(QStringLiteral("How to install ") + TranslationLanguages::rowLabel(code));
        // The toast repeats the tooltip's text, captured by value because the local is gone by the
        // time of the click.
        connect(button, &QAbstractButton::clicked, this, [this, advice] {
            if (m_services.showToast)
                m_services.showToast(advice);
        });
        l->addWidget(button);
        break;
    }
    }
    return badge;
}

void TranslationLanguagesList::addFavoriteLanguage(const QString& code)
{
    QStringList l = list();
    // An empty or already listed code ends here, with nothing saved and no check started.
    if (!TranslationLanguages::add(l, code))
        return;
    saveList(l);
    // Runs apart from the queue of refreshAllTranslateStatuses. The new row has an empty badge
    // until the answer arrives.
    refreshStatus(code);
}

void TranslationLanguagesList::removeFavoriteLanguage(const QString& code)
{
    QStringList l = list();
    TranslationLanguages::remove(l, code);
    // Forgotten before saveList, whose rebuild reads the statuses.
    m_statuses.remove(code);
    saveList(l);
}

bool TranslationLanguagesList::handleLanguageDrop(const QStringList& dropped, const QString& target)
{
    // The order is worked out on a copy right away, so the drop can be answered now while the
    // saving waits.
    QStringList l = list();
    if (!TranslationLanguages::handleDrop(l, dropped, target))
        return false;
    // The rows are rebuilt on a later turn: the drop's own row is still in use.
    QMetaObject::invokeMethod(this, [this, l] { saveList(l); }, Qt::QueuedConnection);
    return true;
}

void TranslationLanguagesList::refreshStatus(const QString& code)
{
    if (!m_services.translator)
        return;
    // The answer may come after this list has been destroyed; the guarded pointer turns it into a
    // no-op.
    QPointer<TranslationLanguagesList> self(this);
    m_services.translator->checkLanguageStatus(code, [self, code](Status status) {
        if (!self)
            return;
        self->m_statuses.insert(code, status);
        self->rebuild();
    });
}

void TranslationLanguagesList::refreshAllTranslateStatuses()
{
    if (!m_services.translator)
        return;
    const QStringList codes = list();
    for (const QString& code : codes)
        if (m_statuses.value(code, Status::unknown) == Status::unknown)
            m_statuses.insert(code, Status::checking);
    rebuild();
    // One after the other, never in parallel. The queue is ours: a check
    // that never answers leaves it waiting, and it goes with this list.
    m_pendingChecks = codes;
    // The new number ends an earlier run. If run 1 still waits for an answer when run 2 starts,
    // that late answer is recorded, but its checkNextLanguage(1) no longer matches 2 and takes
    // nothing from the new queue. Otherwise two chains would draw on one queue and check side by
    // side.
    checkNextLanguage(++m_checkSequence);
}

// Takes one code off the queue and lets its answer call this method again, until the queue is
// empty. The translator is not tested here; refreshAllTranslateStatuses has done so before
// starting the run.
void TranslationLanguagesList::checkNextLanguage(quint64 sequence)
{
    if (sequence != m_checkSequence || m_pendingChecks.isEmpty())
        return;
    const QString code = m_pendingChecks.takeFirst();
    QPointer<TranslationLanguagesList> self(this);
    m_services.translator->checkLanguageStatus(code, [self, code, sequence](Status status) {
        if (!self)
            return;
        self->m_statuses.insert(code, status);
        self->rebuild();
        // Comes after the status is stored and shown, so the rows fill in one by one. A translator
        // that answers at once makes these calls nest, one level for each code.
        self->checkNextLanguage(sequence);
    });
}

} // namespace quorvane
