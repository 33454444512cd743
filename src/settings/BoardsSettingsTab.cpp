/*
 * Lays out the sample board, the sample text file and the board hint, and carries out their
 * buttons. The outside work goes through SettingsServices, whose callables and defaults may be
 * unset, so each is tested before it is used. Saving runs from the file chooser to
 * saveSampleFile(), which ends in a toast or a warning. The hint comes back by removing its stored
 * key, not by talking to the board panel. The banner shown here is a separate picture and doesn't
 * change with that key.
 */
#include "settings/BoardsSettingsTab.h"

#include "platform/UserDefaults.h"
#include "settings/SettingsControls.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSaveFile>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The picture of the board panel's hint banner: not a control.
class HintBannerPreview : public QWidget {
public:
    // The symbol and the two texts are child widgets placed by the layout; paintEvent() adds just
    // the tinted frame behind them.
    explicit HintBannerPreview(QWidget* parent) : QWidget(parent)
    {
        // Qt fills in no background first, so the faint tint lies over whatever is behind the
        // banner.
        setAttribute(Qt::WA_NoSystemBackground);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(10);
        layout->addWidget(new SymbolLabel(QStringLiteral("lightbulb.fill"), 14, &Theme::accent, this), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new ThemedLabel(QStringLiteral("Keyboard shortcut"), Theme::font(11, QFont::DemiBold),
                                         &Theme::primaryText, this));
        texts->addWidget(new ThemedLabel(QStringLiteral("Hold Super+Alt + 1, 2, 3\u2026 to paste any item without "
                                                        "leaving your demo."),
                                         Theme::font(11), &Theme::subtleText, this));
        layout->addLayout(texts, 1);
        setAccessibleName(QStringLiteral("Preview of the board hint"));
        // update() has several overloads, and qOverload<>() picks the one without arguments. The
        // repaint is needed because the frame's colours are read from Theme while painting.
        QObject::connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 0.75 pen width, so the stroke stays within the widget: at the left edge it
        // covers 0 to 0.75. On the bare rectangle its outer half would be cut off.
        const QRectF frame = QRectF(rect()).adjusted(0.375, 0.375, -0.375, -0.375);
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.25), 0.75));
        painter.setBrush(Theme::withOpacity(Theme::accent(), 0.06));
        painter.drawRoundedRect(frame, 8, 8);
    }
};

} // namespace

// The tab keeps its own copy of the services, and the click handlers work from that copy.
BoardsSettingsTab::BoardsSettingsTab(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(makeSectionHeader(QStringLiteral("Sample Board")));
    layout->addWidget(makeDescription(QStringLiteral("Open the rich sample (text + images + files) to see what boards "
                                                     "can hold. Boards save as .qvboard with all content; the .txt "
                                                     "template is just for bulk-importing text snippets from a file.")));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Without a loader there is no button and m_trySample stays null, so users of
    // trySampleButton() must be ready for that. The click handler calls the loader without a test
    // because the button exists only when it is set.
    if (m_services.loadSampleBoard) {
        PillButton::Look tryLook;
        tryLook.symbolSize = 11;
        tryLook.font = Theme::font(12, QFont::DemiBold);
        tryLook.style = PillButton::Style::accent;
        tryLook.horizontalPadding = 14;
        tryLook.verticalPadding = 7;
        tryLook.spacing = 6;
        m_trySample = new PillButton(QStringLiteral("sparkles"), QStringLiteral("Try sample board"), tryLook, this);
        buttons->addWidget(m_trySample);
        connect(m_trySample, &QAbstractButton::clicked, this, [this] { m_services.loadSampleBoard(); });
    }
    // Used for the Save button and again for "Show hint again" further down; a change here alters
    // both.
    PillButton::Look look;
    look.symbolSize = 11;
    look.font = Theme::font(12, QFont::Medium);
    look.color = &Theme::primaryText;
    look.horizontalPadding = 12;
    look.verticalPadding = 7;
    look.spacing = 6;
    m_saveSample = new PillButton(QStringLiteral("arrow.down.doc"), QStringLiteral("Save sample.txt\u2026"), look, this);
    buttons->addWidget(m_saveSample);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_saveSample, &QAbstractButton::clicked, this, &BoardsSettingsTab::chooseAndSaveSample);

    layout->addWidget(new GlassSeparator);
    layout->addWidget(makeSectionHeader(QStringLiteral("Hotkey hint")));
    layout->addWidget(makeDescription(QStringLiteral("When you open a board for the first time, this banner appears "
                                                     "above the items:")));
    layout->addWidget(new HintBannerPreview(this));
    // Said the same way whether or not the user ever saw the hint.
    layout->addWidget(new ThemedLabel(QStringLiteral("Once dismissed, it stays hidden. Show it again the next time you "
                                                     "open a board:"),
                                      Theme::font(12), &Theme::subtleText, this));
    m_showHint = new PillButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Show hint again"), look, this);
    layout->addWidget(m_showHint, 0, Qt::AlignLeft);
    connect(m_showHint, &QAbstractButton::clicked, this, &BoardsSettingsTab::showHintAgain);
}

// Ends without a message when there is no chooser, or when it gives back no path or an empty one.
// The result of the save isn't needed here, since saveSampleFile() tells the user itself.
void BoardsSettingsTab::chooseAndSaveSample()
{
    if (!m_services.chooseSampleFileLocation)
        return;
    const std::optional<QString> path = m_services.chooseSampleFileLocation(window());
    if (path && !path->isEmpty())
        saveSampleFile(*path);
}

// Returns true only once the file is committed under its final name. The warning and the toast are
// optional; the return value is the same without them.
bool BoardsSettingsTab::saveSampleFile(const QString& path)
{
    // An unset callable leaves the data empty; isOffered() is false in that case.
    const QByteArray data = m_services.sampleFileContent ? m_services.sampleFileContent().toUtf8() : QByteArray();
    QSaveFile file(path);
    // The steps run in this order and stop at the first failure. QSaveFile collects the data apart
    // from the target and puts it in place at commit(), so a failed open or a short write leaves
    // an existing file at that path as it was. The size is compared in bytes of UTF-8, not in
    // characters, and a write error gives -1, which never matches.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (m_services.showWarning)
            m_services.showWarning(window(), QStringLiteral("Could not save sample"), file.errorString());
        return false;
    }
    if (m_services.showToast)
        m_services.showToast(QStringLiteral("Sample saved"));
    return true;
}

// Removing the key, rather than storing a new value, brings back the state of a user who has not
// yet seen the hint.
void BoardsSettingsTab::showHintAgain()
{
    if (m_services.defaults)
        m_services.defaults->remove(hintKey());
    if (m_services.showToast)
        m_services.showToast(QStringLiteral("Hint will appear next time you open a board"));
}

} // namespace quorvane
