/*
 * Turns a password into a 32-byte key with PBKDF2-HMAC-SHA256, and encrypts and decrypts streams
 * with AES-256-GCM through OpenSSL. The key from deriveKey has the size that seal and open demand,
 * and SecretBytes holds it, overwriting its buffer when it goes. A sealed stream is the nonce, the
 * ciphertext, then the tag; open takes it apart in that order. Both work chunk by chunk, so memory
 * use does not grow with the stream. Because open writes plaintext before it reaches the tag, its
 * output counts only once it returns ok.
 */
#include "settings/backup/BackupCrypto.h"

#include <QIODevice>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace quorvane {

namespace {

// What one call of the cipher is given: well inside its int length.
constexpr qint64 chunkBytes = 1 << 20;

// Frees the context on whichever path leaves the function; the free also clears the key material
// OpenSSL keeps in it.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// A device may take fewer bytes than offered, so the rest is offered again until none is left. A
// size of 0 succeeds without touching the device.
bool writeAll(QIODevice& device, const unsigned char* bytes, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(reinterpret_cast<const char*>(bytes), size);
        // Zero counts as failure too: with no progress the loop would not end.
        if (written <= 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

// Reads exactly `size` bytes unless the device ends or fails first.
qint64 readFully(QIODevice& device, char* into, qint64 size)
{
    qint64 total = 0;
    while (total < size) {
        const qint64 n = device.read(into + total, size - total);
        // An error discards the count of bytes already read, so callers that compare the result
        // with the size they wanted catch errors and early ends alike.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

} // namespace

// --- SecretBytes -------------------------------------------------------------

SecretBytes::SecretBytes(qsizetype size) : m_bytes(size, '\0') {}

SecretBytes SecretBytes::fromUtf8(const QString& text)
{
    SecretBytes secret;
    secret.m_bytes = text.toUtf8();
    return secret;
}

SecretBytes::~SecretBytes() { wipe(); }

// The buffer changes hands without a copy. A second reference to it would make wipe() skip the
// overwriting.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes = {}; }

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    // The old secret is wiped before it is replaced. Without the self check, a move onto itself
    // would wipe the very value it should keep.
    if (this != &other) {
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes = {};
    }
    return *this;
}

// Overwrites the bytes only when this object alone holds them; a shared buffer merely loses this
// reference. OPENSSL_cleanse is used because a plain memset on memory about to be released may be
// optimised away. constData() gives the pointer without ever detaching into a fresh copy.
void SecretBytes::wipe()
{
    if (!m_bytes.isEmpty() && m_bytes.isDetached() && m_bytes.data_ptr().isMutable())
        OPENSSL_cleanse(const_cast<char*>(m_bytes.constData()), size_t(m_bytes.size()));
    m_bytes = {};
}

// Leaves the caller's string empty, so its text must be used or moved on beforehand. The size is
// in two-byte QChars: 10 characters mean 20 bytes to overwrite.
void wipePassword(QString& password)
{
    // Only a text no other copy shares is overwritten: a copy still in use
    // elsewhere must keep its characters. The holders pass the password on
    // by moving it, so that the last one holds it alone.
    if (!password.isEmpty() && password.isDetached() && password.data_ptr().isMutable())
        OPENSSL_cleanse(const_cast<QChar*>(password.constData()), size_t(password.size()) * sizeof(QChar));
    password = QString();
}

// --- Key and random bytes -----------------------------------------------------

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// HMAC-SHA256 with the key's two padded blocks hashed once: each round
// then costs two compressions, as in the library's own PBKDF2, and the
// rounds can be counted and stopped.
class KeyedSha256 {
public:
    explicit KeyedSha256(const SecretBytes& key)
        : m_inner(EVP_MD_CTX_new()), m_outer(EVP_MD_CTX_new()), m_work(EVP_MD_CTX_new())
    {
        // HMAC needs a key of exactly one 64-byte SHA-256 block. A 20-byte password is followed by
        // 44 zeros; a 70-byte one is first hashed to 32 bytes, then followed by 32 zeros. An empty
        // password leaves the block all zeros.
        unsigned char block[64] = {};
        if (key.size() > qsizetype(sizeof block)) {
            unsigned int length = 0;
            if (EVP_Digest(key.data(), size_t(key.size()), block, &length, EVP_sha256(), nullptr) != 1)
                return;
        } else if (!key.isEmpty()) {
            std::copy(key.data(), key.data() + key.size(), block);
        }
        unsigned char pad[64];
        for (int i = 0; i < 64; ++i)
            pad[i] = block[i] ^ 0x36;
        m_ok = m_inner && m_outer && m_work && EVP_DigestInit_ex(m_inner.get(), EVP_sha256(), nullptr) == 1
               && EVP_DigestUpdate(m_inner.get(), pad, sizeof pad) == 1;
        for (int i = 0; i < 64; ++i)
            pad[i] = block[i] ^ 0x5c;
        m_ok = m_ok && EVP_DigestInit_ex(m_outer.get(), EVP_sha256(), nullptr) == 1
               && EVP_DigestUpdate(m_outer.get(), pad, sizeof pad) == 1;
        OPENSSL_cleanse(block, sizeof block);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    bool ok() const { return m_ok; }
    // out = HMAC(key, first || second); out may be first.
    bool mac(const unsigned char* first, size_t firstSize, const unsigned char* second, size_t secondSize,
             unsigned char out[32])
    {
        // The inner hash lands in out and is then the input of the outer one. Input is absorbed
        // before out is written, which is why out may be the same buffer as first.
        unsigned int length = 0;
        return EVP_MD_CTX_copy_ex(m_work.get(), m_inner.get()) == 1
               && EVP_DigestUpdate(m_work.get(), first, firstSize) == 1
               && (secondSize == 0 || EVP_DigestUpdate(m_work.get(), second, secondSize) == 1)
               && EVP_DigestFinal_ex(m_work.get(), out, &length) == 1
               && EVP_MD_CTX_copy_ex(m_work.get(), m_outer.get()) == 1
               && EVP_DigestUpdate(m_work.get(), out, 32) == 1 && EVP_DigestFinal_ex(m_work.get(), out, &length) == 1;
    }

private:
    // The inner and outer states stay as the constructor left them; mac() copies them into m_work
    // and continues there. As m_work is shared between calls, one object must not run two mac()
    // calls at once.
    DigestContext m_inner;
    DigestContext m_outer;
    DigestContext m_work;
    // Stays false when a context could not be made or a hashing step failed; mac() may be called
    // only when it is true.
    bool m_ok = false;
};

} // namespace

// The first round hashes the salt and block index, each later round hashes the result before it,
// and the key is the XOR of them all. Status is 1 on success, 0 on failure or zero iterations, and
// stoppedStatus after a stop; the key is filled in only on success.
BackupCrypto::DerivedKey BackupCrypto::deriveKey(const SecretBytes& password, const QByteArray& salt,
                                                 quint32 iterations, const std::atomic<bool>* stop)
{
    DerivedKey result;
    result.status = 0;
    if (iterations == 0)
        return result;
    KeyedSha256 hmac(password);
    if (!hmac.ok())
        return result;
    // The key is one SHA-256 block long: PBKDF2's first block alone.
    static_assert(keyBytes == 32);
    // PBKDF2 appends the block number to the salt as four big-endian bytes, counted from 1.
    static const unsigned char blockIndex[4] = {0, 0, 0, 1};
    unsigned char u[32];
    SecretBytes key(keyBytes);
    if (!hmac.mac(reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()), blockIndex, 4, u))
        return result;
    std::copy(u, u + 32, key.data());
    // A stop is looked for every few thousand rounds: a few milliseconds.
    constexpr quint32 roundsBetweenChecks = 4096;
    // Round 1 is already in the key, so one iteration skips the loop. With iterations at the
    // quint32 maximum the first test always holds, and the counter wrapping to 0 is what ends the
    // loop.
    for (quint32 round = 2; round <= iterations && round != 0; ++round) {
        // Rounds 4096, 8192 and so on look at the flag, so a derivation of fewer than 4096
        // iterations runs to its end regardless.
        if (round % roundsBetweenChecks == 0 && stop && stop->load(std::memory_order_relaxed)) {
            OPENSSL_cleanse(u, sizeof u);
            result.status = stoppedStatus;
            return result;
        }
        if (!hmac.mac(u, sizeof u, nullptr, 0, u)) {
            OPENSSL_cleanse(u, sizeof u);
            return result;
        }
        for (int i = 0; i < 32; ++i)
            key.data()[i] ^= u[i];
    }
    OPENSSL_cleanse(u, sizeof u);
    result.status = 1;
    result.key = std::move(key);
    return result;
}

// RAND_bytes reports success as 1 alone. The raw result goes to status either way, and a failed
// call yields no bytes.
std::optional<QByteArray> BackupCrypto::randomBytes(int count, int* status)
{
    QByteArray bytes(count, '\0');
    const int rc = RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count);
    if (status)
        *status = rc;
    if (rc != 1)
        return std::nullopt;
    return bytes;
}

// --- AES-256-GCM ---------------------------------------------------------------

BackupCrypto::SealStatus BackupCrypto::seal(const SecretBytes& key, const QByteArray& nonce, QIODevice& input,
                                            QIODevice& output, const std::function<void(qint64)>& progress)
{
    // GCM loses its protection if a nonce is used twice under one key, so the caller must bring a
    // new one for each seal.
    if (key.size() != keyBytes || nonce.size() != nonceBytes)
        return SealStatus::cipherFailed;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce given, as the nonce is read with the length set before.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               != 1)
        return SealStatus::cipherFailed;
    if (!writeAll(output, reinterpret_cast<const unsigned char*>(nonce.constData()), nonceBytes))
        return SealStatus::writeFailed;

    QByteArray in(chunkBytes, Qt::Uninitialized);
    // The cipher may be allowed up to a block more output than input; the 32 extra bytes leave
    // room for that.
    QByteArray out(chunkBytes + 32, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        // Short reads are fine: GCM works as a stream, so open may cut the data at other places
        // than seal did. An empty input gives just nonce and tag.
        const qint64 n = input.read(in.data(), chunkBytes);
        if (n < 0)
            return SealStatus::readFailed;
        if (n == 0)
            break;
        int outLength = 0;
        if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLength,
                              reinterpret_cast<const unsigned char*>(in.constData()), int(n))
            != 1)
            return SealStatus::cipherFailed;
        if (!writeAll(output, reinterpret_cast<const unsigned char*>(out.constData()), outLength))
            return SealStatus::writeFailed;
        done += n;
        if (progress)
            progress(done);
    }
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &finalLength) != 1)
        return SealStatus::cipherFailed;
    if (finalLength > 0 && !writeAll(output, reinterpret_cast<const unsigned char*>(out.constData()), finalLength))
        return SealStatus::writeFailed;
    // The tag exists only after the final call, so it comes last in the output.
    unsigned char tag[tagBytes];
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagBytes, tag) != 1)
        return SealStatus::cipherFailed;
    if (!writeAll(output, tag, tagBytes))
        return SealStatus::writeFailed;
    return SealStatus::ok;
}

BackupCrypto::OpenStatus BackupCrypto::open(const SecretBytes& key, QIODevice& input, qint64 sealedSize,
                                            QIODevice& output, const std::function<void(qint64)>& progress,
                                            const std::atomic<bool>* stop)
{
    // Checked before anything is read; it also keeps the ciphertext length below from going
    // negative. Exactly nonce plus tag is valid and means empty content.
    if (sealedSize < nonceBytes + tagBytes)
        return OpenStatus::tooShort;
    if (key.size() != keyBytes)
        return OpenStatus::cipherFailed;
    char nonce[nonceBytes];
    if (readFully(input, nonce, nonceBytes) != nonceBytes)
        return OpenStatus::readFailed;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), reinterpret_cast<unsigned char*>(nonce)) != 1)
        return OpenStatus::cipherFailed;

    qint64 left = sealedSize - nonceBytes - tagBytes;
    QByteArray in(chunkBytes, Qt::Uninitialized);
    QByteArray out(chunkBytes + 32, Qt::Uninitialized);
    qint64 done = 0;
    while (left > 0) {
        if (stop && stop->load(std::memory_order_relaxed))
            return OpenStatus::stopped;
        // The length is counted down, not read to the device's end, so the tag is not taken for
        // ciphertext. With 2.5 MiB left, the chunks are 1, 1 and 0.5 MiB.
        const qint64 want = std::min(left, chunkBytes);
        if (readFully(input, in.data(), want) != want)
            return OpenStatus::readFailed;
        int outLength = 0;
        if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLength,
                              reinterpret_cast<const unsigned char*>(in.constData()), int(want))
            != 1)
            return OpenStatus::cipherFailed;
        if (!writeAll(output, reinterpret_cast<const unsigned char*>(out.constData()), outLength))
            return OpenStatus::writeFailed;
        left -= want;
        done += want;
        if (progress)
            progress(done);
    }
    unsigned char tag[tagBytes];
    if (readFully(input, reinterpret_cast<char*>(tag), tagBytes) != tagBytes)
        return OpenStatus::readFailed;
    // The expected tag must be set before the final call, which compares it with the computed one.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagBytes, tag) != 1)
        return OpenStatus::cipherFailed;
    int finalLength = 0;
    // A wrong key and altered data, nonce or tag all end here and cannot be told apart. The
    // plaintext already written stays in output, for the caller to discard.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &finalLength) != 1)
        return OpenStatus::authenticationFailed;
    if (finalLength > 0 && !writeAll(output, reinterpret_cast<const unsigned char*>(out.constData()), finalLength))
        return OpenStatus::writeFailed;
    return OpenStatus::ok;
}

} // namespace quorvane
