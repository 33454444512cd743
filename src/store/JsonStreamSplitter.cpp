/*
 * Checks JSON byte by byte with a state machine that carries over from piece to piece: m_expect
 * says what may come next, m_open which containers are open. feed() runs step() over a piece;
 * beginValue() decides whether a value is split, held or just checked, and endValue() hands a held
 * one to the receiver. Held bytes stay in the caller's piece until holdUpTo() copies them to
 * m_bytes, while a diverted string goes through divertUpTo() to the decoder. Pieces must come in
 * order, with finish() after the last.
 */
#include "store/JsonStreamSplitter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>
#include <utility>

namespace quorvane {

namespace {

bool isJsonSpaceByte(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool isJsonDigit(char c) { return c >= '0' && c <= '9'; }
bool isJsonHexDigit(char c) { return isJsonDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A key as its quoted JSON text; none when Qt would not read it (its
// escapes are known to be well formed by then, its UTF-8 is not).
std::optional<QString> decodedJsonKey(const QByteArray& quoted)
{
    QJsonParseError error;
    // Wrapped in brackets because a QJsonDocument holds an array or an object: the key "id" is
    // parsed as ["id"] and taken back out as element 0.
    const QJsonDocument document = QJsonDocument::fromJson('[' + quoted + ']', &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.array().at(0).toString();
}

} // namespace

JsonStreamSplitter::JsonStreamSplitter(Receiver receiver, qint64 maxElementBytes)
    : m_receiver(std::move(receiver)), m_maxElementBytes(maxElementBytes)
{
}

bool JsonStreamSplitter::feed(const char* data, qsizetype size)
{
    if (m_state != State::reading)
        return false;
    // What was under way is already in m_bytes or the decoder, so both runs go on from byte 0 of
    // this piece.
    m_holdFrom = 0;
    m_divertFrom = 0;
    for (qsizetype i = 0; i < size; ++i)
        if (!step(data, size, i))
            return false;
    // The tail of a diverted string must not reach holdUpTo() as well, or its raw text would land
    // in m_bytes behind the placeholder.
    if (m_diverting)
        return divertUpTo(data, size);
    if (m_held != none)
        holdUpTo(data, size);
    return true;
}

bool JsonStreamSplitter::finish()
{
    if (m_state != State::reading)
        return m_state == State::complete;
    // Reached when the outermost object has closed, so empty input and a document cut short are
    // both malformed.
    if (m_expect != Expect::documentEnd)
        return malformed();
    m_state = State::complete;
    return true;
}

bool JsonStreamSplitter::malformed()
{
    m_state = State::malformed;
    m_bytes = QByteArray();
    dropDiverted();
    return false;
}

bool JsonStreamSplitter::stop()
{
    m_state = State::stopped;
    m_bytes = QByteArray();
    dropDiverted();
    return false;
}

void JsonStreamSplitter::dropDiverted()
{
    m_diverting = false;
    m_divertNext = false;
    m_keyBegin = -1;
    m_decoder.reset();
    m_diverted.reset();
}

void JsonStreamSplitter::hold(qsizetype from, size_t depth, quint8 kind)
{
    m_held = kind;
    m_heldDepth = depth;
    m_holdFrom = from;
    m_bytes.clear();
    m_divertedBytes = 0;
    dropDiverted();
}

// Copies the run from m_holdFrom up to but not including `end`, and starts the next run at `end`,
// so that no byte is copied twice.
void JsonStreamSplitter::holdUpTo(const char* data, qsizetype end)
{
    const qsizetype from = std::exchange(m_holdFrom, end);
    if (m_held == tooLarge)
        return;
    // Keys and members have no limit. With a limit of 10 and 6 bytes held, 4 more are kept and 5
    // more drop the element.
    if (m_held == element && m_bytes.size() + m_divertedBytes + (end - from) > m_maxElementBytes) {
        // Dropped before the bytes past the limit are ever copied.
        m_held = tooLarge;
        m_bytes = QByteArray();
        dropDiverted();
        return;
    }
    m_bytes.append(data + from, end - from);
}

bool JsonStreamSplitter::inDivertableObject() const
{
    // An element starts with two containers open, the top object and the split array, so its own
    // object makes three. Objects nested further in make four or more and are not diverted from.
    return !m_receiver.divertedKey.isEmpty() && m_held == element && m_open.size() == m_heldDepth + 1
           && m_open.back() == '{';
}

char JsonStreamSplitter::heldByte(const char* data, qint64 position) const
{
    return position < m_bytes.size() ? m_bytes.at(qsizetype(position))
                                     : data[m_holdFrom + qsizetype(position - m_bytes.size())];
}

void JsonStreamSplitter::startDiverting(const char* data, qsizetype quote)
{
    // The bytes before the quote go in first, since the size of m_bytes after them is where the
    // placeholder lies. This copy can itself cross the limit, and then there is nothing left to
    // divert.
    holdUpTo(data, quote);
    if (m_held != element)
        return;
    m_placeholderAt = m_bytes.size();
    m_bytes.append("\"\"");
    m_diverting = true;
    m_divertFrom = quote + 1;
    m_decoder.emplace();
    m_diverted.reset();
}

bool JsonStreamSplitter::divertUpTo(const char* data, qsizetype end)
{
    const qsizetype from = std::exchange(m_divertFrom, end);
    m_divertedBytes += end - from;
    // The placeholder's quotes stand for the real ones, so the sum is the element's true length so
    // far: {"t":"abcd"} comes to 8 held bytes and 4 diverted, 12 in all.
    if (m_bytes.size() + m_divertedBytes > m_maxElementBytes) {
        m_held = tooLarge;
        m_bytes = QByteArray();
        dropDiverted();
        return true;
    }
    // Without a decoder the string is already known to be unreadable, and its bytes are just
    // counted.
    if (m_decoder && !m_decoder->feed(QByteArrayView(data + from, end - from)))
        markUnreadable();
    return true;
}

void JsonStreamSplitter::markUnreadable()
{
    // Not UTF-8: its stand-in becomes a string Qt refuses too, so that the
    // element reads as one whose text Qt could not read.
    m_bytes.insert(m_placeholderAt + 1, '\xff');
    m_decoder.reset();
}

bool JsonStreamSplitter::finishDiverting(const char* data, qsizetype quote)
{
    if (!divertUpTo(data, quote))
        return false;
    if (!m_diverting)
        return true; // it ran past the limit
    m_diverting = false;
    if (m_decoder) {
        m_diverted = m_decoder->finish();
        m_decoder.reset();
        if (!m_diverted)
            markUnreadable();
    }
    // Its closing quote is in the held bytes already.
    m_holdFrom = quote + 1;
    return true;
}

bool JsonStreamSplitter::push(char open)
{
    if (m_open.size() >= size_t(maxDepth))
        return malformed();
    m_open.push_back(open);
    m_expect = open == '{' ? Expect::keyOrObjectEnd : Expect::valueOrArrayEnd;
    return true;
}

bool JsonStreamSplitter::step(const char* data, qsizetype size, qsizetype& i)
{
    const char c = data[i];
    switch (m_expect) {
    case Expect::documentStart:
        if (isJsonSpaceByte(c))
            return true;
        return c == '{' ? push('{') : malformed();
    case Expect::value:
    case Expect::valueOrArrayEnd:
        if (isJsonSpaceByte(c))
            return true;
        if (c == ']' && m_expect == Expect::valueOrArrayEnd) {
            m_open.pop_back();
            return endValue(data, i + 1);
        }
        return beginValue(data, i);
    case Expect::keyOrObjectEnd:
    case Expect::key:
        if (isJsonSpaceByte(c))
            return true;
        if (c == '"') {
            m_stringIsKey = true;
            m_expect = Expect::string;
            // A top-level key is held so that it can be decoded for the receiver. In an element's
            // own object the bytes are held already, so noting where the key starts is enough.
            if (m_open.size() == 1)
                hold(i, 1, key);
            else if (inDivertableObject())
                m_keyBegin = heldPosition(i);
            return true;
        }
        if (c == '}' && m_expect == Expect::keyOrObjectEnd) {
            m_open.pop_back();
            return endValue(data, i + 1);
        }
        return malformed();
    case Expect::colon:
        if (isJsonSpaceByte(c))
            return true;
        if (c != ':')
            return malformed();
        m_expect = Expect::value;
        return true;
    case Expect::afterValue: {
        if (isJsonSpaceByte(c))
            return true;
        const char open = m_open.back();
        if (c == ',') {
            // After a comma a closing bracket is no longer accepted, unlike right after the
            // opening one, so [1,] is malformed.
            m_expect = open == '{' ? Expect::key : Expect::value;
            return true;
        }
        if ((c == '}' && open == '{') || (c == ']' && open == '[')) {
            m_open.pop_back();
            return endValue(data, i + 1);
        }
        return malformed();
    }
    case Expect::documentEnd:
        return isJsonSpaceByte(c) || malformed();
    case Expect::string:
        // Most of a record is text: run to its next quote or escape at once.
        for (;; ++i) {
            if (i == size) {
                // Left on the last byte so that the loop in feed() steps past it and ends; the
                // state stays `string` for the next piece.
                i = size - 1;
                return true;
            }
            const char s = data[i];
            if (s == '"')
                return endString(data, i);
            if (s == '\\') {
                // A state of its own, so that an escaped quote does not end the string even when
                // the piece ends right after the backslash.
                m_expect = Expect::escape;
                return true;
            }
            if (uchar(s) < 0x20)
                return malformed();
        }
    case Expect::escape:
        if (c == 'u') {
            m_hexLeft = 4;
            m_expect = Expect::unicodeEscape;
            return true;
        }
        if (c != '"' && c != '\\' && c != '/' && c != 'b' && c != 'f' && c != 'n' && c != 'r' && c != 't')
            return malformed();
        m_expect = Expect::string;
        return true;
    case Expect::unicodeEscape:
        if (!isJsonHexDigit(c))
            return malformed();
        if (--m_hexLeft == 0)
            m_expect = Expect::string;
        return true;
    case Expect::number: {
        using P = NumberPart;
        // A leading zero takes no more digits: in 01 the 0 ends as a whole value, and the 1 is
        // then refused by afterValue.
        if (isJsonDigit(c) && m_number != P::zero) {
            if (m_number == P::minus)
                m_number = c == '0' ? P::zero : P::integer;
            else if (m_number == P::fractionStart)
                m_number = P::fraction;
            else if (m_number == P::exponentStart || m_number == P::exponentSign)
                m_number = P::exponent;
            return true;
        }
        if (c == '.' && (m_number == P::zero || m_number == P::integer)) {
            m_number = P::fractionStart;
            return true;
        }
        if ((c == 'e' || c == 'E') && (m_number == P::zero || m_number == P::integer || m_number == P::fraction)) {
            m_number = P::exponentStart;
            return true;
        }
        if ((c == '+' || c == '-') && m_number == P::exponentStart) {
            m_number = P::exponentSign;
            return true;
        }
        // A number has no closing byte, so it ends at the first one that cannot extend it.
        // endNumber() sets m_expect to afterValue, which keeps the second step() from coming back
        // here.
        if (!endNumber(data, i))
            return false;
        // The byte after the number belongs to what follows it.
        return step(data, size, i);
    }
    case Expect::literal:
        if (c != m_literal[m_literalAt])
            return malformed();
        if (m_literal[++m_literalAt] == '\0')
            return endValue(data, i + 1);
        return true;
    }
    return malformed();
}

bool JsonStreamSplitter::beginValue(const char* data, qsizetype i)
{
    const char c = data[i];
    const size_t depth = m_open.size();
    // Cleared whatever the value is, so that a diverted key with a number as its value does not
    // divert a later string.
    if (std::exchange(m_divertNext, false) && c == '"' && inDivertableObject())
        startDiverting(data, i);
    if (depth == 1) {
        // A split array is not held itself, and `wants` is not asked about it; push() raises the
        // depth to 2, where its elements begin.
        if (c == '[' && m_receiver.splits && m_receiver.splits(m_key)) {
            m_splitting = true;
            m_elementIndex = 0;
            return push('[');
        }
        if (m_receiver.wants && m_receiver.wants(m_key))
            hold(i, depth, member);
    } else if (depth == 2 && m_splitting) {
        // Refused here, an element costs nothing but the bytes read past.
        if (m_receiver.elementBegins && !m_receiver.elementBegins(m_key, m_elementIndex))
            return stop();
        hold(i, depth, element);
    }
    switch (c) {
    case '{':
    case '[':
        return push(c);
    case '"':
        m_stringIsKey = false;
        m_expect = Expect::string;
        return true;
    case 't':
        m_literal = "true";
        break;
    case 'f':
        m_literal = "false";
        break;
    case 'n':
        m_literal = "null";
        break;
    default:
        if (c != '-' && !isJsonDigit(c))
            return malformed();
        m_number = c == '-' ? NumberPart::minus : c == '0' ? NumberPart::zero : NumberPart::integer;
        m_expect = Expect::number;
        return true;
    }
    // The first letter is matched already. For true, the letters at 1 to 3 follow, and the
    // terminator at 4 ends the value.
    m_literalAt = 1;
    m_expect = Expect::literal;
    return true;
}

bool JsonStreamSplitter::endString(const char* data, qsizetype i)
{
    // Must come before endValue(), which copies from m_holdFrom: this moves it past the closing
    // quote, so the diverted text is not held too.
    if (m_diverting && !finishDiverting(data, i))
        return false;
    if (!m_stringIsKey)
        return endValue(data, i + 1);
    m_expect = Expect::colon;
    if (const qint64 begin = std::exchange(m_keyBegin, -1); begin >= 0 && m_held == element) {
        // Compared as it stands: a name written with escapes is not it.
        const QByteArray& name = m_receiver.divertedKey;
        // The 2 is for the quotes: the name text needs a key of 6 bytes. Positions count from the
        // start of the element, so a key cut by a piece's end still compares right.
        bool same = heldPosition(i + 1) - begin == name.size() + 2;
        for (qsizetype k = 0; same && k < name.size(); ++k)
            same = heldByte(data, begin + 1 + k) == name.at(k);
        m_divertNext = same;
    }
    if (m_held == key) {
        holdUpTo(data, i + 1);
        m_held = none;
        const std::optional<QString> decoded = decodedJsonKey(m_bytes);
        m_bytes.clear();
        if (!decoded)
            return malformed();
        m_key = *decoded;
    }
    return true;
}

bool JsonStreamSplitter::endNumber(const char* data, qsizetype i)
{
    using P = NumberPart;
    // The other parts still wait for a digit, so -, 1. and 2e+ are refused.
    if (m_number != P::zero && m_number != P::integer && m_number != P::fraction && m_number != P::exponent)
        return malformed();
    return endValue(data, i);
}

bool JsonStreamSplitter::endValue(const char* data, qsizetype end)
{
    m_expect = m_open.empty() ? Expect::documentEnd : Expect::afterValue;
    const size_t depth = m_open.size();
    // Elements end at depth 2, so depth 1 means the array itself has closed.
    if (m_splitting && depth == 1) {
        m_splitting = false; // the split array closed
        return true;
    }
    // A container is popped before this call, so the depth matches m_heldDepth when the held value
    // itself ends; values inside it end deeper and are passed over.
    if ((m_held != member && m_held != element && m_held != tooLarge) || depth != m_heldDepth)
        return true;
    holdUpTo(data, end);
    // The bytes are moved out and the hold is cleared before the receiver is called, so it owns
    // the JSON and the next value starts empty. A callback that is not set counts as a yes.
    QByteArray json = std::move(m_bytes);
    m_bytes = QByteArray();
    const quint8 kind = std::exchange(m_held, quint8(none));
    bool go = true;
    if (kind == member)
        go = !m_receiver.member || m_receiver.member(m_key, std::move(json));
    else if (kind == element)
        go = !m_receiver.element || m_receiver.element(m_key, m_elementIndex++, std::move(json));
    else
        go = !m_receiver.elementTooLarge || m_receiver.elementTooLarge(m_key, m_elementIndex++);
    m_diverted.reset(); // not taken: gone with its element
    return go || stop();
}

} // namespace quorvane
