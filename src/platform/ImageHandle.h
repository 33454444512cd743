#pragma once

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace quorvane {

// A picture held in its encoded form (bytes, or a file on disk) and decoded
// on demand. A decoded 4K screenshot costs 33 MB, so history items keep only
// this handle; the small thumbnail is the one decoded form that is cached.
// Copies share the same data; a default-constructed handle is null.
class ImageHandle {
public:
    // Out of line, where the shared data is a complete type.
    ImageHandle();
    ImageHandle(const ImageHandle& other);
    ImageHandle(ImageHandle&& other) noexcept;
    ImageHandle& operator=(const ImageHandle& other);
    ImageHandle& operator=(ImageHandle&& other) noexcept;
    ~ImageHandle();

    // Encoded bytes in any format Qt reads. Null when the bytes do not
    // decode as a picture.
    static ImageHandle fromEncoded(const QByteArray& bytes);
    // An image file; its bytes are read only when needed. Null when the
    // file is not a readable picture.
    static ImageHandle fromFile(const QString& path);
    // A decoded picture, kept as PNG.
    static ImageHandle fromImage(const QImage& image);

    // Pictures larger than this are refused, judged from their header
    // before any pixel is decoded: a file of a few kilobytes can claim a
    // picture that takes gigabytes and seconds to decode.
    static constexpr qint64 maxPixels = 100'000'000;
    static bool isWithinPixelBudget(const QSize& size);

    // Encoded bytes from another program, decoded once, here: the size,
    // the thumbnail and the pixel digest all come from that one decode, and
    // the pixels are not kept. Null when the bytes are no whole picture or
    // exceed the pixel budget. A big picture takes a while: call it on a
    // worker thread.
    static ImageHandle decodeOnce(const QByteArray& bytes);
    // A handle of its own that holds this picture's bytes in memory (read
    // now when file-backed), taking over the size, thumbnail and digest
    // without decoding. Null when the bytes are gone.
    ImageHandle inMemoryCopy() const;

    bool isNull() const { return !d; }
    QSize size() const;                 // in pixels
    QImage toImage() const;             // full decode, not cached
    QByteArray encoded() const;         // the bytes as given (read from the file when file-backed)
    QByteArray pngData() const;         // PNG form; the given bytes when they are PNG already
    QString filePath() const;           // backing file, empty when held in memory
    QByteArray format() const;          // as Qt names it ("png", "jpeg"), from the header
    // `image` as PNG bytes; empty when it cannot be written.
    static QByteArray encodePng(const QImage& image);

    // Scaled by min(maxSide/w, maxSide/h, 1): never enlarged. Cached.
    QImage thumbnail(int maxSide = 120) const;
    // The size thumbnail() gives a picture of `size`.
    static QSize thumbnailSizeFor(const QSize& size, int maxSide = 120);
    // A 128-bit hash over the decoded pixels (format, size and ARGB32
    // data), so that the same picture encoded twice compares equal and two
    // different pictures of one size do not. It finds repeats, it guards
    // nothing, so a fast non-cryptographic hash serves. Cached.
    QByteArray pixelDigest() const;
    // The digest when it is known without decoding.
    std::optional<QByteArray> knownPixelDigest() const;

    // Switches the handle to a file that holds the same picture, dropping
    // the bytes from memory (after the history file wrote them).
    void adoptFile(const QString& path) const;

    // --- Pictures kept in the history folder ---------------------------

    // A picture in a file the program wrote itself, taken on trust without
    // reading it: `size` as recorded (the file's header is read only when
    // it is not valid, and the size stays invalid when that fails too).
    // thumbnail() reads the 120-pixel thumbnail from `thumbnailPath` when
    // that file holds one, and decodes the picture only when it does not.
    // A file that cannot be read for now still gets a handle.
    static ImageHandle fromStoredFile(const QString& path, const QSize& size, const QString& thumbnailPath = {});
    // The thumbnail of this size when it is cached; never decodes.
    QImage cachedThumbnail(int maxSide = 120) const;
    // Caches a thumbnail made elsewhere (read from its own file, or made
    // off the main thread).
    void adoptThumbnail(const QImage& thumbnail, int maxSide = 120) const;
    // A thumbnail made straight from a picture file, as thumbnail() would
    // make it, without keeping the full pixels or touching any handle.
    static QImage thumbnailOfFile(const QString& path, int maxSide = 120);
    // Reads a file-backed picture back into memory, before its file goes.
    // False when the file cannot be read; the handle is then unchanged.
    bool loadIntoMemory() const;

private:
    struct Data;
    // One pointer: every history item holds a handle, most of them null.
    QExplicitlySharedDataPointer<Data> d;
};

} // namespace quorvane
