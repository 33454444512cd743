#pragma once

#include "store/HeapOptional.h"

#include <QImage>

namespace quorvane {

// A picture kept behind a pointer: one pointer wide while null, where a
// QImage is three. For the pictures a record holds only now and then (a
// text item has none), read as a QImage. A value type: a copy holds the
// same picture, shared as QImage copies are.
class HeapImage {
public:
    HeapImage() noexcept = default;
    // Explicit, so that `flag ? aQImage : aHeapImage` is a QImage.
    explicit HeapImage(const QImage& image) { *this = image; }

    HeapImage& operator=(const QImage& image)
    {
        if (image.isNull())
            m_image.reset();
        else
            m_image = image;
        return *this;
    }

    const QImage& image() const { return m_image ? *m_image : nullImage(); }
    operator const QImage&() const { return image(); }

    bool isNull() const noexcept { return !m_image; }
    QSize size() const { return image().size(); }
    int width() const { return image().width(); }
    int height() const { return image().height(); }

private:
    static const QImage& nullImage()
    {
        static const QImage null;
        return null;
    }

    HeapOptional<QImage> m_image; // never a null picture
};

} // namespace quorvane
