#include "settings/backup/BackupCrypto.h"

#include <QIODevice>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace quorvane {

namespace {

// What one call of the cipher is given: well inside its int length.
constexpr qint64 chunkBytes = 1 << 20;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

bool writeAll(QIODevice& device, const unsigned char* bytes, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(reinterpret_cast<const char*>(bytes), size);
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

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes = {}; }

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes = {};
    }
    return *this;
}

void SecretBytes::wipe()
{
    if (!m_bytes.isEmpty() && m_bytes.isDetached() && m_bytes.data_ptr().isMutable())
        OPENSSL_cleanse(const_cast<char*>(m_bytes.constData()), size_t(m_bytes.size()));
    m_bytes = {};
}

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

BackupCrypto::DerivedKey BackupCrypto::deriveKey(const SecretBytes& password, const QByteArray& salt,
                                                 quint32 iterations)
{
    DerivedKey result;
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr);
    if (!kdf) {
        result.status = 0;
        return result;
    }
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!ctx) {
        result.status = 0;
        return result;
    }
    // The round count goes in as 64 bits, as the provider reads it; the
    // plain PKCS #5 mode takes salts and counts the file carries without
    // the SP 800-132 minimums.
    uint64_t rounds = iterations;
    int pkcs5 = 1;
    char digest[] = "SHA256";
    static const unsigned char emptyPassword = 0;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD,
                                          const_cast<unsigned char*>(password.isEmpty() ? &emptyPassword
                                                                                        : password.data()),
                                          size_t(password.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.constData()),
                                          size_t(salt.size())),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &rounds),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
        OSSL_PARAM_construct_end(),
    };
    SecretBytes key(keyBytes);
    result.status = EVP_KDF_derive(ctx, key.data(), size_t(keyBytes), params);
    EVP_KDF_CTX_free(ctx);
    if (result.status == 1)
        result.key = std::move(key);
    return result;
}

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
    if (key.size() != keyBytes || nonce.size() != nonceBytes)
        return SealStatus::cipherFailed;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               != 1)
        return SealStatus::cipherFailed;
    if (!writeAll(output, reinterpret_cast<const unsigned char*>(nonce.constData()), nonceBytes))
        return SealStatus::writeFailed;

    QByteArray in(chunkBytes, Qt::Uninitialized);
    QByteArray out(chunkBytes + 32, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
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
    unsigned char tag[tagBytes];
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagBytes, tag) != 1)
        return SealStatus::cipherFailed;
    if (!writeAll(output, tag, tagBytes))
        return SealStatus::writeFailed;
    return SealStatus::ok;
}

BackupCrypto::OpenStatus BackupCrypto::open(const SecretBytes& key, QIODevice& input, qint64 sealedSize,
                                            QIODevice& output, const std::function<void(qint64)>& progress)
{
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
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagBytes, tag) != 1)
        return OpenStatus::cipherFailed;
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &finalLength) != 1)
        return OpenStatus::authenticationFailed;
    if (finalLength > 0 && !writeAll(output, reinterpret_cast<const unsigned char*>(out.constData()), finalLength))
        return OpenStatus::writeFailed;
    return OpenStatus::ok;
}

} // namespace quorvane
