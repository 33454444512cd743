#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

// The colours a row preview asks for, by meaning. They are resolved into
// real colours only when drawn, so one built preview serves the light and
// the dark appearance alike.
enum class ColorRole {
    primaryText,
    metadataText,
    subtleText,
    accent,
    danger,
    success,
    mergedAccent,
    link,
    inlineCodeText,
    inlineCodeBackground,
    codeBase,
    codeAccent,
    codeComment,
};

// The fonts of a preview, by meaning.
enum class FontRole {
    body,    // 13 px
    heading, // 14 px semibold
    code,    // monospaced 12 px
    context, // 11 px italic
    caption, // 11 px
};

// One stretch of a styled text: its characters, font and colour, and
// optionally a background, which is drawn as a rounded shape behind it.
struct StyledRun {
    QString text;
    FontRole font = FontRole::body;
    ColorRole color = ColorRole::primaryText;
    std::optional<ColorRole> background;

    bool operator==(const StyledRun&) const = default;
};

// A text made of styled runs, as the row previews build it. Positions are
// UTF-16 positions in the whole text.
class StyledText {
public:
    StyledText() = default;
    explicit StyledText(QList<StyledRun> runs) : m_runs(std::move(runs)) {}

    const QList<StyledRun>& runs() const { return m_runs; }
    QString text() const;
    bool isEmpty() const { return m_runs.isEmpty(); }

    // Empty runs are dropped.
    void append(StyledRun run);

    // The run under position `pos`, or none outside the text.
    const StyledRun* runAt(qsizetype pos) const;

    // Applies `change` to the characters [start, start + length), splitting
    // the runs at both edges so that nothing outside the range changes.
    void restyle(qsizetype start, qsizetype length, const std::function<void(StyledRun&)>& change);

    bool operator==(const StyledText&) const = default;

private:
    // Splits the run that holds `pos` so that a run starts there; returns
    // the index of that run (the run count at the end of the text).
    qsizetype splitAt(qsizetype pos);

    QList<StyledRun> m_runs;
};

} // namespace quorvane
