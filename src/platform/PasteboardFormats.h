#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace quorvane {

// What the clipboard's formats mean, kept apart from any one clipboard
// system: which offered targets to read and in which order, how their
// bytes become PasteboardContents, and how a payload is offered again.
namespace PasteboardFormats {

// Marker types that ask clipboard managers not to record the change.
QStringList privacyMarkerTypes();
// KDE's marker: counts only when its data is "secret".
QString passwordManagerHintType();
bool isSecretHint(const QByteArray& data);

// True when `types` (as PasteboardContents lists them) carries a marker.
bool hasPrivacyMarker(const QStringList& types);

// The MIME types behind a list of X selection targets: X meta-targets and
// legacy encodings are dropped; a text offered only as UTF8_STRING, STRING
// or TEXT is listed as text/plain. The password-manager hint is listed only
// when `hintIsSecret`.
QStringList offeredTypes(const QStringList& targets, bool hintIsSecret);

enum class Role { Text, Html, Rtf, Image, FileList };

struct PlannedRead {
    Role role;
    QString target;
    bool operator==(const PlannedRead&) const = default;
};

// The targets capture reads, in order: one text (UTF8_STRING before the
// MIME text types), HTML, RTF, the preferred image type, one file list.
QList<PlannedRead> readPlan(const QStringList& targets);

// Puts the bytes read for one planned target into `contents`.
void storeRead(PasteboardContents& contents, const PlannedRead& read, const QByteArray& data);

// Text of a text target: UTF-8 for the MIME types and UTF8_STRING, Latin-1
// for STRING; trailing NUL bytes some owners send are dropped.
QString decodeText(const QString& target, const QByteArray& data);

// HTML as UTF-8: some browsers offer text/html in UTF-16 with a byte-order
// mark, which every reader downstream would misread.
QByteArray htmlAsUtf8(const QByteArray& data);

// Local file URLs of a text/uri-list or x-special/gnome-copied-files body;
// other URLs and comment lines are left out.
QList<QUrl> localFileUrls(const QString& target, const QByteArray& data);

// What the clipboard holds after `payload` was written.
PasteboardContents contentsFromPayload(const PasteboardPayload& payload);

// The formats that offer `contents` again, data and markers included (used
// to keep the clipboard when its owner exits). Empty when nothing of it
// was read.
PasteboardPayload payloadFromContents(const PasteboardContents& contents);

// A QMimeData offering `payload`: each format as given, in order; plain
// text also as text so that the legacy X text targets are offered, and the
// first image also as an image that Qt converts to other formats on demand.
QMimeData* mimeDataFromPayload(const PasteboardPayload& payload);

} // namespace PasteboardFormats

} // namespace quorvane
