#pragma once

#include "settings/SettingsControls.h"
#include "settings/backup/BackupSummary.h"

#include <QCheckBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace quorvane {

class DialogButton;
class DialogTextField;

// The card every backup dialog is drawn on: a symbol and a title, then the
// dialog's content, 12 pixels apart, on a rounded panel with a hairline
// edge (its soft shadow is drawn by the overlay that holds it). Return
// presses the primary action while it is enabled, but on a button that has
// the keyboard, which it presses instead; Escape cancels where there is a
// Cancel.
class BackupDialogCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 380;

    BackupDialogCard(const QString& icon, ThemeColor iconTint, const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QString icon() const { return m_icon->symbol(); }
    // Gives the keyboard to the dialog's first field, if it has one.
    virtual void takeFocus();

Q_SIGNALS:
    void cancelled();

protected:
    QVBoxLayout* body() const { return m_layout; }
    virtual void primaryKey() {}
    virtual bool cancels() const { return true; }
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* m_layout;
    SymbolLabel* m_icon;
    QString m_title;
};

// Cancel and the primary action, at the trailing edge.
class BackupDialogButtons : public QWidget {
    Q_OBJECT
public:
    explicit BackupDialogButtons(const QString& primaryTitle, QWidget* parent = nullptr);
    DialogButton* cancelButton() const { return m_cancel; }
    DialogButton* primaryButton() const { return m_primary; }

private:
    DialogButton* m_cancel;
    DialogButton* m_primary;
};

// Asks for the export's password twice; both empty exports unencrypted.
class ExportPasswordDialog : public BackupDialogCard {
    Q_OBJECT
public:
    explicit ExportPasswordDialog(QWidget* parent = nullptr);
    DialogTextField* passwordField() const { return m_password; }
    DialogTextField* verifyField() const { return m_verify; }
    bool mismatchShown() const { return m_mismatchShown; }
    BackupDialogButtons* buttons() const { return m_buttons; }
    void takeFocus() override;
    // Exports when both fields hold the same text, else shows the mismatch.
    void submit();

Q_SIGNALS:
    void exportRequested(const QString& password);

protected:
    void primaryKey() override { submit(); }

private:
    DialogTextField* m_password;
    DialogTextField* m_verify;
    ThemedLabel* m_mismatch;
    BackupDialogButtons* m_buttons;
    bool m_mismatchShown = false;
};

// Asks for the password of an encrypted backup, with the last error.
class ImportPasswordDialog : public BackupDialogCard {
    Q_OBJECT
public:
    explicit ImportPasswordDialog(const std::optional<QString>& errorText, QWidget* parent = nullptr);
    DialogTextField* passwordField() const { return m_password; }
    ThemedLabel* errorLabel() const { return m_error; }
    BackupDialogButtons* buttons() const { return m_buttons; }
    void takeFocus() override;
    void submit();

Q_SIGNALS:
    void unlockRequested(const QString& password);

protected:
    void primaryKey() override { submit(); }

private:
    DialogTextField* m_password;
    ThemedLabel* m_error = nullptr;
    BackupDialogButtons* m_buttons;
};

// What a backup holds, with one check box per kind present.
class ImportSelectionDialog : public BackupDialogCard {
    Q_OBJECT
public:
    ImportSelectionDialog(qint64 itemCount, qint64 pinCount, qint64 boardCount, qint64 snippetCount,
                          QWidget* parent = nullptr);
    QCheckBox* historyBox() const { return m_history; }
    QCheckBox* boardsBox() const { return m_boards; }
    QCheckBox* snippetsBox() const { return m_snippets; }
    BackupDialogButtons* buttons() const { return m_buttons; }
    bool anythingSelected() const;
    // The choices; a kind the backup lacks is never chosen.
    BackupChoices choices() const;
    void submit();

Q_SIGNALS:
    void importRequested(const BackupChoices& choices);

protected:
    void primaryKey() override { submit(); }

private:
    void updatePrimary();
    qint64 m_itemCount, m_pinCount, m_boardCount, m_snippetCount;
    QCheckBox* m_history = nullptr;
    QCheckBox* m_boards = nullptr;
    QCheckBox* m_snippets = nullptr;
    BackupDialogButtons* m_buttons;
};

// The result of an export or import: its lines, warnings in the danger
// colour, and Done.
class BackupSummaryDialog : public BackupDialogCard {
    Q_OBJECT
public:
    BackupSummaryDialog(const QString& title, const QStringList& lines, bool isError, QWidget* parent = nullptr);
    QList<ThemedLabel*> lineLabels() const { return m_lines; }
    DialogButton* doneButton() const { return m_done; }

protected:
    void primaryKey() override { Q_EMIT cancelled(); }
    bool cancels() const override { return false; }

private:
    QList<ThemedLabel*> m_lines;
    DialogButton* m_done;
};

} // namespace quorvane
