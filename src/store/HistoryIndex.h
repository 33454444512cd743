#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

struct ClipboardItem;

// Finds history items by their text without walking the whole list, which
// every copy would otherwise do twice: once for an earlier copy of the same
// text (duplicates) and once for its reuse counters.
//
// Texts are compared in their canonical form, so that canonically
// equivalent texts ("é" as one code point or as "e" and an accent) are the
// same text. The store keeps the index in step with its list: rebuilt when
// the list is replaced, updated when an item goes on top or leaves.
class HistoryIndex {
public:
    // The form in which texts are compared (Unicode NFC).
    static QString canonical(const QString& text);

    void rebuild(const QList<ClipboardItem>& items);
    // The same, taking the keys of the items `prepared` holds unchanged
    // from it rather than computing them again: a long history read off
    // the main thread is indexed there too.
    void rebuild(const QList<ClipboardItem>& items, const HistoryIndex& prepared);
    // `item` stands above every item indexed so far.
    void addOnTop(const ClipboardItem& item);
    void remove(const QUuid& id);

    // The text and file items whose content is canonically equal to
    // `canonicalText` (images have no text).
    QList<QUuid> nonImagesWithContent(const QString& canonicalText) const;
    // The newest text item whose suggestion key is `key`.
    std::optional<QUuid> newestTextWithKey(const QString& key) const;

    qsizetype size() const { return m_entries.size(); }

private:
    // Ids by a text. Most texts belong to one item: its id is held in
    // place, and only the ids of further items with that text in a list.
    class IdsByText {
    public:
        void insert(const QString& text, const QUuid& id);
        void remove(const QString& text, const QUuid& id);
        QList<QUuid> values(const QString& text) const;
        void reserve(qsizetype size) { m_first.reserve(size); }
        void clear();

    private:
        QHash<QString, QUuid> m_first;
        QMultiHash<QString, QUuid> m_more;
    };

    struct Entry {
        // Text and file items only. Of a text in canonical form (most are),
        // the very text the item holds: then the keys still fit the item
        // as long as it holds the same text.
        QString canonical;
        QString key;       // suggestion key; text items only
        bool isImage = false;
        bool isText = false;
        qint64 rank = 0;   // higher: nearer the top
    };

    static Entry entryFor(const ClipboardItem& item);
    void rebuild(const QList<ClipboardItem>& items, const QHash<QUuid, Entry>& known,
                 const QHash<QUuid, Entry>& alsoKnown);
    void insert(const QUuid& id, Entry entry);

    QHash<QUuid, Entry> m_entries;
    IdsByText m_byContent;
    IdsByText m_byKey;
    qint64 m_topRank = 0;
};

} // namespace quorvane
