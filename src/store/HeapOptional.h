/*
 * Wraps a unique_ptr so that a null pointer is the empty state, and the accessors and comparisons
 * test that pointer. Copy assignment from another HeapOptional or a std::optional goes through
 * assign(), which writes into an existing T where it can, while emplace() allocates a new one. The
 * concept in detail keeps plain values apart from optionals and nullopt, which have overloads of
 * their own.
 */
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvane {

template <typename T>
class HeapOptional;

namespace detail {
template <typename U>
struct IsOptionalLike : std::false_type {};
template <typename U>
struct IsOptionalLike<std::optional<U>> : std::true_type {};
template <typename U>
struct IsOptionalLike<HeapOptional<U>> : std::true_type {};
template <>
struct IsOptionalLike<std::nullopt_t> : std::true_type {};

// References and const are stripped first, so a non-const HeapOptional lvalue is still recognised
// as an optional. Otherwise the forwarding constructor would match it better than the copy
// constructor.
template <typename U>
concept PlainValue = !IsOptionalLike<std::remove_cvref_t<U>>::value;
} // namespace detail

// An optional value kept on the heap: one pointer wide when empty, where a
// std::optional is as wide as its value. For the many fields a record sets
// only now and then, held by every copy of it. A value type: copies are
// deep and independent, as a std::optional's are.
template <typename T>
class HeapOptional {
public:
    using value_type = T;

    HeapOptional() noexcept = default;
    HeapOptional(std::nullopt_t) noexcept {}
    // U defaults to T so that a braced initializer, from which nothing can be deduced, still
    // builds a T.
    template <detail::PlainValue U = T>
        requires std::constructible_from<T, U&&>
    HeapOptional(U&& value) : m_value(std::make_unique<T>(std::forward<U>(value)))
    {
    }
    HeapOptional(const std::optional<T>& other) : m_value(other ? std::make_unique<T>(*other) : nullptr) {}
    HeapOptional(std::optional<T>&& other) : m_value(other ? std::make_unique<T>(std::move(*other)) : nullptr) {}
    HeapOptional(const HeapOptional& other) : m_value(other ? std::make_unique<T>(*other) : nullptr) {}
    // Only the pointer moves: the T keeps its address and the source becomes empty, whereas a
    // moved-from std::optional still holds a value.
    HeapOptional(HeapOptional&&) noexcept = default;
    ~HeapOptional() = default;

    HeapOptional& operator=(const HeapOptional& other)
    {
        if (this != &other)
            assign(other.m_value.get());
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }
    HeapOptional& operator=(const std::optional<T>& other)
    {
        assign(other ? &*other : nullptr);
        return *this;
    }
    // Always allocates anew when a value arrives, so references to the old T end here, unlike with
    // the copying overload.
    HeapOptional& operator=(std::optional<T>&& other)
    {
        if (other)
            emplace(std::move(*other));
        else
            reset();
        return *this;
    }
    template <detail::PlainValue U = T>
        requires std::constructible_from<T, U&&> && std::assignable_from<T&, U&&>
    HeapOptional& operator=(U&& value)
    {
        if (m_value)
            *m_value = std::forward<U>(value);
        else
            m_value = std::make_unique<T>(std::forward<U>(value));
        return *this;
    }

    // The same value as a std::optional, for code that takes one. Explicit:
    // a reference into that copy would outlive it.
    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    bool has_value() const noexcept { return bool(m_value); }
    explicit operator bool() const noexcept { return bool(m_value); }

    // The caller must check for a value first, since nothing is tested here; value() is the form
    // that throws.
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return m_value.get(); }
    const T* operator->() const { return m_value.get(); }

    T& value()
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    const T& value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    template <typename U>
    T value_or(U&& fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { m_value.reset(); }
    template <typename... Args>
    T& emplace(Args&&... args)
    {
        // The new T is complete before the old one is destroyed, so the arguments may refer to the
        // old value, and a throwing constructor leaves it in place.
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }

    friend bool operator==(const HeapOptional& a, const HeapOptional& b)
    {
        if (bool(a) != bool(b))
            return false;
        return !a || *a == *b;
    }
    friend bool operator==(const HeapOptional& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const HeapOptional& a, const std::optional<T>& b)
    {
        if (bool(a) != bool(b))
            return false;
        return !a || *a == *b;
    }
    template <detail::PlainValue U>
    friend bool operator==(const HeapOptional& a, const U& b)
    {
        // Empty equals no plain value: an empty HeapOptional<int> compared with 0 gives false.
        return a && *a == b;
    }

private:
    // Null empties the object; otherwise an existing T is assigned in place, which keeps its
    // address and saves an allocation.
    void assign(const T* value)
    {
        if (!value)
            reset();
        else if (m_value)
            *m_value = *value;
        else
            m_value = std::make_unique<T>(*value);
    }

    std::unique_ptr<T> m_value;
};

} // namespace quorvane
