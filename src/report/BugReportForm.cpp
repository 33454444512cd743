/*
 * Builds the problem report form and carries a report from typing to delivery. Edits and changes
 * of state end in refresh, which works out warnings, button states and the failure row anew from
 * the fields and a few flags. sendReport sets m_sending and starts m_delivery; its finished signal
 * clears the flag and either closes the form or shows the failure row, where openMailDraft offers
 * e-mail instead. While m_sending is set, neither a second send nor Cancel goes through. The typed
 * text stays in place after a failure.
 */
#include "report/BugReportForm.h"

#include "platform/MailComposer.h"
#include "report/ScreenshotSection.h"
#include "report/core/ReportAttachments.h"
#include "report/core/ReportValidation.h"
#include "report/core/ScreenshotLoader.h"
#include "ui/BlankTextWatch.h"
#include "ui/LineFeedOnShiftReturn.h"
#include "ui/PlainTextContent.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/AccessibleAlert.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeColorBinding.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The text is fixed as plain, so a "<" or "&" in it shows as typed instead of being read as
// markup. The colour comes as a function rather than a value, so that the binding can ask for it.
// The label has no parent until a layout takes it in.
QLabel* label(const QString& text, const QFont& font, std::function<QColor()> color, bool wraps = false)
{
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wraps);
    bindThemeColor(l, std::move(color));
    return l;
}

// A borderless text button in the accent colour.
QPushButton* linkButton(const QString& text, const QFont& font)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    // Fixed in both directions, so the area that reacts to the pointer ends with the words instead
    // of stretching along the row.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto style = [button] {
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; color: %1; background: transparent; }"
                                             "QPushButton:hover { text-decoration: underline; }")
                                  .arg(Theme::accent().name()));
    };
    style();
    return button;
}

// The colours are written into the text, so a sheet made earlier keeps the old ones after a change
// of appearance and must be built again. HexArgb keeps the alpha of the translucent fills; the
// plain name() would drop it and make them opaque.
QString wellStyle()
{
    return QStringLiteral("QPlainTextEdit, QLineEdit { background: %1; border: 1px solid %2; border-radius: 8px;"
                          " color: %3; selection-background-color: %4; }"
                          "QPlainTextEdit { padding: 4px; } QLineEdit { padding: 7px; }")
        .arg(Theme::glassInputFill().name(QColor::HexArgb), Theme::glassSeparator().name(QColor::HexArgb),
             Theme::primaryText().name(), Theme::withOpacity(Theme::accent(), 0.35).name(QColor::HexArgb));
}

} // namespace

// Tells the user before sending what goes along with the text. Only the version and the system
// come from `facts`; the rest is fixed wording, to be kept in step with what a report carries.
QString BugReportForm::footerText(const ReportMail::Facts& facts)
{
    return QStringLiteral("Sent with: Quorvane ") + facts.appVersion + QStringLiteral(" \u00B7 ") + facts.operatingSystem
           + QStringLiteral(" \u00B7 your computer's model \u00B7 a snapshot of app health (permissions, feature settings, "
                            "item counts and basic device info \u2014 never your clipboard content)");
}

// Both numbers follow the user's locale: 12345 reads "12,345" in US English. The limit is taken
// from ReportValidation rather than written out, so the wording follows when the limit changes.
QString BugReportForm::lengthWarningText(qsizetype length)
{
    const QLocale locale;
    return locale.toString(qlonglong(length)) + QStringLiteral(" characters \u2014 reports can be at most ")
           + locale.toString(qlonglong(ReportValidation::maxDescriptionLength))
           + QStringLiteral(". Trim the text, or attach long material as a screenshot.");
}

// m_loader is given *m_attachments, so m_attachments must be declared before it in the class:
// members are initialised in the order of their declaration, not of this list. All three helpers
// are children of the form and are deleted with it.
BugReportForm::BugReportForm(const Services& services, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_onClose(std::move(onClose))
    , m_attachments(new ReportAttachments(this))
    , m_loader(new ScreenshotLoader(*m_attachments, this))
    , m_delivery(new ReportDelivery(services.facts, this))
{
    // The timeout and the image cap are set once here, before any report can start.
    m_delivery->sender().setTransferTimeout(m_services.transferTimeoutMs);
    m_delivery->setImageCap(m_services.imageCap);
    setMinimumWidth(440);
    setAccessibleName(QStringLiteral("Report a Problem"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    column->addWidget(label(QStringLiteral("Report a Problem"), Theme::font(16, QFont::DemiBold), &Theme::primaryText));

    // What happened.
    auto* describe = new QVBoxLayout;
    describe->setSpacing(6);
    describe->addWidget(label(QStringLiteral("What happened?"), Theme::font(12, QFont::Medium), &Theme::subtleText));
    m_description = new CutLinesTextEdit;
    m_description->setFont(Theme::font(13));
    m_description->setPlaceholderText(QStringLiteral("What did you do, what happened, and what did you expect instead?"));
    m_description->setAccessibleName(QStringLiteral("What happened?"));
    m_description->setMinimumHeight(110);
    // Tab moves on to the next field, so the form can be filled in from the keyboard without the
    // description swallowing the key.
    m_description->setTabChangesFocus(true);
    LineFeedOnShiftReturn::install(m_description);
    m_description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bindThemeColor(m_description, &Theme::metadataText, QPalette::PlaceholderText);
    // This stretch and the one given to `describe` in the column work together: both are needed
    // for the description to take the height the window has to spare.
    describe->addWidget(m_description, 1);
    // Made empty; refresh writes the words and shows it only while the text is too long.
    m_lengthWarning = label(QString(), Theme::Typography::metadata(), &Theme::warning, true);
    describe->addWidget(m_lengthWarning);
    column->addLayout(describe, 1);

    // The reply address.
    auto* reply = new QVBoxLayout;
    reply->setSpacing(6);
    const QString emailTitle = QStringLiteral("Your email (optional \u2014 so we can reply when it's fixed)");
    reply->addWidget(label(emailTitle, Theme::font(12, QFont::Medium), &Theme::subtleText));
    m_email = new WatchedPasteLineEdit;
    m_email->setFont(Theme::font(13));
    m_email->setPlaceholderText(QStringLiteral("you@example.com"));
    m_email->setAccessibleName(QStringLiteral("Your email (optional)"));
    bindThemeColor(m_email, &Theme::metadataText, QPalette::PlaceholderText);
    reply->addWidget(m_email);
    // The wording never changes, so refresh only shows or hides it.
    m_emailWarning = label(QStringLiteral("That doesn't look like an email address \u2014 fix it or leave the field empty."),
                           Theme::Typography::metadata(), &Theme::warning, true);
    reply->addWidget(m_emailWarning);
    column->addLayout(reply);

    // The log.
    auto* logRow = new QHBoxLayout;
    logRow->setSpacing(8);
    m_includeLog = new QCheckBox(QStringLiteral("Include diagnostic log"));
    m_includeLog->setFont(Theme::font(12));
    m_includeLog->setChecked(true);
    m_includeLog->setAccessibleName(m_includeLog->text());
    // Its words in the text colour of the appearance now shown.
    bindThemeColor(m_includeLog, &Theme::primaryText);
    m_showLog = linkButton(QStringLiteral("Show Log"), Theme::font(11, QFont::DemiBold));
    logRow->addWidget(m_includeLog);
    logRow->addWidget(m_showLog);
    logRow->addStretch(1);
    // The note sits close under the row it explains.
    auto* logGroup = new QVBoxLayout;
    logGroup->setSpacing(6);
    logGroup->addLayout(logRow);
    logGroup->addWidget(label(QStringLiteral("The log holds event names, app names, lengths and error codes \u2014 never "
                                             "what you copied."),
                              Theme::Typography::metadata(), &Theme::metadataText, true));
    column->addLayout(logGroup);

    // Screenshots.
    m_screenshots = new ScreenshotSection(*m_attachments, *m_loader, m_services.chooseFiles);
    // The section works on the form's own attachments and loader, so sendReport finds in
    // m_attachments what was added there.
    column->addWidget(m_screenshots);

    column->addWidget(label(footerText(m_services.mailFacts), Theme::Typography::metadata(), &Theme::metadataText, true));

    // What went wrong with the last send.
    m_failureRow = new QWidget;
    // The row is a widget and not a bare layout so that one setVisible call hides or shows
    // everything in it.
    auto* failure = new QVBoxLayout(m_failureRow);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(14);
    auto* failureLine = new QHBoxLayout;
    failureLine->setSpacing(8);
    auto* warningIcon = new QLabel;
    warningIcon->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), QSize(13, 13),
                                               Theme::warning(), devicePixelRatioF()));
    warningIcon->setAccessibleName(QStringLiteral("Warning"));
    failureLine->addWidget(warningIcon);
    QLabel* failed = label(QStringLiteral("Couldn't send the report."), Theme::font(12), &Theme::primaryText);
    // Read out each time a send fails, as are the e-mail draft's outcomes.
    AccessibleAlert::attach(failed);
    failureLine->addWidget(failed);
    m_mailButton = linkButton(QStringLiteral("Email us instead"), Theme::font(12, QFont::DemiBold));
    failureLine->addWidget(m_mailButton);
    failureLine->addStretch(1);
    failure->addLayout(failureLine);
    m_mailOpenedLine = label(QStringLiteral("An email draft has opened. Your text stays here until you close this window "
                                            "\u2014 nothing is lost if the draft didn't come through."),
                             Theme::font(11), &Theme::subtleText, true);
    m_mailFailedLine = label(QStringLiteral("No mail app found \u2014 email ") + ReportMail::contactAddress()
                                 + QStringLiteral(". Your text stays here so you can copy it."),
                             Theme::font(11), &Theme::subtleText, true);
    // The words ask the user to write to this address by hand, so it must be possible to select
    // and copy it.
    m_mailFailedLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AccessibleAlert::attach(m_mailOpenedLine);
    AccessibleAlert::attach(m_mailFailedLine);
    failure->addWidget(m_mailOpenedLine);
    failure->addWidget(m_mailFailedLine);
    column->addWidget(m_failureRow);

    // Cancel and Send.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setAccessibleName(m_cancel->text());
    // In a QDialog an auto-default button becomes the default one when it gets the focus. With
    // that off, Cancel does not take this role from Send.
    m_cancel->setAutoDefault(false);
    m_send = new QPushButton(QStringLiteral("Send"));
    m_send->setAccessibleName(QStringLiteral("Send report"));
    m_send->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    column->addLayout(buttons);

    // Set on the form, the sheet reaches the text fields inside it, so they need none of their
    // own.
    const auto restyle = [this] { setStyleSheet(wellStyle()); };
    restyle();
    // A new appearance needs both steps: restyle builds the sheet with the new colours, and update
    // has paintEvent fill the background again. With `this` as context the connection ends with
    // the form, though the theme object lives on.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this, restyle] {
        restyle();
        update();
    });

    // A keystroke reads nothing of the description, which may be pasted
    // megabytes: its trimmed length follows from the range of each change,
    // and the text is read only to be sent.
    m_descriptionSpan = BlankTextWatch::attach(m_description->document());
    // refresh reads m_descriptionSpan, so the watch has to be attached before the first change can
    // arrive here.
    connect(m_description, &QPlainTextEdit::textChanged, this, &BugReportForm::refresh);
    connect(m_email, &QLineEdit::textChanged, this, &BugReportForm::refresh);
    // Return in this field arrives even while Send is disabled; sendReport therefore checks
    // canSend itself.
    connect(m_email, &QLineEdit::returnPressed, this, &BugReportForm::sendReport);
    connect(m_includeLog, &QCheckBox::toggled, this, &BugReportForm::refresh);
    connect(m_showLog, &QPushButton::clicked, this, &BugReportForm::showLog);
    connect(m_mailButton, &QPushButton::clicked, this, &BugReportForm::openMailDraft);
    connect(m_cancel, &QPushButton::clicked, this, &BugReportForm::cancel);
    connect(m_send, &QPushButton::clicked, this, &BugReportForm::sendReport);
    // A problem goes to showProblem when there is one, else to the toast. With neither set, the
    // file is turned down without a word.
    connect(m_loader, &ScreenshotLoader::notAnImage, this, [this] {
        if (const auto& refuse = m_services.showProblem ? m_services.showProblem : m_services.showToast)
            refuse(QStringLiteral("That file isn't an image."));
    });
    // m_sending is cleared before either branch, because refresh derives the Send text and both
    // buttons from it.
    connect(m_delivery, &ReportDelivery::finished, this, [this](bool delivered) {
        m_sending = false;
        if (delivered) {
            if (m_services.showToast)
                m_services.showToast(QStringLiteral("Thanks! Your report is on its way."));
            refresh();
            // Comes last, since the owner may delete the form in this call; no member is touched
            // after it.
            if (m_onClose)
                m_onClose();
            return;
        }
        // The form stays open with its contents, so Send can be pressed again. The flag brings up
        // the row with the e-mail offer.
        m_sendFailed = true;
        refresh();
    });
    // New widgets would all show with their parent. This first pass hides the warnings and the
    // failure row and sets the buttons for an empty form.
    refresh();
}

BugReportForm::~BugReportForm() = default;

// Shared by refresh, for the button, and sendReport, for the act itself, so the two cannot
// disagree. The length is the trimmed one: a description of five spaces counts as 0.
bool BugReportForm::canSend() const
{
    return ReportValidation::canSend(m_descriptionSpan->trimmedLength(), m_email->text(), m_sending);
}

// Changes no flag and no field the user fills in, only what is shown, so it can run after any
// change and as often as needed. A new flag that affects the display belongs here rather than in
// the slot that sets it.
void BugReportForm::refresh()
{
    // Taken from the watch and not from the document, as this runs on each keystroke and the text
    // may be very long.
    const qsizetype length = m_descriptionSpan->trimmedLength();
    const bool tooLong = ReportValidation::descriptionTooLong(length);
    m_lengthWarning->setVisible(tooLong);
    if (tooLong)
        m_lengthWarning->setText(lengthWarningText(length));
    m_emailWarning->setVisible(!ReportValidation::emailAcceptable(m_email->text()));
    // The button opens the log either way; only its relation to the report depends on the box, and
    // the words follow that.
    m_showLog->setToolTip(m_includeLog->isChecked()
                              ? QStringLiteral("Opens the exact file that would be sent \u2014 event names, app names, "
                                               "lengths and error codes only, never clipboard content")
                              : QStringLiteral("Opens the diagnostic log file (not included in the report unless you tick "
                                               "the checkbox)"));
    m_failureRow->setVisible(m_sendFailed);
    // These two lines sit inside the failure row and belong to a failed send, so the flag from the
    // mail program is not enough alone.
    m_mailOpenedLine->setVisible(m_sendFailed && m_mailtoOpened);
    m_mailFailedLine->setVisible(m_sendFailed && m_mailtoFailed);
    m_send->setText(m_sending ? QStringLiteral("Sending\u2026") : QStringLiteral("Send"));
    m_send->setEnabled(canSend());
    // Cancel is off only while a report is on its way; a failed send gives it back.
    m_cancel->setEnabled(!m_sending);
}

void BugReportForm::sendReport()
{
    // Covers Return in the e-mail field, which bypasses the disabled button, and a second press
    // while a report is under way.
    if (!canSend())
        return;
    // Set before the delivery starts: a second call is refused from here on, and an answer given
    // within start would not be overwritten afterwards. The other flags are cleared so that the
    // row of an earlier failure goes away during the new attempt.
    m_sending = true;
    m_sendFailed = false;
    m_mailtoFailed = false;
    m_mailtoOpened = false;
    refresh();
    // The request takes the fields as they stand now. Only the buttons are disabled during a send,
    // so the user can go on typing without changing the report under way.
    ReportDelivery::Request request;
    request.description = PlainTextContent::asPlainText(m_description->document());
    request.email = m_email->text();
    request.includeLog = m_includeLog->isChecked();
    for (const ReportAttachment& attachment : m_attachments->items())
        request.images.append(attachment.image);
    m_delivery->start(request);
}

// Puts the report into a mailto: address. Of the screenshots only their number goes in: the images
// are not passed on, and the draft's attachments stay empty.
void BugReportForm::openMailDraft()
{
    const QUrl url = ReportMail::url(PlainTextContent::asPlainText(m_description->document()), m_email->text(),
                                    m_attachments->count(), m_includeLog->isChecked(), m_services.mailFacts);
    // Without a usable address or a mail composer the user sees the same line as after a failed
    // hand-over, with the contact address to copy.
    if (!url.isValid() || !m_services.mail) {
        m_mailtoFailed = true;
        refresh();
        return;
    }
    QPointer<BugReportForm> self(this);
    MailDraft draft;
    draft.mailto = url;
    // The answer may come seconds later, after the form was closed, hence the guarded pointer. The
    // conditional picks which of the two flags is set to true. The error text is ignored because
    // the failure line has fixed wording.
    m_services.mail->compose(draft, [self](bool opened, const QString&) {
        if (!self)
            return;
        (opened ? self->m_mailtoOpened : self->m_mailtoFailed) = true;
        self->refresh();
    });
}

// Works whether or not the log is to be included, so the user can look at it before deciding.
void BugReportForm::showLog()
{
    // Nothing shows when the file is missing or nothing opens it.
    if (m_services.openFile)
        m_services.openFile(m_services.logPath);
}

void BugReportForm::cancel()
{
    // Closing now could delete the form, and with it the delivery that is its child, in the middle
    // of a send.
    if (m_sending)
        return;
    if (m_onClose)
        m_onClose();
}

void BugReportForm::paintEvent(QPaintEvent*)
{
    // The style sheet covers only the text fields, so the form fills its own background. The
    // colour is read at each paint, which is why a plain update() is enough after a change of
    // appearance.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground());
}

} // namespace quorvane
