#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace quorvane {

class ClipboardServer;

// Who made a change of the clipboard, as the display server told when the
// change happened (not when it was read).
struct PasteboardOrigin {
    quint64 ownerWindow = 0;        // the window that took the clipboard
    std::optional<qint64> ownerPid; // the process of its client, when the server can tell
    quint64 time = 0;               // the server's time of the change; 0: unknown
    bool operator==(const PasteboardOrigin&) const = default;
};

// What one change of the clipboard offered, read once when the change
// happened. Only the formats capture needs are read; the rest are listed.
struct PasteboardContents {
    // MIME types the owner offers (X meta-targets such as TARGETS filtered
    // out; a lone UTF8_STRING is listed as text/plain). Marker types are here
    // even when their data was not read.
    QStringList types;
    std::optional<QString> text;      // UTF8_STRING, else text/plain (UTF-8)
    std::optional<QByteArray> html;   // text/html
    std::optional<QByteArray> rtf;    // text/rtf
    std::optional<QByteArray> image;  // encoded picture, first of imageTypes() offered
    QString imageType;                // MIME type of `image`
    QList<QUrl> fileUrls;             // local file URLs (text/uri-list or gnome-copied-files)
    std::optional<PasteboardOrigin> origin; // none when the backend cannot tell

    bool hasType(const QString& type) const { return types.contains(type); }
    bool isEmpty() const { return types.isEmpty(); }

    // Image types read, in order of preference.
    static QStringList imageTypes();
};

// One format written to the clipboard: MIME type and its bytes, in the
// order the writer declares them.
struct PasteboardPayload {
    QList<std::pair<QString, QByteArray>> formats;
    // The text its plain-text formats hold, kept by setPlainText(): reading
    // the payload back takes it as it is rather than decoding a text that
    // may be megabytes long. Setting a plain-text format by hand drops it.
    std::optional<QString> plainText;

    void set(const QString& type, const QByteArray& data);
    // `text` as UTF-8 in both plain-text formats (text/plain;charset=utf-8
    // and text/plain), the text itself kept.
    void setPlainText(const QString& text);
    std::optional<QByteArray> value(const QString& type) const;
    bool has(const QString& type) const { return value(type).has_value(); }
    QStringList types() const;
};

// The general clipboard (the X CLIPBOARD selection).
//
// changeCount() rises by one for every change made by another program once
// that change has been read (so contents() always belongs to changeCount()),
// and by one for every write() of our own; write() returns the new count so
// that the caller can record it and not capture its own write. When the
// owner of the clipboard exits, the contents are kept (we take ownership
// with the same data) without a change being counted.
class Pasteboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Pasteboard() override = default;

    virtual qint64 changeCount() const = 0;
    virtual PasteboardContents contents() const = 0;
    // contents(), when it is what another program holds on the clipboard
    // right now: none while a newer change is on its way or being read,
    // and for contents of our own. A paste takes the text from here rather
    // than reading megabytes from the owner again on the GUI thread.
    virtual std::optional<PasteboardContents> currentContents() const { return std::nullopt; }

    // Replaces the clipboard with `payload` (an empty payload clears it)
    // and returns the new change count.
    virtual qint64 write(const PasteboardPayload& payload) = 0;

    // When false (the default is true), a change whose types carry a privacy
    // marker is counted with its types only: no data of it is read at all.
    virtual void setReadMarkedContents(bool read) = 0;

    // Asked when another program has taken the clipboard, before anything
    // of it is read: when it answers false the change is counted with its
    // origin alone, no types and no data (nor kept when its owner exits).
    // None: every change is read.
    using ReadGate = std::function<bool(const PasteboardOrigin& origin)>;
    void setReadGate(ReadGate gate) { m_readGate = std::move(gate); }

    // False when the backend cannot watch the clipboard (no X11 display).
    virtual bool isAvailable() const = 0;

    // What serves our writes to other programs, and tells when a paste of
    // ours has been read: writes of the paste line go there directly.
    virtual ClipboardServer* server() = 0;

    // True when changed() is emitted for every change, so that nobody need
    // poll changeCount() (polling wakes the process for nothing).
    virtual bool reportsEveryChange() const = 0;

Q_SIGNALS:
    // A new change is ready to be read through contents(). Emitted as soon
    // as it is, so that capture need not wait for a poll.
    void changed();

protected:
    bool mayRead(const PasteboardOrigin& origin) const { return !m_readGate || m_readGate(origin); }

private:
    ReadGate m_readGate;
};

} // namespace quorvane
