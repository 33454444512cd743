/*
 * Shows the stored AI settings together with what the local model and the translator can do at the
 * moment. A switch writes its choice to the store through writeSettings; showFromStore goes the
 * other way and redraws the switches, dimming and hints whenever the settings, the model's status
 * or the translation engines change. The address and model fields stand apart: they are filled
 * once in the constructor and written back by applyModelFields. Showing the tab asks the model and
 * the engines for their state again, and their signals bring the answers back into the same
 * redraw.
 */
#include "settings/AiTab.h"

#include "ai/LLMClassifier.h"
#include "ai/TranslationEngines.h"
#include "ai/Translator.h"
#include "settings/SettingsControls.h"
#include "settings/TranslationLanguagesList.h"
#include "store/ClipboardManager.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The model panel's rounded background.
class BadgePanel : public QWidget {
public:
    explicit BadgePanel(QWidget* parent) : QWidget(parent) {}

protected:
    // The fill is asked of the theme at each paint, so a repaint is enough to pick up another
    // look.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::glassBadgeFill());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// Fades a widget to half strength or back. This is looks alone: input is blocked by setEnabled,
// which callers use beside it where they want that.
void setDimmed(QWidget* widget, bool dimmed)
{
    // A widget has one graphics effect and owns it, so the one from an earlier call is reused
    // instead of being replaced at every redraw.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? 0.5 : 1.0);
}

// The user's language as a bare code, for when there is no translator to ask.
QString localeLanguage()
{
    const QLocale locale;
    // The C locale stands for no real language, and its name would come out below as the code "C".
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QStringLiteral("en");
    // "de_AT" gives "de"; a name without an underscore is taken whole.
    const QString code = locale.name().section(QLatin1Char('_'), 0, 0);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

} // namespace

// Lays out the widgets first, then connects the outside signals, and fills in the state last,
// since showFromStore touches nearly every widget made here.
AiTab::AiTab(const SettingsServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(14, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();

    layout->addWidget(makeSectionHeader(QStringLiteral("AI")));
    layout->addWidget(makeDescription(
        QStringLiteral("Quorvane's AI features run entirely on your computer \u2014 categorize clipboard items by type, "
                       "or translate any text into your favorite languages. Nothing ever leaves your device. Each "
                       "feature is opt-in below.")));
    layout->addWidget(new GlassSeparator);

    m_master = new SettingsToggleRow(
        QStringLiteral("Enable AI features"),
        QStringLiteral("Master switch for everything on this tab. When off, Quorvane behaves exactly like before AI was "
                       "added \u2014 no categorization, no smart suggestions, nothing."),
        card);
    layout->addWidget(m_master);
    connect(m_master, &SettingsToggleRow::toggledByUser, this, [this](bool on) {
        // Stored before the store is asked to classify, so that work starts with the switch
        // already on.
        writeSettings([on](StoreSettings& s) { s.aiFeaturesEnabled = on; });
        if (on)
            m_services.store->bulkClassifyExistingItems();
        refreshLanguages();
    });

    // The local model: its status, and where it is served.
    m_panel = new BadgePanel(card);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    panelLayout->setSpacing(8);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    m_statusIcon = new SymbolLabel(QStringLiteral("info.circle"), 12, &Theme::metadataText, m_panel);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    m_statusText = new ThemedLabel(QString(), Theme::font(11), &Theme::subtleText, m_panel);
    m_statusText->setObjectName(QStringLiteral("modelStatus"));
    // The sentence itself is what a screen reader reads; what it is about
    // follows as its description.
    m_statusText->setAccessibleDescription(QStringLiteral("Local model status"));
    statusRow->addWidget(m_statusText, 1);
    panelLayout->addLayout(statusRow);

    // Makes one captioned line of the panel and hands its edit back through the out pointer. The
    // row has no parent until the caller adds it to the panel's layout.
    auto field = [this](const QString& label, const QString& placeholder, QLineEdit** out) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* caption = new ThemedLabel(label, Theme::font(11, QFont::Medium), &Theme::subtleText, m_panel);
        caption->setWordWrap(false);
        // The same width for both captions makes the two edits start at the same place.
        caption->setFixedWidth(96);
        row->addWidget(caption);
        auto* edit = new WatchedPasteLineEdit(m_panel);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(label);
        edit->setToolTip(label);
        row->addWidget(edit, 1);
        *out = edit;
        return row;
    };
    panelLayout->addLayout(field(QStringLiteral("Server address"), QStringLiteral("http://127.0.0.1:8080"), &m_address));
    panelLayout->addLayout(field(QStringLiteral("Model"), QStringLiteral("as the server names it (optional)"), &m_model));
    auto* checkRow = new QHBoxLayout;
    PillButton::Look look;
    look.symbolSize = 10;
    look.font = Theme::font(11, QFont::Medium);
    look.color = &Theme::subtleText;
    m_check = new PillButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Check Again"), look, m_panel);
    m_check->setAccessibleName(QStringLiteral("Check the local model again"));
    m_check->setToolTip(m_check->accessibleName());
    checkRow->addWidget(m_check);
    checkRow->addStretch(1);
    panelLayout->addLayout(checkRow);
    auto* help = new ThemedLabel(
        QStringLiteral("Any server with the OpenAI-compatible chat API works, such as llama.cpp's server, Ollama or "
                       "LocalAI. Only addresses on this computer are used."),
        Theme::font(11), &Theme::metadataText, m_panel);
    panelLayout->addWidget(help);
    layout->addWidget(m_panel);
    // Leaving a field or pressing Return applies both fields. The button does the same, so it
    // checks what is typed even if the click did not take the focus from the field.
    connect(m_address, &QLineEdit::editingFinished, this, &AiTab::applyModelFields);
    connect(m_model, &QLineEdit::editingFinished, this, &AiTab::applyModelFields);
    connect(m_check, &QAbstractButton::clicked, this, &AiTab::applyModelFields);

    // Makes an icon and a text side by side in a widget of their own. The text's parent must be
    // that widget, because setHint hides the whole line through it.
    auto hintRow = [card](ThemedLabel** label, SymbolLabel** icon) {
        auto* row = new QWidget(card);
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(6, 2, 0, 0);
        l->setSpacing(6);
        *icon = new SymbolLabel(QStringLiteral("arrow.up"), 10, &Theme::metadataText, row);
        l->addWidget(*icon, 0, Qt::AlignTop);
        *label = new ThemedLabel(QString(), Theme::font(11), &Theme::metadataText, row);
        l->addWidget(*label, 1);
        return row;
    };

    layout->addWidget(new GlassSeparator);
    layout->addWidget(makeSubsectionHeader(QStringLiteral("Categorization")));
    m_labelling = new SettingsToggleRow(
        QStringLiteral("Label items by type automatically"),
        QStringLiteral("Adds a small icon (URL, code, email, phone, date, music) to each item so you can scan your "
                       "history at a glance. Works on any computer; richer detection like physical addresses "
                       "requires a local model (set up above)."),
        card);
    layout->addWidget(m_labelling);
    layout->addWidget(hintRow(&m_labellingHint, &m_labellingHintIcon));
    connect(m_labelling, &SettingsToggleRow::toggledByUser, this, [this](bool on) {
        writeSettings([on](StoreSettings& s) { s.autoCategorizeEnabled = on; });
        if (on)
            m_services.store->bulkClassifyExistingItems();
    });

    layout->addWidget(new GlassSeparator);
    layout->addWidget(makeSubsectionHeader(QStringLiteral("Translation")));
    m_translation = new SettingsToggleRow(
        QStringLiteral("Translate clipboard items"),
        QStringLiteral("Right-click any text item in the picker to translate it. Runs entirely on your computer, with "
                       "Apertium's language pairs (Debian packages such as apertium-eng-spa) or your local model."),
        card);
    layout->addWidget(m_translation);
    layout->addWidget(hintRow(&m_translationHint, &m_translationHintIcon));
    connect(m_translation, &SettingsToggleRow::toggledByUser, this, [this](bool on) {
        writeSettings([on](StoreSettings& s) { s.translateEnabled = on; });
        // Turned on with no favourite yet, the list starts with the user's own language.
        // Favourites already chosen are left alone, also after switching off and on again.
        if (on && m_services.store->settings().translateFavoriteLanguages.isEmpty()) {
            const QString own = m_services.translator ? m_services.translator->systemLanguage() : localeLanguage();
            writeSettings([own](StoreSettings& s) { s.translateFavoriteLanguages = {own}; });
        }
        refreshLanguages();
    });
    m_languages = new TranslationLanguagesList(services, card);
    layout->addWidget(m_languages);

    layout->addWidget(new GlassSeparator);
    layout->addWidget(makeSubsectionHeader(QStringLiteral("Transform")));
    m_transform = new SettingsToggleRow(
        QStringLiteral("Transform text with AI"),
        QStringLiteral("Adds Summarize, Make a List, Explain This, and Extract Action Items to the right-click Transform "
                       "menu. Runs entirely on your computer. Requires a local model (set up above)."),
        card);
    layout->addWidget(m_transform);
    layout->addWidget(hintRow(&m_transformHint, &m_transformHintIcon));
    connect(m_transform, &SettingsToggleRow::toggledByUser, this,
            [this](bool on) { writeSettings([on](StoreSettings& s) { s.transformEnabled = on; }); });

    connect(m_services.store, &ClipboardManager::settingsChanged, this, &AiTab::showFromStore);
    if (m_services.model)
        connect(m_services.model, &LLMClassifier::statusChanged, this, &AiTab::showFromStore);
    // The redraw comes first, as it decides whether the language list is visible; then its rows
    // are asked for their status.
    if (m_services.translationEngines)
        connect(m_services.translationEngines, &TranslationEngines::availabilityChanged, this, [this] {
            showFromStore();
            refreshLanguages();
        });
    // Back from installing a language pair: the rows look again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            refreshLanguages();
    });
    // The fields are filled here and not in showFromStore, so that a redraw while the user types
    // does not overwrite the text. Setting text from code does not emit editingFinished, so
    // nothing is written back.
    const StoreSettings& s = m_services.store->settings();
    m_address->setText(s.aiModelBaseUrl);
    m_model->setText(s.aiModelName);
    showFromStore();
}

AiTab::~AiTab() = default;

// Changes a copy of all the settings and puts the whole back, so fields the callback leaves alone
// keep their values. Saving comes after setting, or the old values would be saved.
void AiTab::writeSettings(const std::function<void(StoreSettings&)>& change)
{
    StoreSettings settings = m_services.store->settings();
    change(settings);
    m_services.store->setSettings(settings);
    m_services.store->saveSettings();
}

// Takes both fields together, without surrounding spaces; an empty field is stored as empty.
void AiTab::applyModelFields()
{
    const QString address = m_address->text().trimmed();
    const QString model = m_model->text().trimmed();
    const StoreSettings& s = m_services.store->settings();
    // Unchanged fields cause no write, for instance when the user merely tabs through them.
    if (s.aiModelBaseUrl != address || s.aiModelName != model)
        writeSettings([&](StoreSettings& s) {
            s.aiModelBaseUrl = address;
            s.aiModelName = model;
        });
    // Outside the test above on purpose: Check Again must probe even when the address is the same,
    // as the server may have been started meanwhile.
    if (m_services.model)
        m_services.model->refreshStatus();
}

// Shows a hint under a switch, or hides its line when the text is empty. The arrow points up to
// the master switch; other hints get the info sign.
void AiTab::setHint(ThemedLabel* label, SymbolLabel* icon, const QString& text, bool arrow)
{
    label->parentWidget()->setVisible(!text.isEmpty());
    label->setText(text);
    icon->setSymbol(arrow ? QStringLiteral("arrow.up") : QStringLiteral("info.circle"), &Theme::metadataText);
}

// Brings all switches, hints and the status line in step with the store and the services. It
// writes no settings, so it can run on any signal and as often as needed.
void AiTab::showFromStore()
{
    const StoreSettings& s = m_services.store->settings();
    const bool aiOn = s.aiFeaturesEnabled;
    // Without a model object a default status stands in, so the label and the tests below need no
    // case of their own.
    const LLMClassifier::Status status = m_services.model ? m_services.model->status() : LLMClassifier::Status{};
    const bool modelUsable = status.kind == LLMClassifier::Status::Kind::available;
    const bool translationUsable = m_services.translator && m_services.translator->isAvailable();

    m_master->setOn(aiOn);
    // The panel is dimmed but not disabled: the server can be set up and checked before the AI
    // features are turned on.
    setDimmed(m_panel, !aiOn);
    m_statusText->setText(LLMClassifier::statusLabel(status));
    m_statusIcon->setSymbol(modelUsable ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle"),
                            modelUsable ? &Theme::success : &Theme::metadataText);

    // The switch shows the stored choice, and being enabled shows whether it can take effect. With
    // the choice on and the master switch off, it stays on but is greyed, and the choice is back
    // in force when the master switch returns.
    m_labelling->setOn(s.autoCategorizeEnabled);
    m_labelling->setEnabled(aiOn);
    setDimmed(m_labelling, !aiOn);
    setHint(m_labellingHint, m_labellingHintIcon, aiOn ? QString() : aiOffHint(), true);

    m_translation->setOn(s.translateEnabled);
    m_translation->setEnabled(aiOn && translationUsable);
    setDimmed(m_translation, !(aiOn && translationUsable));
    // One reason is shown at a time, the master switch first, because solving the other would not
    // help while that is off. The translator's own status text follows, and with no obstacle the
    // empty text hides the line.
    if (!aiOn)
        setHint(m_translationHint, m_translationHintIcon, aiOffHint(), true);
    else if (!translationUsable)
        setHint(m_translationHint, m_translationHintIcon, m_services.translator ? m_services.translator->statusLabel() : QString(), false);
    else
        setHint(m_translationHint, m_translationHintIcon, QString(), false);
    m_languages->setVisible(s.translateEnabled && aiOn && translationUsable);

    m_transform->setOn(s.transformEnabled);
    // Transforms depend on the model alone, whereas translation asks the translator, which may be
    // usable when the model is not.
    m_transform->setEnabled(aiOn && modelUsable);
    setDimmed(m_transform, !(aiOn && modelUsable));
    if (!aiOn)
        setHint(m_transformHint, m_transformHintIcon, aiOffHint(), true);
    else if (!modelUsable)
        setHint(m_transformHint, m_transformHintIcon, modelHint(), false);
    else
        setHint(m_transformHint, m_transformHintIcon, QString(), false);
}

// Asks for the language statuses under the same conditions that make the list visible, so callers
// may call it at any time, also after switching off.
void AiTab::refreshLanguages()
{
    const StoreSettings& s = m_services.store->settings();
    if (s.aiFeaturesEnabled && s.translateEnabled && m_services.translator && m_services.translator->isAvailable())
        m_languages->refreshAllTranslateStatuses();
}

// Looks at everything afresh each time the tab appears, as a server or a language pair may have
// come or gone while it was hidden.
void AiTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_services.model)
        m_services.model->refreshStatus();
    if (m_services.translationEngines)
        m_services.translationEngines->refresh();
    // Works with the availability known now; if the engines report a change later, the handler in
    // the constructor asks again.
    refreshLanguages();
}

} // namespace quorvane
