// History backups: the file's envelope, the key and the cipher, an export
// and read round trip, and hand-made files and archives that are damaged,
// locked with another password, or try to bring in what is not theirs.
#include "../boards/BoardFixture.h"
#include "../store/RareFieldSamples.h"
#include "CraftedZip.h"
#include "FilePermissions.h"
#include "boards/BoardArchive.h"
#include "platform/SafeArchive.h"
#include "settings/backup/BackupCrypto.h"
#include "settings/backup/BackupProgress.h"
#include "settings/backup/BackupSummary.h"
#include "settings/backup/HistoryArchive.h"
#include "settings/backup/HistoryExport.h"
#include "settings/backup/HistoryImport.h"
#include "settings/backup/HistoryManifest.h"
#include "store/ImportMerge.h"
#include "store/PersistentClipboardItem.h"

#include <QBuffer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <atomic>

#include <sys/stat.h>

using namespace quorvane;
using namespace quorvane::test;
using HistoryArchive::ArchiveError;
using Kind = HistoryArchive::ArchiveError::Kind;

namespace {

// Builds the start of a backup by hand: 8 bytes of magic, the envelope's length as 4 big-endian
// bytes, the envelope, then the payload. For the 19-byte envelope {"encrypted":false} the payload
// starts at 8 + 4 + 19 = 31. It takes the envelope as raw bytes, so tests can store headers that
// the program's own encoder would not write.
QByteArray withHeader(const QByteArray& envelope, const QByteArray& payload = {}, const char* magic = "QVHIST01")
{
    // Reads exactly 8 bytes from the pointer, whatever its length, so a magic passed in must have
    // at least 8 characters.
    QByteArray out(magic, 8);
    char length[4];
    qToBigEndian<quint32>(quint32(envelope.size()), length);
    out.append(length, 4);
    return out + envelope + payload;
}

// The error, or none when the bytes parse.
std::optional<ArchiveError> envelopeError(const QByteArray& bytes)
{
    // Parsing gives either an error or the envelope with its payload. The second is dropped here,
    // so that a table of cases can compare "parses" as an empty optional.
    auto parsed = HistoryArchive::parseEnvelope(bytes);
    if (auto* error = std::get_if<ArchiveError>(&parsed))
        return *error;
    return std::nullopt;
}

// Lists everything below a folder, with paths relative to it. Many tests use an empty result as
// proof that no working files were left. A folder that does not exist also gives an empty list, so
// an empty result says nothing about the folder itself.
QStringList entriesBelow(const QString& root)
{
    QStringList out;
    // Hidden and System are needed for that proof: without them a leftover dot file or a link
    // whose target is gone would not be listed. The iterator does not follow links to folders, so
    // what lies behind one is not counted.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // The file system returns entries in no set order, so the list is sorted before tests compare
    // it with a fixed one.
    out.sort();
    return out;
}

// A file that cannot be opened reads as empty bytes, the same as an empty file. Comparisons with
// known contents notice that; a check for emptiness would not.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failure leaves this helper alone: it is
// recorded, but the calling test runs on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A text record with every key a plain item carries. Each call draws a new id, so two entries with
// the same text are still two items. The time is the same for all, so a test that depends on age
// must replace it, and one that looks an item up by id must keep the returned object.
QJsonObject textEntry(const QString& text)
{
    return QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                       {"content", text},
                       {"preview", text},
                       {"timestamp", "2025-03-01T09:30:00Z"},
                       {"isImage", false},
                       {"isFile", false},
                       {"isCode", false},
                       {"isMerged", false},
                       {"mergedCount", 0},
                       {"isMarkdown", false}};
}

// Turns a text record into an image record. The file name goes in unchecked, which lets tests name
// paths outside the assets folder; whether such a file is in the archive is up to the entries
// given with it.
QJsonObject imageEntry(const QString& fileName)
{
    QJsonObject entry = textEntry(QString());
    entry.insert("isImage", true);
    entry.insert("preview", "Image");
    entry.insert("imageFileName", fileName);
    return entry;
}

// A valid, otherwise empty manifest around the given items, with single top-level keys replaced or
// removed by `changes`. Passing format_version 2 gives a manifest from a newer format, while a
// null for "snippets" gives one without that key.
QByteArray manifest(const QJsonArray& items, const QJsonObject& changes = {})
{
    QJsonObject root{{"format_version", 1},
                     {"exported_from", "Quorvane 1.0"},
                     {"exported_at", "2025-03-01T09:30:00Z"},
                     {"items", items},
                     {"quickPins", QJsonArray{}},
                     {"snippets", QJsonArray{}}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Null is taken as the order to remove, so this helper cannot write a key whose value is
        // JSON null.
        if (it.value().isNull()) // null: leave the key out
            root.remove(it.key());
        else
            root.insert(it.key(), it.value());
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Everything lies in one temporary folder: backups directly in it, working files in the tmp folder
// below. Keeping the two apart lets a test say that tmp must be empty after an export or read
// without having to except the backup itself.
class HistoryArchiveTest : public BoardFixture {
protected:
    HistoryArchiveTest() { QDir().mkpath(tempDir()); }

    QString tempDir() const { return dir.path() + "/tmp"; }
    QString backupPath(const QString& name = "backup.qvhistory") const { return dir.path() + "/" + name; }

    // An unencrypted backup around a zip built by hand.
    QString craftedBackup(const QList<ZipEntry>& entries)
    {
        // The crafted zip and backup have fixed names, so a second call in the same test
        // overwrites the first. Read the earlier backup before crafting another.
        const QString zip = dir.path() + "/crafted.zip";
        EXPECT_TRUE(writeZip(zip, entries));
        return craftedBackupFromZip(zip);
    }
    QString craftedBackupFromZip(const QString& zip)
    {
        const QString path = backupPath("crafted.qvhistory");
        // The plain envelope means the zip bytes follow the header unchanged, and reading needs no
        // password.
        writeAll(path, withHeader("{\"encrypted\":false}", readAll(zip)));
        return path;
    }

    // Reads with no progress object, so nothing can stop it. The tests for stopping call
    // HistoryArchive::read themselves.
    std::variant<HistoryImportPayload, ArchiveError> read(const QString& path, const QString& password = {},
                                                          const ExtractionLimits& limits = {})
    {
        return HistoryArchive::read(path, password, tempDir(), nullptr, limits);
    }

    // Fills in the password, paths and version over whatever the request holds, and leaves its
    // lists alone. Without a request it exports empty lists. The request is taken by value and
    // moved on, so the caller's copy can still be compared with what comes back.
    std::variant<HistoryExportReport, ArchiveError> exportTo(const QString& path, const QString& password,
                                                             HistoryExportRequest request = {})
    {
        request.password = password;
        request.destination = path;
        request.tempDir = tempDir();
        // The manifest's "exported_from" is made from this, as the test of an empty export checks.
        request.version = "1.4.2";
        request.boardAssetsDir = library->assetsBaseDirectory();
        return HistoryArchive::exportArchive(std::move(request));
    }

    // A text, an image, a pin, a snippet and a board with a picture.
    HistoryExportRequest everything()
    {
        // Adds a board to the library and then takes all the library's boards, so it changes the
        // fixture as well as building a request. Call it once where the number of boards matters.
        HistoryExportRequest request;
        ClipboardItem text = ClipboardItem::makeText("hello backup");
        text.timestamp = clock.now();
        ClipboardItem image = ClipboardItem::makeImage(ImageHandle::fromEncoded(pngBytes(Qt::blue)));
        // One minute older than the text, so the two items have different times and their order by
        // age is settled.
        image.timestamp = clock.now().addSecs(-60);
        request.items = {text, image};
        request.pins = {QuickPin::make("pinned text", clock.now())};
        PinnedSnippet snippet;
        snippet.id = QUuid::createUuid();
        snippet.title = "Greeting";
        snippet.content = "Kind regards";
        snippet.createdAt = clock.now();
        request.snippets = {snippet};
        const Board board = addBoard("Launch");
        // The board's items are stored before the boards are read into the request. Read earlier,
        // the copy would lack them and the export would have no picture to carry.
        library->update(board.id, board.name,
                        {textItem("one"), assetItem(board.id, BoardItemType::image, "png", pngBytes(Qt::green))});
        request.boards = library->boards();
        return request;
    }
};

// --- Envelope ---------------------------------------------------------------------

TEST(HistoryEnvelope, TheFileStartIsCheckedInOrder)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<ArchiveError> expected;
    };
    const ArchiveError notBackup{Kind::notAHistoryArchive, {}};
    // The expected errors also fix the order of the checks. Twelve bytes with the right magic are
    // still no backup, since nothing follows the length. Then the length is held against the file
    // before it is held against the cap: 4294967295 breaks both rules, yet "truncated header" is
    // expected. Last comes the JSON, with the type of each known key.
    const Case cases[] = {
        {"exactly twelve bytes with the magic", withHeader(QByteArray()), notBackup},
        {"another magic", withHeader("{\"encrypted\":false}", {}, "QVBOARD1"), notBackup},
        {"empty file", QByteArray(), notBackup},
        {"length past the end", withHeader("{\"encrypted\":false}").chopped(1),
         ArchiveError::corrupt("truncated header")},
        {"largest length in a short file",
         QByteArray("QVHIST01\xff\xff\xff\xff{}", 14), ArchiveError::corrupt("truncated header")},
        {"zero length, then bytes", withHeader(QByteArray(), "x"), ArchiveError::corrupt("unreadable header")},
        {"envelope longer than any real one",
         withHeader(QByteArray(HistoryArchive::maxEnvelopeBytes + 1, ' ')), ArchiveError::corrupt("unreadable header")},
        {"encrypted as text", withHeader("{\"encrypted\":\"yes\"}"), ArchiveError::corrupt("unreadable header")},
        {"encrypted missing", withHeader("{\"salt\":\"AA==\"}"), ArchiveError::corrupt("unreadable header")},
        {"salt a number", withHeader("{\"encrypted\":true,\"salt\":5}"), ArchiveError::corrupt("unreadable header")},
        {"iterations a fraction", withHeader("{\"encrypted\":true,\"iterations\":1.5}"),
         ArchiveError::corrupt("unreadable header")},
        {"not an object", withHeader("[true]"), ArchiveError::corrupt("unreadable header")},
        {"header up to the end", withHeader("{\"encrypted\":false}"), std::nullopt},
        {"unknown key", withHeader("{\"encrypted\":false,\"comment\":\"hi\"}", "zip"), std::nullopt},
        {"iterations too large, still a header", withHeader("{\"encrypted\":true,\"iterations\":4294967296}"),
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(envelopeError(c.bytes), c.expected) << c.name;

    // Whatever follows the envelope is handed back as it is. The bytes here are no zip, and
    // parsing does not object, because the payload is looked at only when the backup is read.
    auto parsed = HistoryArchive::parseEnvelope(withHeader("{\"encrypted\":false}", "PK-payload"));
    using Parsed = std::pair<HistoryArchive::Envelope, QByteArray>;
    ASSERT_TRUE(std::holds_alternative<Parsed>(parsed));
    EXPECT_EQ(std::get<0>(parsed).second, QByteArray("PK-payload"));
}

// Compares whole byte strings, so order, spacing and absent keys all count. A plain envelope has
// no salt or iterations key at all. QJsonObject sorts its keys and would put iterations before
// salt, so an encoder that simply serialised one would fail here.
TEST(HistoryEnvelope, WrittenCompactInFieldOrder)
{
    const QByteArray plain = HistoryArchive::Envelope{}.encode();
    EXPECT_EQ(plain, QByteArray("{\"encrypted\":false}"));
    EXPECT_EQ(plain.size(), 19);
    HistoryArchive::Envelope locked{true, QString("c2FsdHNhbHRzYWx0c2FsdA=="), 600000};
    EXPECT_EQ(locked.encode(), QByteArray("{\"encrypted\":true,\"salt\":\"c2FsdHNhbHRzYWx0c2FsdA==\",\"iterations\":600000}"));
    const QByteArray header = HistoryArchive::fileHeader(locked);
    EXPECT_TRUE(header.startsWith("QVHIST01"));
    // The length at offset 8 counts the envelope alone, without the 12 bytes of magic and length
    // in front of it.
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 8), quint32(locked.encode().size()));
}

// Ten times the count every export writes is the most a backup may ask
// for: 4294967295 rounds took half an hour before the password was checked.
TEST(HistoryEnvelope, RoundCountsFarAboveOursAreDamage)
{
    // `used` is the count the derivation gets; empty means the envelope is refused.
    struct Case {
        std::optional<qint64> stored;
        std::optional<quint32> used;
    };
    // A missing count stands for 600000. The cap is 10 * 600000 = 6000000, accepted itself, and
    // 6000001 is the first one refused. Zero passes this check and is left for the derivation to
    // reject.
    const Case cases[] = {{std::nullopt, 600000u},     {0, 0u},
                          {1, 1u},                     {6000000, 6000000u},
                          {6000001, std::nullopt},     {4294967295LL, std::nullopt},
                          {4294967296LL, std::nullopt}, {-1, std::nullopt}};
    for (const Case& c : cases) {
        HistoryArchive::Envelope envelope{true, QString("AA=="), c.stored};
        const auto rounds = HistoryArchive::roundCount(envelope);
        // The message in the other branch reads c.stored without a check. That holds because the
        // one row without a stored count has a `used` value and takes the first branch.
        if (c.used)
            EXPECT_EQ(std::get<quint32>(rounds), *c.used);
        else
            EXPECT_EQ(std::get<ArchiveError>(rounds).kind, Kind::corruptArchive) << *c.stored;
    }
}

// The texts are compared in full because users read them. The detail is placed differently by
// kind: after a colon for damage, in a paragraph of its own for a failed compression. The two
// numbers of formatTooNew are the format found and the highest one supported.
TEST(HistoryEnvelope, ErrorTexts)
{
    EXPECT_EQ((ArchiveError{Kind::formatTooNew, {}, 2, 1}).errorDescription(),
              "This backup was exported from a newer Quorvane (format 2, this version supports 1).\n\nUpdate "
              "Quorvane to open it.");
    EXPECT_EQ(ArchiveError::corrupt("truncated header").errorDescription(), "The backup file is damaged: truncated header");
    EXPECT_EQ((ArchiveError{Kind::wrongPassword, {}}).errorDescription(),
              QString::fromUtf8("Wrong password \u2014 the backup could not be unlocked."));
    EXPECT_EQ((ArchiveError{Kind::zipFailed, "disk full"}).errorDescription(),
              "Could not compress the archive.\n\ndisk full");
    EXPECT_EQ((ArchiveError{Kind::notAHistoryArchive, {}}).errorDescription(),
              "This file isn't a Quorvane history backup.");
}

// --- Key and cipher ------------------------------------------------------------------

TEST(BackupCrypto, DerivesPublishedPbkdf2Sha256Keys)
{
    struct Case {
        const char* password;
        const char* salt;
        quint32 rounds;
        const char* key;
    };
    const Case cases[] = {
        {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        {"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
    };
    for (const Case& c : cases) {
        const BackupCrypto::DerivedKey derived =
            BackupCrypto::deriveKey(SecretBytes::fromUtf8(c.password), QByteArray(c.salt), c.rounds);
        // Stops the test on a failed derivation, since there would be no key to compare in the
        // next step.
        ASSERT_TRUE(derived.ok()) << c.password;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(derived.key.data()), derived.key.size()).toHex(),
                  QByteArray(c.key));
    }
    // Zero rounds have to fail here, because roundCount lets a stored 0 through. The failure
    // carries a status, which the error shown for such a backup is built with.
    const BackupCrypto::DerivedKey none = BackupCrypto::deriveKey(SecretBytes::fromUtf8("x"), "salt", 0);
    EXPECT_FALSE(none.ok());
    EXPECT_NE(none.status, 1);
    // A password longer than a hash block is hashed first (RFC 2104).
    const BackupCrypto::DerivedKey longPassword =
        BackupCrypto::deriveKey(SecretBytes::fromUtf8(QString(100, 'p')), "salt", 2);
    // SHA-256 works on blocks of 64 bytes, so the 100-character password is long enough to take
    // that path.
    ASSERT_TRUE(longPassword.ok());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(longPassword.key.data()), longPassword.key.size()).toHex(),
              QByteArray("7fb39a0c2291de62231e50ab5f6805b83bab97446d73dccf38114fb21c055427"));
}

// A raised stop ends a derivation of millions of rounds within its next
// few thousand, with no key.
TEST(BackupCrypto, ADerivationStopsWhenAsked)
{
    // Raised before the derivation starts, so the test does not depend on timing. deriveKey is
    // called directly, past the cap of roundCount, with four billion rounds: if the flag were not
    // looked at, the test would seem to hang.
    std::atomic<bool> stop{true};
    const BackupCrypto::DerivedKey stopped =
        BackupCrypto::deriveKey(SecretBytes::fromUtf8("pw"), "salt", 4000000000u, &stop);
    // A stop is told apart from a failure, so that a cancelled read can report that it was stopped
    // and not that the backup is damaged.
    EXPECT_TRUE(stopped.stopped());
    EXPECT_FALSE(stopped.ok());
    stop = false;
    // A flag that is given but not raised must not disturb the derivation.
    EXPECT_TRUE(BackupCrypto::deriveKey(SecretBytes::fromUtf8("pw"), "salt", 5000, &stop).ok());
}

// Sealed data is the 12-byte nonce, the ciphertext at the length of the plain data, and a 16-byte
// tag, hence 28 bytes more than went in. Changing a bit in any of the three parts must make
// opening fail.
TEST(BackupCrypto, SealedBytesOpenOnlyUnchanged)
{
    const BackupCrypto::DerivedKey derived = BackupCrypto::deriveKey(SecretBytes::fromUtf8("pw"), "salt", 1);
    // 3 MiB and 17 bytes: the odd rest makes the last chunk a partial one, so a loop that handles
    // whole chunks alone would lose the end.
    QByteArray plain(3 * 1024 * 1024 + 17, 'a'); // more than one chunk
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 7);
    const QByteArray nonce = *BackupCrypto::randomBytes(BackupCrypto::nonceBytes);
    QBuffer in(&plain);
    in.open(QIODevice::ReadOnly);
    QByteArray sealed;
    QBuffer out(&sealed);
    out.open(QIODevice::WriteOnly);
    ASSERT_EQ(BackupCrypto::seal(derived.key, nonce, in, out), BackupCrypto::SealStatus::ok);
    ASSERT_EQ(sealed.size(), plain.size() + 28);
    EXPECT_EQ(sealed.left(12), nonce);

    // Takes the bytes by value because QBuffer needs an array it may write to; the caller's sealed
    // copy stays unchanged for the next round. The length is passed beside the source, as the
    // opener has to know where the tag starts.
    auto open = [&](QByteArray bytes, QByteArray* plainOut) {
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QBuffer sink(plainOut);
        sink.open(QIODevice::WriteOnly);
        return BackupCrypto::open(derived.key, source, bytes.size(), sink);
    };
    QByteArray opened;
    EXPECT_EQ(open(sealed, &opened), BackupCrypto::OpenStatus::ok);
    EXPECT_EQ(opened, plain);
    // One position for each part: 0 is in the nonce, 12 is the first byte of ciphertext, the
    // middle is deep in it, and the last byte belongs to the tag.
    for (qsizetype at : {qsizetype(0), qsizetype(12), sealed.size() / 2, sealed.size() - 1}) {
        QByteArray tampered = sealed;
        tampered[at] = char(tampered[at] ^ 0x01);
        // What the sink holds after a failure is not looked at. Callers have to go by the status
        // before they use any of the output.
        QByteArray ignored;
        EXPECT_EQ(open(tampered, &ignored), BackupCrypto::OpenStatus::authenticationFailed) << at;
    }
    QByteArray ignored;
    // 27 bytes are one short of nonce and tag together, so there is nothing to authenticate and
    // the opener gives this its own status. HistoryArchive::read later reports the same case as a
    // wrong password.
    EXPECT_EQ(open(sealed.left(27), &ignored), BackupCrypto::OpenStatus::tooShort);
}

// --- Export and read ------------------------------------------------------------------

TEST_F(HistoryArchiveTest, EncryptedRoundTripBringsBackEverything)
{
    // The request is kept so that ids, times and pins can be compared with what the import gives
    // back.
    HistoryExportRequest request = everything();
    const auto exported = exportTo(backupPath(), "correct horse", request);
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exported));
    const HistoryExportReport report = std::get<HistoryExportReport>(exported);
    EXPECT_EQ(report.items, 2);
    EXPECT_EQ(report.boardsWritten, 1);
    EXPECT_TRUE(report.failedBoards.isEmpty());
    EXPECT_TRUE(report.encrypted);

    struct stat info;
    // The mode is read from the file itself, because the file holds the whole history and an
    // ordinary umask would leave it readable to other users.
    ASSERT_EQ(::stat(QFile::encodeName(backupPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "only its owner may read a backup";
    // The export works in the tmp folder, so the plain archive made there must be gone once the
    // encrypted file is written.
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty()) << entriesBelow(tempDir()).join(", ").toStdString();

    const auto parsed = HistoryArchive::readEnvelope(backupPath());
    const HistoryArchive::Envelope envelope = std::get<HistoryArchive::ParsedEnvelope>(parsed).envelope;
    EXPECT_TRUE(envelope.encrypted);
    EXPECT_EQ(envelope.iterations, 600000);
    // 24 characters is what base64 gives for 16 bytes, padding included.
    EXPECT_EQ(envelope.salt->size(), 24);
    EXPECT_FALSE(readAll(backupPath()).contains("hello backup")) << "the payload is not readable without the key";

    auto result = read(backupPath(), "correct horse");
    // The error text after the assertion is evaluated only when the assertion fails. Otherwise
    // std::get would throw here, as the result then holds a payload and no error.
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result))
        << std::get<ArchiveError>(result).errorDescription().toStdString();
    HistoryImportPayload payload = std::get<HistoryImportPayload>(result);
    ASSERT_EQ(payload.items.size(), 2);
    EXPECT_EQ(payload.items[0].id, request.items[0].id);
    EXPECT_EQ(payload.items[0].content, "hello backup");
    EXPECT_EQ(payload.items[0].timestamp, request.items[0].timestamp);
    EXPECT_TRUE(payload.items[1].isImage);
    EXPECT_EQ(payload.items[1].image.toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(payload.pins, request.pins);
    ASSERT_EQ(payload.snippets.size(), 1);
    EXPECT_EQ(payload.snippets[0].content, "Kind regards");
    ASSERT_EQ(payload.boardArchives.size(), 1);
    // The entries of boardArchives are paths to files in the unpacked folder, so they must be used
    // before the clean-up below.
    EXPECT_EQ(BoardArchive::peekName(payload.boardArchives[0]), QString("Launch"));
    EXPECT_EQ(payload.skipped, 0);

    // Only the unpacked folder is left, and it goes with the clean-up.
    EXPECT_EQ(QDir(tempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    // Called twice on purpose: the second call finds the folder gone and must do nothing.
    payload.cleanup();
    payload.cleanup();
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
}

// A board's file comes back through a backup whatever it holds (zeros
// deflate a thousandfold, past what an import lets an entry expand), and
// one gone from the board's folder is named in the summary rather than
// lost in silence.
TEST_F(HistoryArchiveTest, EveryFileABoardHoldsComesBackAndAMissingOneIsNamed)
{
    const Board board = addBoard("Disk");
    // 8 << 20 is 8388608 zero bytes, which pack down to a tiny fraction. A rule that refuses
    // entries by how far they expand would turn away this honest file, so the test makes sure the
    // backup gets it through.
    BoardItem zeros = assetItem(board.id, BoardItemType::file, "img", QByteArray(8 << 20, '\0'));
    zeros.customLabel = "disk image";
    BoardItem gone = assetItem(board.id, BoardItemType::file, "pdf", "%PDF");
    gone.label = "Report";
    // The file is deleted while the board still lists its item, so the export meets an item whose
    // asset it cannot read. It must go on with the board and report the item by its label,
    // "Report".
    ASSERT_TRUE(QFile::remove(assetPath(board.id, *gone.assetFilename)));
    library->update(board.id, board.name, {zeros, gone});
    HistoryExportRequest request;
    request.boards = library->boards();

    const auto exported = exportTo(backupPath(), {}, request);
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exported));
    const HistoryExportReport& report = std::get<HistoryExportReport>(exported);
    EXPECT_EQ(report.boardsWritten, 1);
    using LeftOut = HistoryExportReport::BoardFilesLeftOut;
    // The items are grouped under their board's name, which is what the warning line below needs
    // to say where a file was lost.
    EXPECT_EQ(report.boardFilesLeftOut, (QList<LeftOut>{{"Disk", {"Report"}}}));
    const QStringList lines = BackupSummary::exportLines({false, true, false}, report);
    EXPECT_TRUE(lines.contains(BackupSummary::warningSign
                               + QString::fromUtf8(" 1 board item is in the backup without its file, which is missing "
                                                   "or unreadable: \u201CDisk\u201D: Report.")))
        << lines.join("\n").toStdString();

    auto result = read(backupPath());
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
    const HistoryImportPayload& payload = std::get<HistoryImportPayload>(result);
    ASSERT_EQ(payload.boardArchives.size(), 1);
    EXPECT_EQ(payload.boardsLeftOut, 0);
    // Goes on through the real board import, because a board archive that is merely present could
    // still refuse its items. The item without a file counts as skipped, and none is refused, so
    // the large zero file was accepted.
    const auto imported = BoardArchive::importBoard(payload.boardArchives.first(), *library);
    ASSERT_TRUE(std::holds_alternative<BoardArchive::ImportResult>(imported));
    const BoardArchive::ImportResult& back = std::get<BoardArchive::ImportResult>(imported);
    EXPECT_EQ(back.itemsSkipped, 1);
    EXPECT_EQ(back.itemsRefused, 0);
    ASSERT_EQ(back.savedBoard.items.size(), 1);
    EXPECT_EQ(back.savedBoard.items.first().customLabel, "disk image");
    // Compares the full 8 MiB, since a cut-off file would still give an item with the right label.
    EXPECT_EQ(QFileInfo(assetPath(back.savedBoard.id, *back.savedBoard.items.first().assetFilename)).size(), 8 << 20);
    // Comes after the board import, which reads the archive from the unpacked folder.
    payload.cleanup();
}

// A picture's list thumbnail travels beside it, so an import shows it
// without decoding the whole picture; one of a size the picture could not
// have is not taken, and the picture is then decoded as before.
TEST_F(HistoryArchiveTest, APicturesThumbnailTravelsBesideItWhenItFits)
{
    // Four times as wide as high, so the thumbnail's 120 x 30 shows that the longer side sets the
    // scale: 400 * 0.3 = 120 and 100 * 0.3 = 30.
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ClipboardItem picture = ClipboardItem::makeImage(ImageHandle::fromImage(wide));
    picture.setThumbnail(picture.image.thumbnail());
    HistoryExportRequest request;
    request.items = {picture};
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath(), {}, request)));
    auto result = read(backupPath());
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
    const HistoryImportPayload& payload = std::get<HistoryImportPayload>(result);
    ASSERT_EQ(payload.items.size(), 1);
    EXPECT_EQ(payload.items[0].thumbnail().size(), QSize(120, 30));
    // The thumbnail has to reach both the item and its image handle. With the second one empty, a
    // caller asking the handle would have the whole picture decoded after all.
    EXPECT_EQ(payload.items[0].image.cachedThumbnail().size(), QSize(120, 30));
    payload.cleanup();

    // A square cannot be a reduced 4 x 3 picture, so the sizes alone give it away. The colour
    // differs from the picture's as well, as a wrong thumbnail would show something the picture is
    // not.
    QImage small(2, 2, QImage::Format_RGB32); // the picture is 4 x 3
    small.fill(Qt::red);
    QByteArray wrongSize;
    QBuffer buffer(&wrongSize);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    const QString crafted = craftedBackup({{"history.json", manifest({imageEntry("p.png")})},
                                           {"assets/p.png", pngBytes(Qt::green)},
                                           {"assets/p.thumb.png", wrongSize}});
    auto craftedResult = read(crafted);
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(craftedResult));
    const HistoryImportPayload& craftedPayload = std::get<HistoryImportPayload>(craftedResult);
    // A thumbnail that does not fit costs the item nothing but the thumbnail; the picture itself
    // is still restored.
    ASSERT_EQ(craftedPayload.items.size(), 1);
    EXPECT_TRUE(craftedPayload.items[0].thumbnail().isNull());
    craftedPayload.cleanup();
}

// Each item goes into the backup with the keys of its fields and comes
// back with the same fields: exported again, its record is the same JSON.
// It holds the block of rare fields only when a stored field needs it.
TEST_F(HistoryArchiveTest, ItemsWithAndWithoutRareFieldsComeBackAsExported)
{
    // Takes the items as the backup stores them, past the program's own import: it cuts off the
    // header, opens the rest as a zip and parses history.json. It works for unencrypted backups
    // only. On a failure it returns an empty array, which the size check after the first call
    // catches.
    const auto writtenItems = [this](const QString& backup) {
        const auto parsed = std::get<HistoryArchive::ParsedEnvelope>(HistoryArchive::readEnvelope(backup));
        const QString zip = dir.path() + "/plain.zip";
        writeAll(zip, readAll(backup).mid(parsed.payloadOffset));
        auto archive = SafeArchiveReader::open(zip);
        QByteArray json;
        if (!archive || archive->read("history.json", 1 << 20, &json) != SafeArchiveReader::Status::ok)
            return QJsonArray();
        return QJsonDocument::fromJson(json).object().value("items").toArray();
    };
    const QString filePath = dir.path() + "/notes.txt";
    // Written before the samples are made, since they are handed its path.
    writeAll(filePath, "1234567");
    for (const RareFieldSample& sample : rareFieldSamples(filePath)) {
        SCOPED_TRACE(sample.what);
        HistoryExportRequest request;
        request.items = {sample.make()};
        ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath(), {}, request)));
        const QJsonArray written = writtenItems(backupPath());
        ASSERT_EQ(written.size(), 1);
        // Checks the stored keys first. An item that carries more keys than its fields need would
        // come back equal and go unnoticed by the comparison further down.
        EXPECT_EQ(optionalKeys(written[0].toObject()), sample.storedKeys);

        auto result = read(backupPath());
        ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
        const HistoryImportPayload payload = std::get<HistoryImportPayload>(result);
        ASSERT_EQ(payload.items.size(), 1);
        // Given for each sample apart from the stored keys, because what is written and whether
        // the item read back holds the block are two separate questions.
        EXPECT_EQ(payload.items[0].hasRareFields(), sample.readBackWithRareFields);
        // The items just read are exported once more and the two JSON arrays compared. A field
        // lost or altered on the way in shows up here without the test having to name it.
        request.items = payload.items;
        ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath("again.qvhistory"), {}, request)));
        EXPECT_EQ(writtenItems(backupPath("again.qvhistory")), written);
        payload.cleanup();
    }
}

// The same password and the same empty history must still give different files: the new salt leads
// to another key, and the first 12 payload bytes are a new nonce. Were either one fixed, equal
// data could be recognised from the files.
TEST_F(HistoryArchiveTest, TwoExportsOfTheSameDataDiffer)
{
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath("a.qvhistory"), "pw")));
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath("b.qvhistory"), "pw")));
    const auto a = std::get<HistoryArchive::ParsedEnvelope>(HistoryArchive::readEnvelope(backupPath("a.qvhistory")));
    const auto b = std::get<HistoryArchive::ParsedEnvelope>(HistoryArchive::readEnvelope(backupPath("b.qvhistory")));
    EXPECT_NE(a.envelope.salt, b.envelope.salt);
    EXPECT_NE(readAll(backupPath("a.qvhistory")).mid(a.payloadOffset, 12),
              readAll(backupPath("b.qvhistory")).mid(b.payloadOffset, 12));
}

TEST_F(HistoryArchiveTest, EmptyExportWithoutPasswordIsAPlainValidBackup)
{
    // An empty password means no encryption, and a history with nothing in it is still a backup
    // that can be read back.
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath(), QString())));
    const QByteArray bytes = readAll(backupPath());
    const auto parsed = std::get<HistoryArchive::ParsedEnvelope>(HistoryArchive::readEnvelope(backupPath()));
    // The envelope begins after the 12 bytes of magic and length and is 19 bytes long, so the zip
    // starts at byte 31.
    EXPECT_EQ(bytes.mid(12, 19), QByteArray("{\"encrypted\":false}"));
    const QString zip = dir.path() + "/plain.zip";
    writeAll(zip, bytes.mid(parsed.payloadOffset));
    auto archive = SafeArchiveReader::open(zip);
    ASSERT_TRUE(archive);
    QStringList names;
    for (const auto& entry : archive->entries())
        names << entry.name;
    // Order counts here: the manifest is the first entry. The assets folder is written even when
    // it has nothing in it, and no boards folder appears.
    EXPECT_EQ(names, (QStringList{"history.json", "assets/"}));
    QByteArray json;
    ASSERT_EQ(archive->read("history.json", 1 << 20, &json), SafeArchiveReader::Status::ok);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.value("format_version").toInt(), 1);
    EXPECT_EQ(root.value("exported_from").toString(), "Quorvane 1.4.2");
    EXPECT_TRUE(root.value("items").toArray().isEmpty());
    // An empty list is written as [] and not left out.
    EXPECT_TRUE(root.value("snippets").isArray());

    // A password given for a plain backup is ignored and must not lead to an error.
    auto result = read(backupPath(), "ignored for a plain backup");
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
}

TEST_F(HistoryArchiveTest, PasswordProblemsLeaveNothingBehind)
{
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath(), "right", everything())));
    const QByteArray good = readAll(backupPath());
    const auto parsed = std::get<HistoryArchive::ParsedEnvelope>(HistoryArchive::readEnvelope(backupPath()));

    // Writes the bytes as a backup, reads it and returns the error, if any. A payload is cleaned
    // up before the folder is checked, because on success the unpacked files are meant to be
    // there; after that, tmp must be empty in every case.
    auto errorOf = [&](const QByteArray& bytes, const QString& password) -> std::optional<ArchiveError> {
        writeAll(backupPath("case.qvhistory"), bytes);
        auto result = read(backupPath("case.qvhistory"), password);
        if (auto* payload = std::get_if<HistoryImportPayload>(&result))
            payload->cleanup();
        EXPECT_TRUE(entriesBelow(tempDir()).isEmpty()) << "left behind: " << entriesBelow(tempDir()).join(", ").toStdString();
        if (auto* error = std::get_if<ArchiveError>(&result))
            return *error;
        return std::nullopt;
    };
    // Changes one bit in a copy, so the good backup stays as it was for the other cases.
    auto flipped = [&](qint64 at) {
        QByteArray bytes = good;
        bytes[at] = char(bytes[at] ^ 0x40);
        return bytes;
    };
    // Authentication fails in the same way for a wrong key and for changed bytes, so the reader
    // cannot tell them apart and reports both as a wrong password. An empty password is different:
    // it is noticed before any key is derived, and leads to the question for one.
    const ArchiveError wrong{Kind::wrongPassword, {}};
    EXPECT_EQ(errorOf(good, "wrong"), wrong);
    EXPECT_EQ(errorOf(good, ""), (ArchiveError{Kind::passwordRequired, {}}));
    // Offset 40 lies past the 12-byte nonce and well before the tag, so this bit belongs to the
    // ciphertext.
    EXPECT_EQ(errorOf(flipped(parsed.payloadOffset + 40), "right"), wrong) << "a changed ciphertext byte";
    EXPECT_EQ(errorOf(flipped(good.size() - 1), "right"), wrong) << "a changed tag";
    EXPECT_EQ(errorOf(good.left(parsed.payloadOffset + 27), "right"), wrong) << "shorter than nonce and tag";
    EXPECT_EQ(errorOf(good, "right"), std::nullopt) << "the right password still opens it";
}

TEST_F(HistoryArchiveTest, RoundCountsAreCheckedBeforeAnyDerivation)
{
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath(), "right")));
    const QByteArray good = readAll(backupPath());
    const auto parsed = std::get<HistoryArchive::ParsedEnvelope>(HistoryArchive::readEnvelope(backupPath()));
    // The encrypted part stays the same in all cases and only the envelope around it changes, so
    // every difference in the results comes from the header.
    const QByteArray payload = good.mid(parsed.payloadOffset);
    // Puts the given envelope in front of that payload and reads it with the right password. A
    // payload is returned after its clean-up, so callers may ask what kind of result it is but not
    // open its files.
    auto withEnvelope = [&](const QJsonObject& envelope) {
        writeAll(backupPath("case.qvhistory"),
                 withHeader(QJsonDocument(envelope).toJson(QJsonDocument::Compact), payload));
        auto result = read(backupPath("case.qvhistory"), "right");
        if (auto* payloadRead = std::get_if<HistoryImportPayload>(&result))
            payloadRead->cleanup();
        EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
        return result;
    };
    const QString salt = *parsed.envelope.salt;
    // None of these may reach the derivation cut down to 32 bits: -1 would turn into 4294967295
    // rounds and 4294967296 into 0. The last is 2^53, up to which a double, and so a JSON number,
    // still holds every whole number.
    for (qint64 rounds : {qint64(-1), qint64(4294967296LL), qint64(9007199254740992LL)}) {
        auto result = withEnvelope({{"encrypted", true}, {"salt", salt}, {"iterations", rounds}});
        ASSERT_TRUE(std::holds_alternative<ArchiveError>(result)) << rounds;
        EXPECT_EQ(std::get<ArchiveError>(result).kind, Kind::corruptArchive) << rounds;
        // A detail with these words would mean that the count got as far as the derivation, which
        // is what the range check has to prevent.
        EXPECT_FALSE(std::get<ArchiveError>(result).detail.startsWith("key derivation failed")) << rounds;
    }
    // Zero is within the allowed range, so here the derivation itself refuses, and its failure is
    // reported as damage.
    auto zero = withEnvelope({{"encrypted", true}, {"salt", salt}, {"iterations", 0}});
    ASSERT_TRUE(std::holds_alternative<ArchiveError>(zero));
    EXPECT_TRUE(std::get<ArchiveError>(zero).errorDescription().startsWith(
        "The backup file is damaged: key derivation failed ("));
    // Without a count the default of 600000 is used, which this file was made with.
    EXPECT_TRUE(std::holds_alternative<HistoryImportPayload>(withEnvelope({{"encrypted", true}, {"salt", salt}})));
    auto noSalt = withEnvelope({{"encrypted", true}, {"iterations", 600000}});
    EXPECT_EQ(std::get<ArchiveError>(noSalt), ArchiveError::corrupt("missing key salt"));
    // A salt that is not base64 still parses as an envelope, as it is a string. It is found out
    // when the key is needed and is treated like one that is missing.
    auto badSalt = withEnvelope({{"encrypted", true}, {"salt", "not base64!"}});
    EXPECT_EQ(std::get<ArchiveError>(badSalt), ArchiveError::corrupt("missing key salt"));
}

// Cancel, or the program's end, stops a read at once and leaves nothing in
// the working folder; so it does an export.
TEST_F(HistoryArchiveTest, AStoppedReadOrExportLeavesNothingBehind)
{
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath(), "right", everything())));
    // Runs once with an encrypted and once with a plain backup. The two take different paths to
    // the archive, the second without any derivation, and each has to notice the stop. The second
    // round overwrites the backup with a plain one first.
    for (const QString password : {QString("right"), QString()}) {
        if (password.isEmpty())
            ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exportTo(backupPath(), {}, everything())));
        BackupProgress progress;
        // Raised before the read begins, so the result does not depend on how fast the machine is.
        progress.requestStop();
        auto result = HistoryArchive::read(backupPath(), password, tempDir(), &progress);
        ASSERT_TRUE(std::holds_alternative<ArchiveError>(result));
        EXPECT_EQ(std::get<ArchiveError>(result).kind, Kind::stopped);
        EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
    }
    BackupProgress progress;
    progress.requestStop();
    HistoryExportRequest request = everything();
    request.password = "pw";
    // The paths are set here because the export is called directly: exportTo has no way to pass a
    // progress object.
    request.destination = backupPath("stopped.qvhistory");
    request.tempDir = tempDir();
    auto exported = HistoryArchive::exportArchive(std::move(request), &progress);
    ASSERT_TRUE(std::holds_alternative<ArchiveError>(exported));
    EXPECT_EQ(std::get<ArchiveError>(exported).kind, Kind::stopped);
    // A stopped export must not leave a half-written file where the user expects a backup.
    EXPECT_FALSE(QFileInfo::exists(backupPath("stopped.qvhistory")));
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
}

// Each list's records are counted as they stream by: the first one past the
// cap is refused at its first byte, before it is read, let alone built
// (millions of tiny records took gigabytes and most of a minute).
TEST(HistoryManifestBounds, AListIsRefusedAtItsFirstRecordPastTheCap)
{
    // The smallest record the decoder accepts, for each of the three lists.
    const auto record = [](const char* list) -> QByteArray {
        // Items need a new id each time, since the reader keeps one item per id and repeats would
        // shrink the count. The pins and snippets below can share one id: all of them are still
        // counted.
        if (qstrcmp(list, "items") == 0)
            return QJsonDocument(textEntry("x")).toJson(QJsonDocument::Compact);
        if (qstrcmp(list, "quickPins") == 0)
            return R"({"id":"0B8E2F4A-1C2D-4E5F-8A9B-0C1D2E3F4A50","content":"x","pinnedAt":"2025-03-01T09:30:00Z"})";
        return R"({"id":"0B8E2F4A-1C2D-4E5F-8A9B-0C1D2E3F4A51","title":"t","content":"x","createdAt":"2025-03-01T09:30:00Z"})";
    };
    // The manifest, and where its record number `count` (counting from 0) starts.
    const auto manifestWith = [&](const char* list, qsizetype count) {
        // Built as text and not through QJsonDocument, because the test has to know the exact byte
        // where a record starts.
        QByteArray json = R"({"format_version":1,"exported_from":"Quorvane 1.0","exported_at":"2025-03-01T09:30:00Z",)";
        qsizetype lastStart = -1;
        for (const char* name : {"items", "quickPins", "snippets"}) {
            json += QByteArray("\"") + name + "\":[";
            // Fills the list under test only; the other two stay empty, so the cap is met by one
            // list alone and not by the sum.
            for (qsizetype i = 0; qstrcmp(name, list) == 0 && i < count; ++i) {
                json += i ? "," : "";
                // Taken after the comma is added, so it points at the record's opening brace and
                // not at the separator.
                lastStart = json.size();
                json += record(list);
            }
            json += "],";
        }
        // Removes the comma after the last list before the closing brace is added; with it the
        // JSON would not parse.
        json.chop(1);
        return std::pair{json + "}", lastStart};
    };
    for (const char* list : {"items", "quickPins", "snippets"}) {
        // Exactly at the cap of 20000 records must still read in full.
        const auto [atCap, unused] = manifestWith(list, HistoryManifest::maxRecords);
        const auto decoded = HistoryManifest::decode(atCap);
        ASSERT_TRUE(std::holds_alternative<HistoryManifest>(decoded)) << std::get<QString>(decoded).toStdString();
        const HistoryManifest& manifest = std::get<HistoryManifest>(decoded);
        EXPECT_EQ(manifest.items.size() + manifest.quickPins.size() + manifest.snippets.size(),
                  HistoryManifest::maxRecords)
            << list;

        // With one record more than the cap, the offset given back is where record number 20000
        // starts, counting from 0.
        const auto [over, tooManyStarts] = manifestWith(list, HistoryManifest::maxRecords + 1);
        qsizetype built = 0;
        // The callback answers whether an item can be used. Here it accepts all and counts them,
        // so the test sees how many items had been built by the time of the refusal.
        HistoryManifest::Reader reader(HistoryManifest::maxRecords, [&built](const PersistentClipboardItem&) {
            ++built;
            return true;
        });
        // The bytes up to, but not including, the brace of the extra record are still fine. The
        // next call gives that single byte and must be refused, which shows that the reader counts
        // at a record's start and not at its end.
        EXPECT_TRUE(reader.feed(over.constData(), tooManyStarts)) << list;
        EXPECT_FALSE(reader.feed(over.constData() + tooManyStarts, 1)) << list << ": refused at its first byte";
        // After a refused feed, finish still has to be called to get the message.
        const auto refused = reader.finish();
        ASSERT_TRUE(std::holds_alternative<QString>(refused)) << list;
        EXPECT_EQ(std::get<QString>(refused),
                  QString("The data couldn't be read because \"%1\" holds more than 20000 records.").arg(list));
        // All 20000 allowed items were built and the extra one was not. The callback concerns
        // items alone, so for pins and snippets it stays at 0.
        EXPECT_EQ(built, qstrcmp(list, "items") == 0 ? HistoryManifest::maxRecords : 0) << list;
    }
}

// A long record's text is decoded on its own, straight from the JSON: it
// reads back exactly as written, in items, pins and snippets, and is
// refused where the whole record would be.
TEST(HistoryManifestReader, LongTextsReadBackExactly)
{
    QString text;
    // Every line mixes quotes, a backslash, a tab, a two-byte letter, an emoji outside the 16-bit
    // range and a control character. Over 100000 characters, escapes and multi-byte letters will
    // fall on many different offsets, which is where decoding in pieces goes wrong.
    for (int i = 0; text.size() < 100000; ++i)
        text += QString::fromUtf8("line %1 \"quoted\" \\ tab\t caf\u00e9 \U0001F600 \u0001\n").arg(i);
    // A leading U+FEFF is easily swallowed by a decoder as a byte order mark. A lone surrogate has
    // no valid UTF-8 form, so it may not survive the encoding as it was.
    text = QString(QChar(0xFEFF)) + text + QChar(0xD800); // a mark first, a lone surrogate last
    HistoryManifest written;
    written.exportedFrom = "Quorvane 1.0";
    written.exportedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    ClipboardItem item = ClipboardItem::makeText(text);
    item.timestamp = written.exportedAt;
    written.items = {PersistentClipboardItem::fromItem(item, std::nullopt)};
    written.quickPins = {QuickPin::make(text, written.exportedAt)};
    PinnedSnippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.title = "long";
    snippet.content = text;
    snippet.createdAt = written.exportedAt;
    written.snippets = {snippet};
    const QByteArray json = written.encode();

    // As Qt's parser reads the whole document.
    const QJsonObject whole = QJsonDocument::fromJson(json).object();
    // Taken from Qt's reading of the JSON and not from `text`, because of that lone surrogate: the
    // rule is that the streaming reader agrees with Qt's parser.
    const QString expected = whole.value("items").toArray().at(0).toObject().value("content").toString();
    // Guards the comparisons below: were the path through the JSON wrong, `expected` would be
    // empty and could match a reader that returned nothing.
    ASSERT_GT(expected.size(), 100000);

    const auto read = HistoryManifest::decode(json);
    ASSERT_TRUE(std::holds_alternative<HistoryManifest>(read)) << std::get<QString>(read).toStdString();
    const HistoryManifest& manifest = std::get<HistoryManifest>(read);
    ASSERT_EQ(manifest.items.size(), 1);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of 100000 characters.
    EXPECT_TRUE(manifest.items.first().content == expected);
    EXPECT_EQ(manifest.items.first().id, item.id);
    ASSERT_EQ(manifest.quickPins.size(), 1);
    EXPECT_TRUE(manifest.quickPins.first().content == expected);
    ASSERT_EQ(manifest.snippets.size(), 1);
    EXPECT_TRUE(manifest.snippets.first().content == expected);

    // Broken UTF-8 in a long text spoils its record, as Qt's parser has it.
    QByteArray broken = json;
    const qsizetype at = broken.indexOf("line 5 ");
    ASSERT_GT(at, 0);
    // 0xC3 opens a two-byte letter and needs a byte from 0x80 to 0xBF after it. What follows is
    // the "i" of "line", so the sequence is broken. The first match lies in item 0, which is why
    // the message names that one.
    broken[at] = '\xc3';
    const auto refused = HistoryManifest::decode(broken);
    ASSERT_TRUE(std::holds_alternative<QString>(refused));
    EXPECT_EQ(std::get<QString>(refused), "The data couldn't be read because item 0 is not valid.");
}

// Of the items, only those a merge could keep are built: the newest that
// can be rebuilt, one per id. The others leave their ids, to be counted.
TEST(HistoryManifestReader, BuildsOnlyTheNewestUsableItemsOnePerId)
{
    // Sets id and time by hand, as the outcome depends on both.
    const auto entry = [](const QString& id, const QString& text, const QString& time) {
        QJsonObject object = textEntry(text);
        object.insert("id", id);
        object.insert("timestamp", time);
        return object;
    };
    const QString a = "0B8E2F4A-1C2D-4E5F-8A9B-00000000000A", b = "0B8E2F4A-1C2D-4E5F-8A9B-00000000000B",
                  c = "0B8E2F4A-1C2D-4E5F-8A9B-00000000000C", d = "0B8E2F4A-1C2D-4E5F-8A9B-00000000000D",
                  e = "0B8E2F4A-1C2D-4E5F-8A9B-00000000000E";
    const QByteArray json = manifest({entry(a, "a", "2025-03-01T10:00:00Z"), entry(b, "b", "2025-03-01T12:00:00Z"),
                                      entry(c, "unusable", "2025-03-01T23:00:00Z"),
                                      entry(a, "a again", "2025-03-01T13:00:00Z"),
                                      entry(d, "d", "2025-03-01T12:00:00Z"), entry(e, "e", "2025-03-01T09:00:00Z")});
    // With room for two, the list goes like this: a (10:00) and b (12:00) are kept, c is refused
    // by the callback, the second a is dropped as a repeat although it is newer, d (12:00) pushes
    // out the first a as the oldest, and e (09:00) is older than both that remain.
    HistoryManifest::Reader reader(2, [](const PersistentClipboardItem& record) { return record.content != "unusable"; });
    ASSERT_TRUE(reader.feed(json.constData(), json.size()));
    const auto read = reader.finish();
    ASSERT_TRUE(std::holds_alternative<HistoryManifest>(read)) << std::get<QString>(read).toStdString();
    const HistoryManifest& kept = std::get<HistoryManifest>(read);
    QStringList texts;
    for (const PersistentClipboardItem& record : kept.items)
        texts << record.content;
    EXPECT_EQ(texts, (QStringList{"b", "d"})) << "on equal times the earlier record wins; the list keeps its order";
    EXPECT_EQ(kept.leftOutItemIds, (QList<QUuid>{QUuid(a), QUuid(a), QUuid(e)}))
        << "a repeated id at once, then the oldest as newer ones come";
    // The unusable item is counted here, and its id is not among those left out. Though it is the
    // newest of all, it takes no place from the others.
    EXPECT_EQ(kept.unusableItems, 1);
}

// A list given twice is refused where its second copy starts: it is never
// held whole, nor its records built.
TEST(HistoryManifestReader, AListGivenTwiceIsRefusedAtItsSecondStart)
{
    const QByteArray record = QJsonDocument(textEntry("x")).toJson(QJsonDocument::Compact);
    QByteArray json = manifest({textEntry("first")});
    // Takes off the closing brace so that a second "items" list can be added by hand; a
    // QJsonObject could not hold the same key twice.
    json.chop(1);
    json += R"(,"items":[)";
    // The offset of the first record in the second list. Feeding one byte more than this gives the
    // reader that record's opening brace and nothing else of it.
    const qsizetype secondStarts = json.size();
    json += record + "," + record + "]}";
    qsizetype built = 0;
    HistoryManifest::Reader reader(HistoryManifest::maxRecords, [&built](const PersistentClipboardItem&) {
        ++built;
        return true;
    });
    EXPECT_FALSE(reader.feed(json.constData(), secondStarts + 1)) << "refused at its first byte";
    const auto read = reader.finish();
    ASSERT_TRUE(std::holds_alternative<QString>(read));
    EXPECT_EQ(std::get<QString>(read), "The data couldn't be read because it isn't in the correct format.");
    // The one item built is the record of the first list.
    EXPECT_EQ(built, 1);
}

// What the reader leaves out changes nothing a merge of every item would
// do: the same history and the same counts, however the backup's items lie
// against the history's, when it keeps the history's maximum plus what the
// history holds.
TEST(HistoryManifestReader, ItemsLeftOutMergeAsIfAllWereBuilt)
{
    const QDateTime base(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    // Times are given in minutes after 09:00, so the cases below can be read as positions on one
    // time line.
    const auto item = [&](const QString& text, int minutes) {
        ClipboardItem it = ClipboardItem::makeText(text);
        it.timestamp = base.addSecs(minutes * 60);
        return it;
    };
    // A step of -1 gives a list with the newest first, a positive one the oldest first, and 0
    // gives items that all share one time.
    const auto itemsFrom = [&](const QString& stem, int count, int firstMinute, int step) {
        QList<ClipboardItem> out;
        for (int i = 0; i < count; ++i)
            out << item(QString("%1 %2").arg(stem).arg(i), firstMinute + i * step);
        return out;
    };
    struct Case {
        const char* name;
        QList<ClipboardItem> current;
        QList<ClipboardItem> stash;
        QList<ClipboardItem> backup;
        int max;
    };
    // Five items of the history at minutes 500, 490, 480, 470 and 460.
    const QList<ClipboardItem> mine = itemsFrom("mine", 5, 500, -10);
    // Copying keeps the ids, so the merge sees these as items it already has, although their times
    // are a day later.
    QList<ClipboardItem> mineRestamped = mine; // the same items, newer in the backup
    for (ClipboardItem& it : mineRestamped)
        it.timestamp = it.timestamp.addDays(1);
    const QList<ClipboardItem> tied = itemsFrom("tied", 8, 100, 0);
    // Each case puts the backup's items in another place against the history. Two are there for
    // the limits: "fewer than the bound" has 3 items for 55 places, so none is left out, and "an
    // empty history" comes oldest first with one place, so every item pushes out the one before.
    const QList<Case> cases{
        {"all newer", mine, {}, itemsFrom("new", 30, 1000, -1), 5},
        {"all older", mine, {}, itemsFrom("old", 30, 0, -1), 5},
        {"interleaved", mine, {}, itemsFrom("mixed", 40, 520, -3), 5},
        {"the newest are ours already", mine, {}, mineRestamped + itemsFrom("fresh", 20, 300, -1), 5},
        {"ours held for undo", {}, mine, mineRestamped + itemsFrom("fresh", 20, 300, -1), 5},
        {"ids repeated", mine, {}, tied + tied + itemsFrom("x", 6, 50, 1) + tied, 5},
        {"equal times", {}, {}, tied + itemsFrom("later", 3, 100, 0), 4},
        {"fewer than the bound", mine, {}, itemsFrom("few", 3, 0, 1), 50},
        {"an empty history", {}, {}, itemsFrom("into empty", 25, 0, 7), 1},
    };
    for (const Case& c : cases) {
        QJsonArray records;
        for (const ClipboardItem& it : c.backup)
            records.append(PersistentClipboardItem::fromItem(it, std::nullopt).toJson(DateStyle::Iso8601));
        const QByteArray json = manifest(records);
        // The history's own items are added because the backup may bring them again as its newest.
        // With a maximum of 5 and 5 items held, 10 are kept: even if 5 of them are known already,
        // 5 new ones remain to fill the history.
        const qsizetype keep = c.max + c.current.size() + c.stash.size();
        HistoryManifest::Reader reader(keep);
        reader.feed(json.constData(), json.size());
        const HistoryManifest read = std::get<HistoryManifest>(reader.finish());
        ImportMerge::Incoming bounded;
        // The items are texts, so they can be rebuilt without an assets folder and the result is
        // used without a check.
        for (const PersistentClipboardItem& record : read.items)
            bounded.items << *record.toClipboardItem(QString());
        // The merge needs these ids for its counts. Without them the summary would cover only the
        // items that were built, and the comparison below would fail.
        bounded.leftOutIds = read.leftOutItemIds;
        const ImportMerge::Current current{c.current, c.stash, {}, {}, c.max, std::nullopt};
        // Merging every item gives the result to compare with; the second merge gets only what the
        // reader kept.
        const ImportMerge::Outcome whole = ImportMerge::merge(current, {c.backup, {}, {}, {}});
        const ImportMerge::Outcome cut = ImportMerge::merge(current, bounded);
        EXPECT_EQ(cut.summary, whole.summary) << c.name;
        QList<QUuid> wholeIds, cutIds;
        for (const ClipboardItem& it : whole.items)
            wholeIds << it.id;
        for (const ClipboardItem& it : cut.items)
            cutIds << it.id;
        // The ids are compared in order, so the same items in another sequence would fail as well.
        EXPECT_EQ(cutIds, wholeIds) << c.name;
        const qsizetype leftOut = read.leftOutItemIds.size();
        // Makes sure that a case with more records than places really left some out. Otherwise
        // both merges would get the same input and prove nothing.
        if (c.backup.size() > keep)
            EXPECT_GT(leftOut, 0) << c.name << ": the case leaves items out";
    }
}

// The export's card says what the import then does with the item.
TEST_F(HistoryArchiveTest, AnImageWithoutPictureIsSavedAndCountedAsMissing)
{
    HistoryExportRequest request = everything();
    ClipboardItem noPicture = ClipboardItem::makeImage(ImageHandle());
    // Set by hand so that the item counts as an image whatever makeImage makes of an empty handle.
    noPicture.isImage = true;
    request.items.append(noPicture);
    const auto exported = exportTo(backupPath(), "pw", request);
    ASSERT_TRUE(std::holds_alternative<HistoryExportReport>(exported));
    const HistoryExportReport report = std::get<HistoryExportReport>(exported);
    // The item is counted as exported although its picture is missing; the missing picture has a
    // count of its own. The import then restores 3 - 1 = 2 items.
    EXPECT_EQ(report.items, 3);
    EXPECT_EQ(report.imagesMissing, 1);
    EXPECT_TRUE(BackupSummary::exportLines({}, report).constLast().endsWith(
        "1 image could not be exported, and its item will not be restored from this backup."));

    auto result = read(backupPath(), "pw");
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
    const HistoryImportPayload payload = std::get<HistoryImportPayload>(result);
    EXPECT_EQ(payload.items.size(), 2);
    EXPECT_EQ(payload.skipped, 1) << "the picture-less image item cannot be restored";
    payload.cleanup();
}

// The pictures are looked at side by side: each damaged one is refused on
// its own, and what is kept stays in the backup's order.
QByteArray flippedAt(QByteArray bytes, qsizetype at)
{
    // XOR with 0x40 flips one bit, so the byte is sure to change whatever it was. The array came
    // by value and the caller's bytes stay as they were.
    bytes[at] = char(bytes[at] ^ 0x40);
    return bytes;
}

TEST_F(HistoryArchiveTest, DamagedPicturesAreRefusedAndTheRestKeepTheirOrder)
{
    // A pattern that compresses badly, so the PNG has plenty of pixel data. With a plain colour,
    // half the file or an offset of 20 bytes could already lie past it.
    QImage noise(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noise.save(&buffer, "PNG"));
    // Each row is damaged in another way. The 40 bytes of "header-only.png" hold the PNG signature
    // (8) and the whole IHDR chunk (25), so its size can be read and the damage shows only when
    // the pixels are needed. The flipped byte lies 16 bytes into the first IDAT chunk's data, past
    // its four-letter name.
    const struct {
        const char* name;
        QByteArray bytes;
        bool kept;
    } pictures[] = {
        {"whole.png", png, true},
        {"cut.png", png.left(png.size() / 2), false},
        {"header-only.png", png.left(40), false},
        {"not-a-picture.png", "plain words", false},
        {"empty.png", QByteArray(), false},
        {"whole-again.png", pngBytes(Qt::blue), true},
        // Every chunk's checksum is read: one flipped byte of pixel data fails.
        {"flipped.png", flippedAt(png, png.indexOf("IDAT") + 20), false},
    };
    QJsonArray items{textEntry("first")};
    QList<ZipEntry> entries;
    QStringList expected{"first"};
    for (const auto& picture : pictures) {
        items.append(imageEntry(picture.name));
        // A text follows every picture, so a picture dropped or moved shows up at a known place in
        // the list and not just in the number of items.
        items.append(textEntry(QString("after ") + picture.name));
        entries.append({QString("assets/") + picture.name, picture.bytes});
        if (picture.kept)
            expected << "Image";
        expected << QString("after ") + picture.name;
    }
    // Added last because the items are collected in the loop, but put in front so that the
    // manifest is the archive's first entry.
    entries.prepend({"history.json", manifest(items)});

    auto result = read(craftedBackup(entries));
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
    const HistoryImportPayload payload = std::get<HistoryImportPayload>(result);
    QStringList restored;
    for (const ClipboardItem& item : payload.items)
        restored << (item.isImage ? QString("Image") : item.content.toString());
    EXPECT_EQ(restored, expected);
    // Five of the seven pictures are damaged. Their records are skipped one by one, and the backup
    // as a whole still reads.
    EXPECT_EQ(payload.skipped, 5);
    payload.cleanup();
}

TEST_F(HistoryArchiveTest, AFailedWriteKeepsTheOldFileAndNoWorkingFolder)
{
    writeAll(backupPath(), "old contents");
    // Built while the folder can still be written, as it stores a board's picture below it.
    const HistoryExportRequest request = everything();
    ::chmod(QFile::encodeName(dir.path()).constData(), 0500);
    // Declared outside the block so that the result is still there when the guard has ended and
    // the folder's mode is restored.
    std::variant<HistoryExportReport, ArchiveError> exported;
    {
        // Permission bits do not hold back a process that runs as root, so the export runs under
        // this guard. It ends before the folder is opened up again and the results are checked.
        ObeyFilePermissions asAUser;
        exported = exportTo(backupPath(), "pw", request);
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    ASSERT_TRUE(std::holds_alternative<ArchiveError>(exported));
    // The backup's folder cannot be written, but tmp below it keeps its own mode. The archive can
    // therefore be made, and the failure comes at the last step, when the result has to go to its
    // destination.
    EXPECT_EQ(std::get<ArchiveError>(exported).kind, Kind::writeFailed);
    EXPECT_EQ(readAll(backupPath()), QByteArray("old contents"));
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
}

// --- Reading what others made ------------------------------------------------------------

TEST(HistoryAllowList, OnlyThreeKindsOfNames)
{
    using Role = HistoryArchive::EntryRole;
    // Names are matched exactly and by case. An asset or a board is one plain name directly below
    // its folder, so a further slash, a backslash, "." and ".." all rule it out, and ".qvboard"
    // fails because nothing stands before the suffix.
    const std::pair<const char*, Role> cases[] = {
        {"history.json", Role::manifest},
        {"assets/0A1B.png", Role::asset},
        {"assets/", Role::none},
        {"assets/..", Role::none},
        {"assets/.", Role::none},
        {"assets/sub/x.png", Role::none},
        {"assets/a\\b.png", Role::none},
        {"assets/../../evil.png", Role::none},
        {"/etc/passwd", Role::none},
        {"../history.json", Role::none},
        {"./history.json", Role::none},
        {"HISTORY.JSON", Role::none},
        {"boards/B.qvboard", Role::boardArchive},
        {"boards/.qvboard", Role::none},
        {"boards/x.QVBOARD", Role::none},
        {"boards/../x.qvboard", Role::none},
        {"boards/a/b.qvboard", Role::none},
        {"notes.txt", Role::none},
    };
    for (const auto& [name, role] : cases)
        EXPECT_EQ(HistoryArchive::roleOf(QString::fromUtf8(name)), role) << name;
}

TEST_F(HistoryArchiveTest, HostileEntriesAreNeverWritten)
{
    // A folder that one of the links in the archive points to. If it were followed, something
    // would appear in here.
    const QString outside = dir.path() + "/outside";
    QDir().mkpath(outside);
    // Of the five records, two come back. "../photo.png" is cut to its last part, which the
    // archive holds, and the text needs no file. The other three are skipped: link.png is a link
    // and not unpacked, ".." leaves no name, and "passwd" is not among the assets.
    const QString path = craftedBackup({
        {"history.json", manifest({imageEntry("../photo.png"), imageEntry("link.png"), imageEntry(".."),
                                   imageEntry("/etc/passwd"), textEntry("kept")})},
        {"assets/photo.png", pngBytes(Qt::red)},
        {"assets/link.png", "/etc/passwd", ZipEntry::Kind::symlink},
        {"../evil.png", pngBytes()},
        {"/tmp/absolute.png", pngBytes()},
        {"assets/..\\..\\evil.png", pngBytes()},
        {"boards/../escape.qvboard", "x"},
        {"boards/linked.qvboard", outside.toUtf8(), ZipEntry::Kind::symlink},
    });
    auto result = read(path);
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result))
        << std::get<ArchiveError>(result).errorDescription().toStdString();
    const HistoryImportPayload payload = std::get<HistoryImportPayload>(result);
    ASSERT_EQ(payload.items.size(), 2) << "the photo by its last name component, and the text";
    EXPECT_EQ(payload.items[0].image.toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(payload.skipped, 3);
    EXPECT_TRUE(payload.boardArchives.isEmpty());
    // The list is exact, so any entry unpacked under another name would show. The two folders are
    // there even when nothing goes into them.
    EXPECT_EQ(entriesBelow(payload.tempDir), (QStringList{"assets", "assets/photo.png", "boards"}));
    EXPECT_TRUE(entriesBelow(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/evil.png"));
    payload.cleanup();
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
}

TEST_F(HistoryArchiveTest, SizeClaimsAndCapsAreHeld)
{
    // An asset holding more than its entry declares is cut off and refused.
    const QString zip = dir.path() + "/lying.zip";
    ASSERT_TRUE(writeZip(zip, {{"history.json", manifest({imageEntry("big.png"), textEntry("t")})},
                               {"assets/big.png", pngBytes(Qt::yellow)}}));
    // Changes the declared size after the zip is written, as the writer itself would record the
    // true one. The picture is longer than 10 bytes, so unpacking runs past the claim.
    ASSERT_TRUE(declareSize(zip, "assets/big.png", 10));
    auto lying = read(craftedBackupFromZip(zip));
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(lying));
    EXPECT_EQ(std::get<HistoryImportPayload>(lying).skipped, 1);
    // The part written before the limit was reached has to be removed again; no trace of big.png
    // may stay.
    EXPECT_EQ(entriesBelow(std::get<HistoryImportPayload>(lying).tempDir), (QStringList{"assets", "boards"}));
    // Cleaned up here because the end of the test expects an empty tmp folder.
    std::get<HistoryImportPayload>(lying).cleanup();

    const QString path = craftedBackup({{"history.json", manifest({imageEntry("a.png")})},
                                        {"assets/a.png", pngBytes()},
                                        {"boards/A.qvboard", QByteArray(4000, 'b')}});
    ExtractionLimits tinyManifest;
    // An asset over its limit costs one item, but a manifest over its limit ends the whole read,
    // since nothing can be restored without it.
    tinyManifest.maxManifestBytes = 10;
    auto overManifest = read(path, {}, tinyManifest);
    ASSERT_TRUE(std::holds_alternative<ArchiveError>(overManifest));
    EXPECT_EQ(std::get<ArchiveError>(overManifest).kind, Kind::corruptArchive);
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
}

// Nothing is unpacked unless all of it leaves the disk its reserve; the
// user is told the sizes.
TEST_F(HistoryArchiveTest, ABackupThatDoesNotFitTheDiskIsRefusedBeforeWriting)
{
    const QByteArray board(4000, 'b');
    const QByteArray picture = pngBytes();
    const QString path = craftedBackup({{"history.json", manifest({imageEntry("a.png")})},
                                        {"assets/a.png", picture},
                                        {"boards/A.qvboard", board}});
    // The manifest is not part of the sum, as it is not unpacked to the disk.
    const qint64 needed = board.size() + picture.size();
    // One byte too few and exactly enough, so the test fixes the limit itself: free space equal to
    // the reserve plus the need is accepted.
    for (const qint64 spare : {qint64(-1), qint64(0)}) {
        SCOPED_TRACE(spare);
        ExtractionLimits limits;
        QString asked;
        // Stands in for the question to the real disk, which a test could not fill to the byte. It
        // also notes the path, to show that the space is measured where the files will go.
        limits.freeSpace = [&](const QString& at) {
            asked = at;
            return std::optional<qint64>(BoardArchive::reservedFreeBytes + needed + spare);
        };
        auto outcome = read(path, {}, limits);
        EXPECT_EQ(asked, tempDir());
        if (spare == 0) {
            ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(outcome));
            EXPECT_EQ(std::get<HistoryImportPayload>(outcome).boardArchives.size(), 1);
            std::get<HistoryImportPayload>(outcome).cleanup();
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ArchiveError>(outcome));
        const ArchiveError& error = std::get<ArchiveError>(outcome);
        EXPECT_EQ(error.kind, Kind::notEnoughSpace);
        // The error names what the backup needs, without the reserve.
        EXPECT_EQ(error.found, needed);
        EXPECT_TRUE(error.errorDescription().startsWith("There isn't enough free disk space to import this backup"))
            << error.errorDescription().toStdString();
        EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
    }
}

// A board archive whose bytes run past what its entry declares is cut off
// there: it stays in the backup and is counted, so the user hears of it.
// One that compresses a thousandfold but is what it declares comes back.
TEST_F(HistoryArchiveTest, BoardArchivesLargerThanTheyDeclareAreLeftOutAndCounted)
{
    // Both boards are 8 MiB. A declares its true size and is accepted; B is made to claim 4096
    // bytes, so its data runs past the claim and is cut off there.
    const QString zip = dir.path() + "/boards.zip";
    ASSERT_TRUE(writeZip(zip, {{"history.json", manifest({})},
                               {"boards/A.qvboard", QByteArray(8 << 20, 'b')},
                               {"boards/B.qvboard", QByteArray(8 << 20, '\0')}}));
    ASSERT_TRUE(declareSize(zip, "boards/B.qvboard", 4096));
    auto outcome = read(craftedBackupFromZip(zip));
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(outcome));
    const HistoryImportPayload& payload = std::get<HistoryImportPayload>(outcome);
    ASSERT_EQ(payload.boardArchives.size(), 1);
    EXPECT_TRUE(payload.boardArchives.first().endsWith("/A.qvboard"));
    EXPECT_EQ(payload.boardsLeftOut, 1);
    // Counts the one that came and the one left out, so the user is told of both boards in the
    // backup.
    EXPECT_EQ(payload.boardCount(), 2);
    // Nothing of B is left, not even its first 4096 bytes.
    EXPECT_EQ(entriesBelow(payload.tempDir), (QStringList{"assets", "boards", "boards/A.qvboard"}));
    payload.cleanup();
}

// Items no merge could keep are neither built nor unpacked; one whose
// picture is not in the archive never takes the place of one that is.
TEST_F(HistoryArchiveTest, ItemsBeyondWhatAMergeKeepsStayInTheArchive)
{
    const auto at = [](QJsonObject entry, const char* time) {
        entry.insert("timestamp", time);
        return entry;
    };
    const QJsonObject older = at(imageEntry("old.png"), "2025-03-01T10:00:00Z");
    const QJsonObject pictureMissing = at(imageEntry("gone.png"), "2025-03-01T13:00:00Z");
    const QJsonObject newest = at(imageEntry("new.png"), "2025-03-01T12:00:00Z");
    const QString path = craftedBackup({{"history.json", manifest({older, pictureMissing, newest})},
                                        {"assets/new.png", pngBytes(Qt::red)},
                                        {"assets/old.png", pngBytes(Qt::green)}});
    ExtractionLimits limits;
    // With one place, the old item is kept at first. The item of 13:00 would be the newest, but
    // its picture is not in the archive, so it does not qualify. The item of 12:00 then pushes the
    // old one out.
    limits.keepNewestItems = 1;
    auto result = read(path, {}, limits);
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
    const HistoryImportPayload payload = std::get<HistoryImportPayload>(result);
    ASSERT_EQ(payload.items.size(), 1);
    EXPECT_EQ(payload.items.first().id, QUuid(newest.value("id").toString()));
    EXPECT_EQ(payload.leftOutItemIds, QList<QUuid>{QUuid(older.value("id").toString())});
    EXPECT_EQ(payload.skipped, 1);
    // One item restored and one left out. The item without its picture is counted under skipped
    // and not here.
    EXPECT_EQ(payload.itemCount(), 2);
    // old.png is in the archive but not on the disk: pictures are unpacked only for the items that
    // were kept.
    EXPECT_EQ(entriesBelow(payload.tempDir), (QStringList{"assets", "assets/new.png", "boards"}));
}

// A record longer than any the program writes is left out as it streams by,
// of any list, and counted for the summary; the rest come as ever. The
// reader's caps are the backup's limits, so a smaller one holds as the
// real one does.
TEST_F(HistoryArchiveTest, ARecordLongerThanAnyWrittenIsLeftOutAndCounted)
{
    // A pin of 3000 characters, over the 2000 bytes set below. It shows that the limit holds for
    // the other lists and not just for items.
    const QJsonObject pin{{"id", "0B8E2F4A-1C2D-4E5F-8A9B-0C1D2E3F4A50"},
                          {"content", QString(3000, 'p')},
                          {"pinnedAt", "2025-03-01T09:30:00Z"}};
    const QString path = craftedBackup({{"history.json", manifest({textEntry("short"), textEntry(QString(3000, 'x')),
                                                                   textEntry("also short")},
                                                                  {{"quickPins", QJsonArray{pin}}})}});
    ExtractionLimits limits;
    limits.maxRecordBytes = 2000;
    auto result = read(path, {}, limits);
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
    const HistoryImportPayload payload = std::get<HistoryImportPayload>(result);
    QStringList texts;
    for (const ClipboardItem& item : payload.items)
        texts << item.content.toString();
    EXPECT_EQ(texts, (QStringList{"short", "also short"}));
    EXPECT_TRUE(payload.pins.isEmpty());
    // The long text and the long pin.
    EXPECT_EQ(payload.tooLarge, 2);
    EXPECT_EQ(payload.skipped, 0) << "told apart from missing pictures and files";
    payload.cleanup();

    // Back to the default limits, so that the length of a record no longer matters and the count
    // of records is tested alone. The list has three items, one more than allowed, and too many
    // records refuse the whole backup where a long one was merely left out.
    limits = ExtractionLimits();
    limits.maxRecords = 2;
    auto tooMany = read(path, {}, limits);
    ASSERT_TRUE(std::holds_alternative<ArchiveError>(tooMany));
    EXPECT_EQ(std::get<ArchiveError>(tooMany).kind, Kind::corruptArchive);
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
}

TEST_F(HistoryArchiveTest, DamagedContentsTable)
{
    struct Case {
        const char* name;
        QList<ZipEntry> entries;
        std::optional<ArchiveError> expected; // none: reads
    };
    const ArchiveError missing = ArchiveError::corrupt("missing history.json");
    // A link or a folder by the manifest's name counts as no manifest. Only a newer format is
    // refused: format 0 still reads, as does a manifest without its snippets list.
    const Case cases[] = {
        {"no manifest", {{"assets/a.png", pngBytes()}}, missing},
        {"manifest a link", {{"history.json", "/etc/passwd", ZipEntry::Kind::symlink}}, missing},
        {"manifest a folder", {{"history.json/", {}, ZipEntry::Kind::directory}}, missing},
        {"newer format", {{"history.json", manifest({}, {{"format_version", 2}})}},
         ArchiveError{Kind::formatTooNew, {}, 2, 1}},
        {"format zero", {{"history.json", manifest({}, {{"format_version", 0}})}}, std::nullopt},
        {"no snippets key", {{"history.json", manifest({}, {{"snippets", QJsonValue::Null}})}}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto result = read(craftedBackup(c.entries));
        // The clean-up comes in the branch that reads, so the check for an empty folder below
        // holds for both outcomes.
        if (c.expected) {
            ASSERT_TRUE(std::holds_alternative<ArchiveError>(result)) << c.name;
            EXPECT_EQ(std::get<ArchiveError>(result), *c.expected) << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result)) << c.name;
            std::get<HistoryImportPayload>(result).cleanup();
        }
        EXPECT_TRUE(entriesBelow(tempDir()).isEmpty()) << c.name;
    }
    // Manifests that do not decode carry the decoder's words.
    QJsonObject fractional = textEntry("t");
    // The time has a fraction of a second, which the decoder does not accept, and that one record
    // spoils the manifest.
    fractional.insert("timestamp", "2025-03-01T09:30:00.5Z");
    // Unlike the snippets list, quickPins has to be there, so leaving it out is an error.
    const QList<QByteArray> unreadable{manifest({}, {{"quickPins", QJsonValue::Null}}), manifest({fractional}),
                                       manifest({}, {{"exported_at", 12345}}), "not json"};
    for (const QByteArray& json : unreadable) {
        auto result = read(craftedBackup({{"history.json", json}}));
        ASSERT_TRUE(std::holds_alternative<ArchiveError>(result)) << json.toStdString();
        EXPECT_EQ(std::get<ArchiveError>(result).kind, Kind::corruptArchive);
        // The decoder's own words vary, so the test asks only that there are some; the user would
        // otherwise see a damage message without a reason.
        EXPECT_FALSE(std::get<ArchiveError>(result).detail.isEmpty());
    }
    // The envelope is in order and only the payload is no zip, so the error comes from opening the
    // archive and not from the header.
    auto notZip = read(craftedBackupFromZip(writeFile("plain.txt", "not a zip at all")));
    ASSERT_TRUE(std::holds_alternative<ArchiveError>(notZip));
    EXPECT_EQ(std::get<ArchiveError>(notZip).kind, Kind::corruptArchive);
    EXPECT_TRUE(entriesBelow(tempDir()).isEmpty());
}

TEST_F(HistoryArchiveTest, BoardArchivesListedByNameExactSuffixOnly)
{
    // Stored with b before A, so the order expected below has to come from sorting and not from
    // the archive. The name with the suffix in capitals and the text file are passed over without
    // an error.
    auto result = read(craftedBackup({{"history.json", manifest({})},
                                      {"boards/b.qvboard", "b"},
                                      {"boards/A.qvboard", "a"},
                                      {"boards/c.QVBOARD", "c"},
                                      {"boards/notes.txt", "n"}}));
    ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
    const HistoryImportPayload payload = std::get<HistoryImportPayload>(result);
    QStringList names;
    for (const QString& archive : payload.boardArchives)
        names << QFileInfo(archive).fileName();
    EXPECT_EQ(names, (QStringList{"A.qvboard", "b.qvboard"}));
}

TEST_F(HistoryArchiveTest, TheUnpackedFolderGoesWithTheLastCopyOfThePayload)
{
    QString folder;
    {
        auto result = read(craftedBackup({{"history.json", manifest({textEntry("x")})}}));
        ASSERT_TRUE(std::holds_alternative<HistoryImportPayload>(result));
        // A second copy beside the one in `result`. Both end with this block and cleanup is not
        // called, so the folder's removal has to come from the last of them going away.
        HistoryImportPayload copy = std::get<HistoryImportPayload>(result);
        folder = copy.tempDir;
        EXPECT_TRUE(QFileInfo(folder).isDir());
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The folder holds the history unpacked and readable, so nobody but its owner may enter
        // it, even for the short time it exists.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(QFileInfo::exists(folder)) << "a program that quits mid-import leaves nothing behind";
}

TEST_F(HistoryArchiveTest, LaunchSweepRemovesLeftoversAndNeverFollowsLinks)
{
    // Lies outside the swept folder and is reached only through the link made below.
    const QString keep = dir.path() + "/elsewhere";
    QDir().mkpath(keep);
    writeAll(keep + "/precious.txt", "mine");
    // One leftover folder with contents, one leftover file, and a file with another prefix that
    // the sweep must leave alone.
    QDir().mkpath(tempDir() + "/qvhistory-export-1A2B/assets");
    writeAll(tempDir() + "/qvhistory-import-3C4D.zip", "zip");
    writeAll(tempDir() + "/qvboard-export-5E6F.zip", "not ours");
    // The link's name matches a leftover's, so the sweep has to remove it. Removing it like a
    // folder, contents first, would delete the file behind it.
    ASSERT_TRUE(QFile::link(keep, tempDir() + "/qvhistory-import-link"));
    HistoryArchive::sweepStaleTempArtifacts(tempDir());
    // System is part of the filter so that a link left behind with its target gone would still be
    // listed.
    EXPECT_EQ(QDir(tempDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"qvboard-export-5E6F.zip"}));
    EXPECT_EQ(readAll(keep + "/precious.txt"), QByteArray("mine"));
}

} // namespace
