#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace quorvane {

// An optional text in the room of a plain string: 24 bytes where
// std::optional<QString> takes 32, for fields that every history item
// carries. "None" is the null string; a text given as a null string is
// held as an empty one, so that it stays a text. Reads and writes as
// std::optional<QString> does, and converts to and from it.
class OptionalText {
public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}
    OptionalText(const QString& text) : m_text(held(text)) {}
    OptionalText(QString&& text) : m_text(held(std::move(text))) {}
    OptionalText(const std::optional<QString>& text) : m_text(text ? held(*text) : QString()) {}
    OptionalText(std::optional<QString>&& text) : m_text(text ? held(std::move(*text)) : QString()) {}

    explicit operator bool() const { return !m_text.isNull(); }
    bool has_value() const { return !m_text.isNull(); }
    const QString& operator*() const { return m_text; }
    const QString* operator->() const { return &m_text; }
    const QString& value() const
    {
        if (m_text.isNull())
            throw std::bad_optional_access();
        return m_text;
    }
    QString value_or(const QString& otherwise) const { return m_text.isNull() ? otherwise : m_text; }
    void reset() { m_text = QString(); }
    template <typename... Args>
    QString& emplace(Args&&... args)
    {
        m_text = held(QString(std::forward<Args>(args)...));
        return m_text;
    }

    operator std::optional<QString>() const
    {
        return m_text.isNull() ? std::nullopt : std::optional<QString>(m_text);
    }

    friend bool operator==(const OptionalText& a, const OptionalText& b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || a.m_text == b.m_text);
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const OptionalText& a, const QString& b) { return a.has_value() && a.m_text == b; }
    friend bool operator==(const OptionalText& a, const std::optional<QString>& b) { return a == OptionalText(b); }

private:
    static QString held(QString text)
    {
        // The null string stands for none: an empty text keeps storage of
        // its own (a static one, no allocation).
        if (text.isNull())
            return QStringLiteral("");
        return text;
    }

    QString m_text;
};

} // namespace quorvane
