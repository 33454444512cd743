#pragma once

#include "store/JsonLongString.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane {

// Reads a JSON document whose top level is an object from pieces of any
// size, checking its grammar as the bytes go by, and hands its members
// over one at a time: a member's value whole, or, for an array the receiver
// asks to split, one element at a time. Only the value or element under way
// is held, so a document of millions of records is never parsed or held
// whole, and the receiver can count elements and refuse one before any of
// its bytes are kept. What the values hold is the receiver's to parse;
// values nobody wants are only checked.
class JsonStreamSplitter {
public:
    // Called with the decoded key of a top-level member. A false return from
    // `member`, `elementBegins` or `element` stops the reading.
    struct Receiver {
        // Asked once for each member whose value is an array: whether it
        // comes an element at a time.
        std::function<bool(const QString& key)> splits;
        // Whether this member's value, when it does not come in elements,
        // is wanted whole.
        std::function<bool(const QString& key)> wants;
        std::function<bool(const QString& key, QByteArray json)> member;
        // Element `index` of a split array starts; none of it is held yet.
        std::function<bool(const QString& key, qsizetype index)> elementBegins;
        std::function<bool(const QString& key, qsizetype index, QByteArray json)> element;
        // Element `index` ran past the element byte limit: its bytes are
        // let go of as they come, and it is only checked to its end.
        std::function<bool(const QString& key, qsizetype index)> elementTooLarge;
        // The name, as it stands between its quotes, of a member of a split
        // element's object whose string value is decoded as its bytes come
        // instead of being held: the element's JSON holds "" in its place,
        // and takeDivertedText() hands the text over within `element` (a
        // text that is not UTF-8 leaves, in its place, a string Qt refuses).
        // A long text is then held once, as text, and never as JSON too.
        // Its bytes count towards the element byte limit as ever. Empty:
        // none.
        QByteArray divertedKey;
    };

    enum class State {
        reading,
        complete,  // one whole object, then only white space
        malformed, // not JSON, its top level is no object, or nested too deep
        stopped,   // the receiver said so
    };

    // Deeper nesting is refused, as Qt's own parser refuses it.
    static constexpr int maxDepth = 1024;

    // An element of a split array longer than `maxElementBytes` (its JSON
    // text) is never held beyond that and comes to elementTooLarge instead.
    explicit JsonStreamSplitter(Receiver receiver, qint64 maxElementBytes = std::numeric_limits<qint64>::max());

    // The next piece of the document; false once the reading is over.
    bool feed(const char* data, qsizetype size);
    // No more bytes come: true when the document was whole.
    bool finish();
    State state() const { return m_state; }
    // Within `element`: the text of its diverted member, when it had one.
    std::optional<QString> takeDivertedText() { return std::exchange(m_diverted, std::nullopt); }

private:
    enum class Expect : quint8 {
        documentStart,
        value,
        valueOrArrayEnd,
        keyOrObjectEnd,
        key,
        colon,
        afterValue,
        documentEnd,
        string,
        escape,
        unicodeEscape,
        number,
        literal,
    };
    enum class NumberPart : quint8 { minus, zero, integer, fractionStart, fraction, exponentStart, exponentSign, exponent };

    // Each returns false when the byte at `i` ends the reading.
    bool step(const char* data, qsizetype size, qsizetype& i);
    bool beginValue(const char* data, qsizetype i);
    bool endValue(const char* data, qsizetype end);
    bool endString(const char* data, qsizetype i);
    bool endNumber(const char* data, qsizetype i);
    bool push(char open);
    bool malformed();
    bool stop();
    void hold(qsizetype from, size_t depth, quint8 kind);
    void holdUpTo(const char* data, qsizetype end);
    bool inDivertableObject() const;
    // Where byte `i` of the current piece lies among the held bytes.
    qint64 heldPosition(qsizetype i) const { return m_bytes.size() + (i - m_holdFrom); }
    char heldByte(const char* data, qint64 position) const;
    void startDiverting(const char* data, qsizetype quote);
    bool divertUpTo(const char* data, qsizetype end);
    bool finishDiverting(const char* data, qsizetype quote);
    void dropDiverted();
    void markUnreadable();

    Receiver m_receiver;
    qint64 m_maxElementBytes;
    State m_state = State::reading;
    Expect m_expect = Expect::documentStart;
    std::vector<char> m_open; // '{' or '[' for each container under way
    bool m_stringIsKey = false;
    int m_hexLeft = 0;
    NumberPart m_number = NumberPart::minus;
    const char* m_literal = nullptr;
    int m_literalAt = 0;

    // The top-level member under way.
    QString m_key;
    bool m_splitting = false;
    qsizetype m_elementIndex = 0;

    // The key, value or element being held: the bytes of earlier pieces,
    // then the current piece's from m_holdFrom on.
    // An element past the limit stays `tooLarge` to its end, its bytes dropped.
    enum Held : quint8 { none, key, member, element, tooLarge };
    quint8 m_held = none;
    size_t m_heldDepth = 0;
    qsizetype m_holdFrom = 0;
    QByteArray m_bytes;

    // The diverted member under way: where its key began among the held
    // bytes, whether the key just read was it, and its text so far.
    qint64 m_keyBegin = -1;
    bool m_divertNext = false;
    bool m_diverting = false;
    qsizetype m_divertFrom = 0;
    qsizetype m_placeholderAt = 0; // its "" among the held bytes
    qint64 m_divertedBytes = 0;
    std::optional<JsonLongString::Decoder> m_decoder;
    std::optional<QString> m_diverted;
};

} // namespace quorvane
