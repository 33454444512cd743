#pragma once

class QPlainTextEdit;

namespace quorvane {

// Shift+Return in a plain-text editor types a line feed, as Return does.
// Left to Qt it types a line separator (U+2028), which the text keeps and
// other programs receive as an invisible character instead of a line
// break. A line separator already in the text stays as it is.
namespace LineFeedOnShiftReturn {

// Watches the editor's keys; the editor's own key handling sees every
// other key (an editor where Return does something else keeps that).
void install(QPlainTextEdit* editor);

} // namespace LineFeedOnShiftReturn

} // namespace quorvane
