#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class QIODevice;

namespace quorvane {

// Bytes that hold a secret (a password's bytes, a key): wiped from memory
// when they go. Not copyable, so no second copy is left behind unwiped.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(qsizetype size);
    // Takes the UTF-8 bytes of `text` as they stand.
    static SecretBytes fromUtf8(const QString& text);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(m_bytes.constData()); }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(m_bytes.data()); }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    void wipe();
    QByteArray m_bytes;
};

// Overwrites the characters of a password the program holds alone, and
// empties it. A text that other copies still share is only let go of.
void wipePassword(QString& password);

// The primitives of the encrypted backup: PBKDF2-HMAC-SHA256 for the key,
// AES-256-GCM (12-byte nonce, 16-byte tag, no additional data) for the
// payload. The payload is streamed through in chunks, so its size is not
// bound by what one call of the cipher takes.
namespace BackupCrypto {

inline constexpr int keyBytes = 32;
inline constexpr int nonceBytes = 12;
inline constexpr int tagBytes = 16;

// The key, or why there is none: 0 when the derivation fails (a round
// count of 0 among others), stoppedStatus when `stop` was raised.
inline constexpr int stoppedStatus = -1;
struct DerivedKey {
    SecretBytes key;
    int status = 1;
    bool ok() const { return key.size() == keyBytes; }
    bool stopped() const { return status == stoppedStatus; }
};
// Looks at `stop` every few thousand rounds, so that a long derivation
// can be given up at once.
DerivedKey deriveKey(const SecretBytes& password, const QByteArray& salt, quint32 iterations,
                     const std::atomic<bool>* stop = nullptr);

// Bytes from the system's secure generator; none when it has none to give
// (`status` then holds the generator's result).
std::optional<QByteArray> randomBytes(int count, int* status = nullptr);

// Reads `input` to its end and writes nonce, ciphertext and tag to
// `output`. `progress` hears the plain bytes done so far.
enum class SealStatus { ok, readFailed, writeFailed, cipherFailed };
SealStatus seal(const SecretBytes& key, const QByteArray& nonce, QIODevice& input, QIODevice& output,
                const std::function<void(qint64)>& progress = {});

// Reads a sealed payload of `sealedSize` bytes (nonce, ciphertext, tag) from
// `input` and writes the plain bytes to `output`. Whatever was written must
// be thrown away unless the result is `ok`: the tag is checked only at the
// end. `tooShort` and `authenticationFailed` are what a wrong password looks
// like.
// `stopped` when `stop` was raised between two chunks.
enum class OpenStatus { ok, tooShort, authenticationFailed, readFailed, writeFailed, cipherFailed, stopped };
OpenStatus open(const SecretBytes& key, QIODevice& input, qint64 sealedSize, QIODevice& output,
                const std::function<void(qint64)>& progress = {}, const std::atomic<bool>* stop = nullptr);

} // namespace BackupCrypto

} // namespace quorvane
