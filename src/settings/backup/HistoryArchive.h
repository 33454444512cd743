#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

namespace quorvane {

// The history backup file (".qvhistory"): the magic "QVHIST01", the
// envelope's length N as 4 big-endian bytes, the envelope (a compact JSON
// object), then the payload: a zip archive, or, when the envelope says so,
// that archive sealed with AES-256-GCM (12-byte nonce, ciphertext, 16-byte
// tag) under a PBKDF2-HMAC-SHA256 key from the user's password.
namespace HistoryArchive {

inline constexpr char magic[] = "QVHIST01";
inline constexpr qsizetype magicBytes = 8;
inline constexpr qsizetype headerFieldBytes = 4;
inline constexpr qsizetype prefixBytes = magicBytes + headerFieldBytes;
inline constexpr qint64 supportedFormatVersion = 1;
inline constexpr int saltBytes = 16;
inline constexpr qint64 defaultIterations = 600000;
// Every backup this program writes uses defaultIterations. Ten times that
// leaves room for a later version to raise it while keeping the key's
// cost to seconds; a count above it is damage (or a far newer program),
// never half an hour of work before the password can even be checked.
inline constexpr qint64 maxIterations = 10 * defaultIterations;
// An envelope is under a hundred bytes; a length field that claims more
// than this is damage, and never an allocation of gigabytes.
inline constexpr qint64 maxEnvelopeBytes = 64 * 1024;

// The file's names in the program's private temporary folder.
inline constexpr char exportPrefix[] = "qvhistory-export-";
inline constexpr char importPrefix[] = "qvhistory-import-";

struct Envelope {
    bool encrypted = false;
    std::optional<QString> salt;       // Base64 of the salt
    std::optional<qint64> iterations;  // as stored; checked before use

    // Compact, keys in the order encrypted, salt, iterations; salt and
    // iterations only when present.
    QByteArray encode() const;
};

// The error of every backup operation, with the text the user reads.
struct ArchiveError {
    enum class Kind {
        tempDirectoryFailed,
        encodingFailed,
        zipFailed,
        writeFailed,
        formatTooNew,
        corruptArchive,
        notAHistoryArchive,
        passwordRequired,
        wrongPassword,
        readFailed, // the file itself could not be read
        stopped,    // the user or the program's end stopped the work
        notEnoughSpace, // found: the bytes needed; supported: the bytes free
    };
    Kind kind;
    QString detail; // the underlying error's text, or the damage found
    qint64 found = 0;
    qint64 supported = supportedFormatVersion;

    static ArchiveError corrupt(const QString& detail) { return {Kind::corruptArchive, detail}; }
    QString errorDescription() const;
    bool operator==(const ArchiveError&) const = default;
};

struct ParsedEnvelope {
    Envelope envelope;
    qint64 payloadOffset = 0; // 12 + N
};

// The checks of the file's start, in order: at most 12 bytes or another
// magic is not a backup; fewer than 12 + N bytes is a truncated header; an
// envelope longer than the cap or not the expected JSON is unreadable.
// `fileSize` is the whole file's; `head` holds at least its first
// min(fileSize, 12 + N) bytes, or all of them.
std::variant<ParsedEnvelope, ArchiveError> parseEnvelope(const QByteArray& head, qint64 fileSize);
// The same over the whole file's bytes, returning the payload as well.
std::variant<std::pair<Envelope, QByteArray>, ArchiveError> parseEnvelope(const QByteArray& data);
// Reads only the start of the file at `path`.
std::variant<ParsedEnvelope, ArchiveError> readEnvelope(const QString& path);

// The round count to use: the stored one, or the default when absent.
// Values outside 0..maxIterations are refused as a damaged file.
std::variant<quint32, ArchiveError> roundCount(const Envelope& envelope);

// The magic, N and the envelope.
QByteArray fileHeader(const Envelope& envelope);

// Removes every entry of `tempDir` named with either prefix, links as
// links; errors are ignored. Runs at launch, before any backup work.
void sweepStaleTempArtifacts(const QString& tempDir);

} // namespace HistoryArchive

} // namespace quorvane
