#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

namespace quorvane {

// The app-wide notifications through which windows talk to each other
// without knowing each other: the picker, the board panel, the settings
// window, onboarding and the item tools post and observe them here. Every
// signal is emitted and delivered on the main thread. The names are the
// notifications' stored names, for the log and for anything that needs to
// tell them apart as text.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    static AppNotifications& shared();

    static constexpr const char* showLabelEditorName = "QuorvaneShowLabelEditor";
    static constexpr const char* showSnippetSaverName = "QuorvaneShowSnippetSaver";
    static constexpr const char* showContentEditorName = "QuorvaneShowContentEditor";
    static constexpr const char* dismissDialogsName = "QuorvaneDismissDialogs";
    static constexpr const char* processingName = "QuorvaneProcessing";
    static constexpr const char* processingDoneName = "QuorvaneProcessingDone";
    static constexpr const char* actionConfirmName = "QuorvaneActionConfirm";
    static constexpr const char* actionErrorName = "QuorvaneActionError";
    static constexpr const char* removeBackgroundName = "QuorvaneRemoveBackground";
    static constexpr const char* dismissPickerName = "QuorvaneDismissPicker";
    static constexpr const char* openPickerOnBoardsTabName = "QuorvaneOpenPickerOnBoardsTab";
    static constexpr const char* openSettingsName = "QuorvaneOpenSettings";
    static constexpr const char* openSettingsAIName = "QuorvaneOpenSettingsAI";
    static constexpr const char* openSettingsPrivacyName = "QuorvaneOpenSettingsPrivacy";
    static constexpr const char* openSettingsAboutName = "QuorvaneOpenSettingsAbout";
    static constexpr const char* showQuickGuideName = "QuorvaneShowQuickGuide";
    static constexpr const char* rerunOnboardingName = "QuorvaneRerunOnboarding";
    static constexpr const char* onboardingGestureModeOnName = "QuorvaneOnboardingGestureModeOn";
    static constexpr const char* onboardingGestureModeOffName = "QuorvaneOnboardingGestureModeOff";
    static constexpr const char* onboardingGestureDetectedName = "QuorvaneOnboardingGestureDetected";
    static constexpr const char* boardShowLabelEditorName = "QuorvaneBoardShowLabelEditor";
    static constexpr const char* boardCancelInlineEditsName = "QuorvaneBoardCancelInlineEdits";
    static constexpr const char* boardDragEndedName = "QuorvaneBoardDragEnded";
    static constexpr const char* boardOptionKeyChangedName = "QuorvaneBoardOptionKeyChanged";

Q_SIGNALS:
    // Picker editors: the item, and a text to fall back on when the item
    // is not in the history (or has no label).
    void showLabelEditor(const QUuid& itemId, const QString& existing);
    void showSnippetSaver(const QString& content);
    void showContentEditor(const QUuid& itemId, const QString& existing);
    void dismissDialogs();

    // Item tools at work and their results. The busy mark is per item.
    void processing(const QUuid& itemId, const QString& label);
    void processingDone(const QUuid& itemId);
    void actionConfirmed(const QUuid& itemId);
    void actionError(const QString& message);
    void removeBackground(const QUuid& itemId);

    // Windows.
    void dismissPicker();
    void openPickerOnBoardsTab();
    void openSettings();
    void openSettingsAI();
    void openSettingsPrivacy();
    void openSettingsAbout();
    void showQuickGuide();
    void rerunOnboarding();

    // The onboarding practice of the gesture.
    void onboardingGestureModeOn();
    void onboardingGestureModeOff();
    void onboardingGestureDetected();

    // The board panel.
    void boardShowLabelEditor(const QUuid& itemId, const QString& existing);
    void boardCancelInlineEdits();
    void boardDragEnded();
    // Alt (the drag modifier that copies) went down or up during an item drag.
    void boardOptionKeyChanged(bool down);

private:
    AppNotifications() = default;
};

} // namespace quorvane
